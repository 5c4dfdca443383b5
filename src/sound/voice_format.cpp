/*
 * Reads, surveys and writes voice files: a header, then typed blocks up to a zero byte. All
 * reading state sits in a VoiceReader, and headers, bodies and skips move the same position, so
 * after read_voice_block the caller reads or skips data_length bytes before asking for the next
 * block. body_format turns blocks, taken in file order, into a sample format and keeps what later
 * blocks depend on in a VoiceFormatWalk; survey_voice_file runs both to judge a whole file. To
 * write a file, the header goes first, then write_sound_blocks cuts the samples into blocks and
 * ends them.
 */
#include "sound/voice_format.h"

#include <algorithm>
#include <cstring>

#include "platform/disk.h"
#include "platform/heap.h"
#include "sound/scratch_store.h"

namespace {

constexpr char signature[] = "Creative Voice File";
// Leaves out the string's closing null, which is not in the file: 19 bytes.
constexpr std::size_t signature_size = sizeof signature - 1;
constexpr uint8_t highest_block_type = 9;

// File offset of the next unread byte, wherever the buffer happens to lie.
uint64_t position_of(const VoiceReader& reader) { return reader.buffer_start + reader.at; }

// Refill the buffer from the reader's position; false at the end of the file
// or on a read error. Nothing past the length the reader started with is
// read: a file that grows meanwhile is read as it was, and one that ends
// before that length could not be read.
bool refill(VoiceReader& reader) {
    // Must come before at is cleared, because position_of adds at to the old start; otherwise the
    // same bytes would be read again.
    reader.buffer_start = position_of(reader);
    reader.at = 0;
    reader.held = 0;
    // The plain end of the file leaves read_failed alone, which is how callers tell it from an
    // error.
    if (reader.buffer_start >= reader.file_size) return false;
    if (fseeko(reader.file, static_cast<off_t>(reader.buffer_start), SEEK_SET) != 0) {
        reader.read_failed = true;
        return false;
    }
    const std::size_t wanted =
        static_cast<std::size_t>(std::min<uint64_t>(reader.capacity, reader.file_size - reader.buffer_start));
    reader.held = std::fread(reader.buffer, 1, wanted, reader.file);
    // At least one byte was due here, so none at all is an error. A shorter read than wanted is
    // accepted, and the next refill goes on from where it stopped.
    if (reader.held == 0) reader.read_failed = true;
    return reader.held > 0;
}

// Returns 0 to 255 or EOF as an int, so that a data byte of 0xFF is not taken for the end.
int next_byte(VoiceReader& reader) {
    if (reader.at == reader.held && !refill(reader)) return EOF;
    return reader.buffer[reader.at++];
}

// Reads count bytes, low byte first; false when the file ends before them.
bool read_number(VoiceReader& reader, int count, uint32_t& value) {
    value = 0;
    for (int i = 0; i < count; ++i) {
        const int byte = next_byte(reader);
        if (byte == EOF) return false;
        // The bytes 0x10 0x27 give 0x10 + 0x2700 = 10000.
        value |= static_cast<uint32_t>(byte) << (8 * i);
    }
    return true;
}

void write_byte(std::FILE* target, uint32_t value) { std::fputc(static_cast<int>(value & 0xFF), target); }

}  // namespace

// Reads nothing yet. The buffer stays the caller's and must outlive the reader. The handle's own
// position does not matter, since refill seeks before it reads.
VoiceReader start_voice_reader(std::FILE* file, uint64_t position, uint8_t* buffer, std::size_t capacity) {
    VoiceReader reader;
    reader.file = file;
    reader.buffer = buffer;
    reader.capacity = capacity;
    reader.buffer_start = position;
    const int64_t size = open_file_length(file);
    // Without a length the size counts as 0, so the first read ends at once and read_failed says
    // why.
    reader.file_size = size < 0 ? 0 : static_cast<uint64_t>(size);
    reader.read_failed = size < 0;
    return reader;
}

bool read_voice_block(VoiceReader& reader, VoiceBlock& block) {
    // The count only runs while a hook is set; the hook is then called once in every
    // blocks_between_hooks calls.
    if (reader.now_and_then != nullptr && ++reader.blocks_read % blocks_between_hooks == 0) reader.now_and_then();
    block = VoiceBlock{};
    const int type = next_byte(reader);
    // The zero terminator, the end of the file and an unknown type all end the walk alike;
    // read_failed tells a read error apart.
    if (type == EOF || type == 0 || type > highest_block_type) return false;
    block.type = static_cast<uint8_t>(type);
    if (!read_number(reader, 3, block.length)) return false;

    uint32_t fixed_size = 0;
    uint32_t value = 0;
    switch (block.type) {
    case voice_sound_data_block:
        fixed_size = 2;
        if (!read_number(reader, 1, value)) return false;
        block.time_constant = static_cast<uint8_t>(value);
        if (!read_number(reader, 1, value)) return false;
        block.pack = static_cast<uint8_t>(value);
        break;
    case voice_silence_block:
        fixed_size = 3;
        if (!read_number(reader, 2, value)) return false;
        block.period = static_cast<uint16_t>(value);
        if (!read_number(reader, 1, value)) return false;
        block.time_constant = static_cast<uint8_t>(value);
        break;
    case voice_extended_block:
        fixed_size = 4;
        if (!read_number(reader, 2, value)) return false;
        block.extended_time_constant = static_cast<uint16_t>(value);
        if (!read_number(reader, 1, value)) return false;
        block.pack = static_cast<uint8_t>(value);
        if (!read_number(reader, 1, value)) return false;
        // The file holds the channel count less one: 0 is mono, 1 is stereo.
        block.channels = static_cast<uint8_t>(value + 1);
        break;
    case voice_newer_sound_block:
        fixed_size = 12;
        if (!read_number(reader, 4, block.rate_hz)) return false;
        if (!read_number(reader, 1, value)) return false;
        block.bits = static_cast<uint8_t>(value);
        if (!read_number(reader, 1, value)) return false;
        block.channels = static_cast<uint8_t>(value);
        if (!read_number(reader, 2, value)) return false;
        block.codec = static_cast<uint16_t>(value);
        if (!read_number(reader, 4, value)) return false;  // reserved
        break;
    case 4:
    case 6:
        // marker number or repeat count: read past, not used
        fixed_size = 2;
        if (!read_number(reader, 2, value)) return false;
        break;
    default:
        break;
    }
    // The stored length includes the fixed fields just read: a sound-data length of 1002 leaves
    // 1000 sample bytes. A length shorter than those fields gives 0 instead of wrapping round.
    const uint64_t rest = block.length > fixed_size ? block.length - fixed_size : 0;
    // A length that reaches past the end of the file gives only what is there.
    const uint64_t here = position_of(reader);
    const uint64_t left = reader.file_size > here ? reader.file_size - here : 0;
    block.data_length = static_cast<uint32_t>(rest < left ? rest : left);
    return true;
}

// Returns fewer than count bytes only at the end of the file or on a read error; read_failed tells
// which.
std::size_t read_voice_bytes(VoiceReader& reader, uint8_t* target, std::size_t count) {
    std::size_t done = 0;
    while (done < count) {
        if (reader.at == reader.held && !refill(reader)) break;
        const std::size_t n = std::min(count - done, reader.held - reader.at);
        std::memcpy(target + done, reader.buffer + reader.at, n);
        reader.at += n;
        done += n;
    }
    return done;
}

void skip_voice_bytes(VoiceReader& reader, uint64_t count) {
    if (count <= reader.held - reader.at) {
        reader.at += static_cast<std::size_t>(count);
        return;
    }
    // Past the buffer: the next read starts there.
    reader.buffer_start = position_of(reader) + count;
    // Equal at and held make the next read refill. The position may now lie past the end of the
    // file, where refill just returns false.
    reader.at = 0;
    reader.held = 0;
}

// To be called once more after the last copy_voice_bytes, which leaves its tail in the buffer.
void flush_gathered(GatheredWrites& target) {
    if (target.held > 0) std::fwrite(target.buffer, 1, target.held, target.file);
    target.held = 0;
}

void copy_voice_bytes(VoiceReader& reader, GatheredWrites& target, uint64_t count) {
    while (count > 0) {
        if (reader.at == reader.held && !refill(reader)) return;
        const std::size_t n = static_cast<std::size_t>(std::min<uint64_t>(count, reader.held - reader.at));
        const uint8_t* piece = reader.buffer + reader.at;
        // What is gathered goes out before a piece that does not fit, so the bytes keep their
        // order.
        if (target.held + n > target.capacity) flush_gathered(target);
        // A piece this large finds the buffer empty, either from the flush above or because
        // nothing was held, so it can go straight to the file.
        if (n >= target.capacity) {
            std::fwrite(piece, 1, n, target.file);
        } else {
            std::memcpy(target.buffer + target.held, piece, n);
            target.held += n;
        }
        reader.at += n;
        count -= n;
    }
}

bool body_is_sound(const VoiceBlock& block) { return block.type != voice_text_block; }

// True when the block's body is samples in the given format. Blocks must come in file order, as an
// extended block changes the sound-data block after it. packed is only ever set here, never
// cleared.
bool body_format(VoiceFormatWalk& walk, const VoiceBlock& block, VoiceSampleFormat& format, bool& packed) {
    switch (block.type) {
    case voice_extended_block: {
        packed = packed || block.pack != 0;
        // A mode byte of 255 wraps the channel count to 0: no format at all,
        // and the block is passed over.
        if (block.channels == 0) return false;
        // Its time constant counts the samples of all channels together.
        const int64_t divisor = int64_t{block.channels} * (65536 - int64_t{block.extended_time_constant});
        // With a time constant of 52736 and two channels the divisor is 2 * 12800 = 25600, which
        // gives 10000 Hz. The divisor is at least 1, as the constant ends at 65535.
        walk.extended = {static_cast<int32_t>(256000000 / divisor), block.channels, 1};
        walk.extended_pending = true;
        return false;
    }
    case voice_sound_data_block:
        // A waiting extended block overrides this block's own time constant, but for this one
        // block only; continuation blocks then go on with the result.
        walk.current = walk.extended_pending ? walk.extended
                                             : VoiceSampleFormat{true_rate_from_time_constant(block.time_constant), 1, 1};
        walk.extended_pending = false;
        packed = packed || block.pack != 0;
        break;
    case voice_continuation_block:
        // Nothing before it has set a format, so its bytes have no rate to play at.
        if (!walk.format_seen) return false;
        break;
    case voice_newer_sound_block: {
        uint8_t sample_bytes = 0;
        if (block.codec == voice_codec_unsigned_8 && block.bits == 8) {
            sample_bytes = 1;
        } else if (block.codec == voice_codec_signed_16 && block.bits == 16) {
            sample_bytes = 2;
        } else {
            packed = true;
            return false;
        }
        // A rate or channel count out of reach of a sample is no sound; the
        // format before it stays the one a continuation block goes on with.
        if (block.rate_hz == 0 || block.rate_hz > 0x7FFFFFFF || block.channels == 0) return false;
        walk.current = {static_cast<int32_t>(block.rate_hz), block.channels, sample_bytes};
        break;
    }
    default:
        return false;
    }
    walk.format_seen = true;
    format = walk.current;
    return true;
}

// Scales to -1.0 up to just under 1.0. One byte is unsigned around 128: 0 gives -1.0 and 128 gives
// 0. Otherwise two bytes, low one first, are signed: 0x00 0x80 gives -1.0.
float voice_sample_value(const uint8_t* sample, uint8_t sample_bytes) {
    if (sample_bytes == 1) return (float(sample[0]) - 128.0f) / 128.0f;
    return float(static_cast<int16_t>(sample[0] | (sample[1] << 8))) / 32768.0f;
}

VoiceSurvey survey_voice_file(const std::string& path, WalkHook now_and_then) {
    VoiceSurvey survey;
    std::FILE* file = open_file(path);
    if (file == nullptr) {
        survey.result = VoiceCheckResult::unreadable;
        return survey;
    }
    HeapBlock buffer = take_block(stream_block);
    VoiceReader reader = start_voice_reader(file, 0, buffer.get(), stream_block);
    reader.now_and_then = now_and_then;
    char start[voice_header_size] = {};
    const std::size_t got = read_voice_bytes(reader, reinterpret_cast<uint8_t*>(start), voice_header_size);
    bool packed = false;
    bool converted = false;
    if (got >= signature_size && std::memcmp(start, signature, signature_size) == 0) {
        // A file without a plain sound-data block (only the newer block types,
        // for instance) would give a work area without its block header and
        // without a rate: it is refused like a file of another kind.
        survey.signature_seen = true;
        // Nothing to skip after a whole header. After a cut-off one this moves past the end of the
        // file, so the loop finds no block.
        skip_voice_bytes(reader, voice_header_size - got);
        VoiceBlock block;
        VoiceFormatWalk walk;
        VoiceSampleFormat format;
        // Packed data settles the result, so the walk stops there and the counts cover only the
        // blocks before it.
        while (!packed && read_voice_block(reader, block)) {
            if (block.type == voice_sound_data_block) {
                if (!survey.sound_block_seen) survey.time_constant = block.time_constant;
                survey.sound_block_seen = true;
            }
            converted = converted || block.type == voice_extended_block || block.type == voice_newer_sound_block;
            if (body_format(walk, block, format, packed)) {
                if (survey.rate_hz == 0) survey.rate_hz = format.rate_hz;
                // A trailing part of a frame is dropped: 1001 bytes of 16-bit stereo are 250
                // frames. The divisor is not 0, since body_format refuses a block without
                // channels.
                survey.frames += block.data_length / (uint32_t{format.channels} * format.sample_bytes);
            }
            if (body_is_sound(block)) survey.samples += block.data_length;
            skip_voice_bytes(reader, block.data_length);
        }
    }
    survey.file_size = reader.file_size;
    // The order decides: a read error outranks packed data, which outranks the need to convert,
    // and a plain file comes last.
    if (reader.read_failed) {
        survey.result = VoiceCheckResult::unreadable;
    } else if (packed) {
        survey.result = VoiceCheckResult::packed;
    } else if (converted && survey.rate_hz > 0) {
        survey.result = VoiceCheckResult::converted;
    } else if (survey.sound_block_seen) {
        survey.result = VoiceCheckResult::ok;
    }
    std::fclose(file);
    return survey;
}

VoiceCheckResult check_voice_file(const std::string& path) { return survey_voice_file(path).result; }

// Rounds to the nearest hundred: 165 gives 1000000 / 91 = 10989, which becomes 11000.
int32_t rate_from_time_constant(uint8_t time_constant) {
    return (true_rate_from_time_constant(time_constant) + 50) / 100 * 100;
}

// The divisor runs from 1 to 256, so the rate lies between 3906 and 1000000 Hz.
int32_t true_rate_from_time_constant(uint8_t time_constant) { return 1000000 / (256 - int32_t{time_constant}); }

uint8_t time_constant_from_rate(int32_t rate_hz) {
    // The rate must not be 0. 11025 gives 256 - 90 = 166, which plays back as 11111 Hz. The mask
    // turns a result of 256 into 0.
    return static_cast<uint8_t>((256 - 1000000 / rate_hz) & 0xFF);
}

void write_voice_header(std::FILE* target, const VoiceHeader& header) {
    std::fwrite(header.bytes, 1, voice_header_size, target);
}

void write_sound_block_header(std::FILE* target, uint32_t samples, uint8_t time_constant) {
    // The length also counts the time constant and pack bytes: 1000 samples give 1002, written as
    // 0xEA 0x03 0x00. It has to fit in three bytes.
    const uint32_t length = samples + 2;
    write_byte(target, voice_sound_data_block);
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
    // The cast cuts the sum to 16 bits, as the word in the file is. Version 0x010A gives 0xFEF5 +
    // 0x1234 = 0x11129, cut to 0x1129.
    return header_word(header, check_word_field) == static_cast<uint16_t>(~version + 0x1234);
}

VoiceHeader standard_voice_header() {
    VoiceHeader header;
    std::memcpy(header.bytes, signature, signature_size);
    // After the 19 signature bytes and one 0x1A come three words, low byte first: first block at
    // 0x001A = 26, just behind this header, version 0x010A and check word 0x1129. A new version
    // needs a new check word.
    const uint8_t tail[] = {0x1A, 0x1A, 0x00, 0x0A, 0x01, 0x29, 0x11};
    std::memcpy(header.bytes + signature_size, tail, sizeof tail);
    return header;
}

// The block buffer must hold play_block bytes. A count of 0 writes just the terminator. False
// means that the source gave fewer samples than asked.
bool write_sound_blocks(const SampleSource& source, std::FILE* target, uint64_t count, uint8_t time_constant,
                        uint8_t* block) {
    bool read = true;
    while (read && count > 0) {
        const uint32_t samples = count < play_block ? static_cast<uint32_t>(count) : play_block;
        write_sound_block_header(target, samples, time_constant);
        const std::size_t got = source(block, samples);
        std::fwrite(block, 1, got, target);
        // The header already states the full length, so a short read ends the loop; no later block
        // could be found behind it.
        read = got == samples;
        count -= samples;
    }
    // Written after a short read too.
    write_byte(target, 0);
    return read;
}

// Reads from wherever the source handle stands.
bool write_sound_blocks(std::FILE* source, std::FILE* target, uint64_t count, uint8_t time_constant,
                        uint8_t* block) {
    const SampleSource from_file = [source](uint8_t* into, std::size_t samples) {
        return std::fread(into, 1, samples, source);
    };
    return write_sound_blocks(from_file, target, count, time_constant, block);
}

uint64_t voice_file_size(uint64_t count) {
    constexpr uint64_t block_header_size = 6;  // type, 3-byte length, time constant, pack
    // Rounds up, so one sample more than play_block takes two blocks. This has to match how
    // write_sound_blocks cuts them.
    const uint64_t blocks = (count + play_block - 1) / play_block;
    // One byte for each sample; the last 1 is the terminator.
    return voice_header_size + blocks * block_header_size + count + 1;
}
