#include "sound/loading.h"

#include <cstdio>

#include "app/editor_state.h"
#include "platform/disk.h"
#include "platform/heap.h"
#include "sound/sam_format.h"
#include "sound/scratch_store.h"
#include "sound/voice_format.h"

namespace {

constexpr uint8_t sound_data_type = 1;
constexpr uint8_t text_type = 5;

struct SampleWalk {
    bool sound_block_seen = false;
    uint8_t time_constant = 0;  // of the first sound-data block
    uint64_t samples = 0;
};

// The samples a load takes from a voice file: the rest of every block's body
// except text, in file order. With no target the walk only measures.
SampleWalk walk_samples(std::FILE* source, std::FILE* target, uint8_t* block) {
    SampleWalk walk;
    std::fseek(source, static_cast<long>(voice_header_size), SEEK_SET);
    VoiceBlock voice_block;
    while (read_voice_block(source, voice_block)) {
        if (voice_block.type == sound_data_type && !walk.sound_block_seen) {
            walk.sound_block_seen = true;
            walk.time_constant = voice_block.time_constant;
        }
        if (voice_block.type != text_type) walk.samples += voice_block.data_length;
        if (target != nullptr && voice_block.type != text_type) {
            copy_bytes(source, target, voice_block.data_length, block);
        } else {
            std::fseek(source, static_cast<long>(voice_block.data_length), SEEK_CUR);
        }
    }
    return walk;
}

SampleWalk measure_voice_file(const std::string& path) {
    std::FILE* source = std::fopen(path.c_str(), "rb");
    if (source == nullptr) return {};
    const SampleWalk walk = walk_samples(source, nullptr, nullptr);
    std::fclose(source);
    return walk;
}

// A ".sam" file is raw samples: its length is its sample count, and only a
// file that cannot be read is refused as foreign.
bool run_sam_loading_flow() {
    const int64_t length = file_length(editor.file_path);
    if (!enough_free_space(length < 0 ? 0 : static_cast<uint64_t>(length))) return false;
    std::FILE* file = length < 0 ? nullptr : std::fopen(editor.file_path.c_str(), "rb");
    if (file == nullptr) {
        editor.message_code = 4;
        return false;
    }
    std::fclose(file);
    if (!growth_allowed(static_cast<uint64_t>(length))) return false;
    return load_sam_file();
}

}  // namespace

bool run_loading_flow() {
    if (editor.load_format == 1) return run_sam_loading_flow();
    const int64_t length = file_length(editor.file_path);
    // A file that cannot be opened has no length; the check then refuses it.
    if (!enough_free_space(length < 0 ? 0 : static_cast<uint64_t>(length))) return false;
    switch (check_voice_file(editor.file_path)) {
    case VoiceCheckResult::not_voice_file:
        editor.message_code = 4;
        return false;
    case VoiceCheckResult::packed:
        editor.message_code = 3;
        return false;
    case VoiceCheckResult::ok:
        break;
    }
    if (!growth_allowed(measure_voice_file(editor.file_path).samples)) return false;
    return load_voice_file();
}

bool load_voice_file() {
    HeapBlock block = take_block(stream_block + 10);
    std::FILE* source = std::fopen(editor.file_path.c_str(), "rb");
    // Gone since it was checked: nothing is loaded, nothing written.
    if (source == nullptr) return false;
    const int32_t kept_rate_hz = editor.sample_rate;
    editor.sample_rate = 0;
    std::FILE* header = std::fopen(new_header_file, "wb");
    std::FILE* data = std::fopen(pass_file, "wb");

    VoiceHeader file_header;
    std::fread(file_header.bytes, 1, voice_header_size, source);
    write_voice_header(header, file_header);
    write_voice_header(data, file_header);

    // The work area's block header comes first, even where a file carries
    // bytes ahead of its first sound-data block: those follow it, at its rate.
    const SampleWalk measured = walk_samples(source, nullptr, nullptr);
    if (measured.sound_block_seen) editor.sample_rate = rate_from_time_constant(measured.time_constant);
    write_sound_block_header(data, static_cast<uint32_t>(measured.samples), measured.time_constant);
    walk_samples(source, data, block.get());
    std::fputc(0, data);
    std::fclose(source);
    if (install_loaded_files(header, data)) return true;
    editor.sample_rate = kept_rate_hz;
    return false;
}

bool build_play_file(uint32_t start, uint32_t end, int buffer_number) {
    HeapBlock block = take_block(stream_block + 10);
    const uint8_t time_constant = time_constant_from_rate(editor.sample_rate);
    std::FILE* source = nullptr;
    if (buffer_number == 0) {
        source = std::fopen(work_area_file, "rb");
        if (source != nullptr) std::fseek(source, static_cast<long>(work_area_data_offset + uint64_t{start}), SEEK_SET);
    } else {
        const std::string name = buffer_file_name(buffer_number);
        end = static_cast<uint32_t>(file_length(name));
        source = std::fopen(name.c_str(), "rb");
    }
    if (source == nullptr) return false;
    const uint32_t count = end - start;

    std::FILE* header = std::fopen(header_file, "rb");
    std::FILE* play = std::fopen(play_file_name, "wb");
    copy_bytes(header, play, voice_header_size, block.get());
    write_sound_blocks(source, play, count, time_constant, block.get());
    std::fclose(source);
    std::fclose(header);
    if (finish_written_file(play)) return true;
    delete_file(play_file_name);
    return false;
}
