#include "sound/voice_format.h"

#include <cstring>

#include "platform/disk.h"
#include "sound/scratch_store.h"

namespace {

constexpr char signature[] = "Creative Voice File";
constexpr std::size_t signature_size = sizeof signature - 1;
constexpr uint8_t sound_data_type = 1;
constexpr uint8_t highest_block_type = 7;

// Reads count bytes, low byte first; false when the file ends before them.
bool read_number(std::FILE* file, int count, uint32_t& value) {
    value = 0;
    for (int i = 0; i < count; ++i) {
        const int byte = std::fgetc(file);
        if (byte == EOF) return false;
        value |= static_cast<uint32_t>(byte) << (8 * i);
    }
    return true;
}

// Bytes from the file's position to its end.
uint64_t bytes_left(std::FILE* file) {
    const long here = std::ftell(file);
    const int64_t end = open_file_length(file);
    return here >= 0 && end > here ? static_cast<uint64_t>(end - here) : 0;
}

void write_byte(std::FILE* target, uint32_t value) { std::fputc(static_cast<int>(value & 0xFF), target); }

}  // namespace

bool read_voice_block(std::FILE* file, VoiceBlock& block) {
    block = VoiceBlock{};
    const int type = std::fgetc(file);
    if (type == EOF || type == 0 || type > highest_block_type) return false;
    block.type = static_cast<uint8_t>(type);
    if (!read_number(file, 3, block.length)) return false;

    uint32_t fixed_size = 0;
    uint32_t value = 0;
    switch (block.type) {
    case 1:
        fixed_size = 2;
        if (!read_number(file, 1, value)) return false;
        block.time_constant = static_cast<uint8_t>(value);
        if (!read_number(file, 1, value)) return false;
        block.pack = static_cast<uint8_t>(value);
        break;
    case 3:
        fixed_size = 3;
        if (!read_number(file, 2, value)) return false;
        block.period = static_cast<uint16_t>(value);
        if (!read_number(file, 1, value)) return false;
        block.time_constant = static_cast<uint8_t>(value);
        break;
    case 4:
    case 6:
        // marker number or repeat count: read past, not used
        fixed_size = 2;
        if (!read_number(file, 2, value)) return false;
        break;
    default:
        break;
    }
    const uint64_t rest = block.length > fixed_size ? block.length - fixed_size : 0;
    // A length that reaches past the end of the file gives only what is there.
    const uint64_t left = bytes_left(file);
    block.data_length = static_cast<uint32_t>(rest < left ? rest : left);
    return true;
}

VoiceCheckResult check_voice_file(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return VoiceCheckResult::not_voice_file;
    VoiceCheckResult result = VoiceCheckResult::not_voice_file;
    char start[voice_header_size] = {};
    const std::size_t got = std::fread(start, 1, voice_header_size, file);
    if (got >= signature_size && std::memcmp(start, signature, signature_size) == 0) {
        // A file without a plain sound-data block (only the newer block types,
        // for instance) would give a work area without its block header and
        // without a rate: it is refused like a file of another kind.
        std::fseek(file, static_cast<long>(voice_header_size), SEEK_SET);
        VoiceBlock block;
        while (read_voice_block(file, block)) {
            if (block.type == sound_data_type) {
                if (block.pack != 0) {
                    result = VoiceCheckResult::packed;
                    break;
                }
                result = VoiceCheckResult::ok;
            }
            std::fseek(file, static_cast<long>(block.data_length), SEEK_CUR);
        }
    }
    std::fclose(file);
    return result;
}

int32_t rate_from_time_constant(uint8_t time_constant) {
    const int32_t rate_hz = 1000000 / (256 - int32_t{time_constant});
    return (rate_hz + 50) / 100 * 100;
}

uint8_t time_constant_from_rate(int32_t rate_hz) {
    return static_cast<uint8_t>((256 - 1000000 / rate_hz) & 0xFF);
}

void write_voice_header(std::FILE* target, const VoiceHeader& header) {
    std::fwrite(header.bytes, 1, voice_header_size, target);
}

void write_sound_block_header(std::FILE* target, uint32_t samples, uint8_t time_constant) {
    const uint32_t length = samples + 2;
    write_byte(target, sound_data_type);
    write_byte(target, length);
    write_byte(target, length >> 8);
    write_byte(target, length >> 16);
    write_byte(target, time_constant);
    write_byte(target, 0);
}

namespace {
constexpr std::size_t first_block_field = 20;
constexpr std::size_t version_field = 22;
constexpr std::size_t check_word_field = 24;

uint16_t header_word(const VoiceHeader& header, std::size_t offset) {
    return static_cast<uint16_t>(header.bytes[offset] | (header.bytes[offset + 1] << 8));
}
}  // namespace

uint16_t first_block_offset(const VoiceHeader& header) { return header_word(header, first_block_field); }

bool check_word_matches(const VoiceHeader& header) {
    const uint16_t version = header_word(header, version_field);
    return header_word(header, check_word_field) == static_cast<uint16_t>(~version + 0x1234);
}

VoiceHeader standard_voice_header() {
    VoiceHeader header;
    std::memcpy(header.bytes, signature, signature_size);
    const uint8_t tail[] = {0x1A, 0x1A, 0x00, 0x0A, 0x01, 0x29, 0x11};
    std::memcpy(header.bytes + signature_size, tail, sizeof tail);
    return header;
}

void write_sound_blocks(std::FILE* source, std::FILE* target, uint64_t count, uint8_t time_constant,
                        uint8_t* block) {
    while (count > play_block) {
        write_sound_block_header(target, play_block, time_constant);
        copy_bytes(source, target, play_block, block, play_block);
        count -= play_block;
    }
    if (count > 0) {
        write_sound_block_header(target, static_cast<uint32_t>(count), time_constant);
        copy_bytes(source, target, count, block, play_block);
    }
    write_byte(target, 0);
}

uint64_t voice_file_size(uint64_t count) {
    constexpr uint64_t block_header_size = 6;  // type, 3-byte length, time constant, pack
    const uint64_t blocks = (count + play_block - 1) / play_block;
    return voice_header_size + blocks * block_header_size + count + 1;
}
