#include "sound/sam_format.h"

#include "core/editor_state.h"
#include "platform/disk.h"
#include "platform/heap.h"
#include "sound/loading.h"
#include "sound/scratch_store.h"
#include "sound/voice_format.h"
#include "ui/message_box.h"

namespace {

// Stream count bytes from source to target, each byte passed through convert.
void convert_bytes(std::FILE* source, std::FILE* target, uint64_t count, uint8_t* block,
                   uint8_t (*convert)(uint8_t)) {
    while (count > 0) {
        const std::size_t wanted = count < stream_block ? static_cast<std::size_t>(count) : stream_block;
        const std::size_t got = std::fread(block, 1, wanted, source);
        for (std::size_t i = 0; i < got; ++i) block[i] = convert(block[i]);
        std::fwrite(block, 1, got, target);
        if (got < wanted) return;
        count -= got;
    }
}

}  // namespace

uint8_t sam_value_from_sample(uint8_t sample) { return static_cast<uint8_t>(sample - 128); }

uint8_t sample_from_sam_value(uint8_t value) { return static_cast<uint8_t>(value + 128); }

void write_sam_samples(std::FILE* source, std::FILE* target, uint64_t count, uint8_t* block) {
    convert_bytes(source, target, count, block, sam_value_from_sample);
}

bool load_sam_file() {
    HeapBlock block = take_block(stream_block + 10);
    std::FILE* source = std::fopen(editor.file_path.c_str(), "rb");
    // Gone since it was checked: nothing is loaded, nothing written.
    if (source == nullptr) {
        editor.message_code = message_unreadable;
        return false;
    }
    std::FILE* header = nullptr;
    std::FILE* data = nullptr;
    if (!open_scratch_files({{&header, new_header_file, "wb"}, {&data, pass_file, "wb"}})) {
        std::fclose(source);
        return false;
    }
    const int32_t kept_rate_hz = editor.sample_rate;
    if (editor.sample_rate == 0) editor.sample_rate = sam_default_rate_hz;
    const int64_t length = open_file_length(source);
    const uint64_t samples = length < 0 ? 0 : static_cast<uint64_t>(length);

    const VoiceHeader own_header = standard_voice_header();
    write_voice_header(header, own_header);
    write_voice_header(data, own_header);
    write_sound_block_header(data, static_cast<uint32_t>(samples), time_constant_from_rate(editor.sample_rate));
    convert_bytes(source, data, samples, block.get(), sample_from_sam_value);
    std::fputc(0, data);
    const bool read = std::ferror(source) == 0;
    std::fclose(source);
    if (!read) {
        discard_loaded_files(header, data);
    } else if (install_loaded_files(header, data)) {
        // A ".sam" file has no time constant of its own: the rate's applies.
        forget_file_time_constant();
        return true;
    }
    editor.sample_rate = kept_rate_hz;
    return false;
}
