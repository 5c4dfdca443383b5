#include "sound/recording.h"

#include <algorithm>
#include <cstdio>

#include "core/editor_state.h"
#include "sound/loading.h"
#include "sound/scratch_store.h"
#include "sound/voice_format.h"

namespace {
constexpr int32_t highest_record_rate_hz = 13000;
}  // namespace

int32_t recording_rate_hz() {
    if (editor.sample_rate > highest_record_rate_hz) return highest_record_rate_hz;
    return std::min(true_rate_from_time_constant(current_time_constant()), highest_record_rate_hz);
}

void copy_recording_to_buffer(uint8_t* block) {
    std::FILE* source = open_scratch_file(recording_file, "rb");
    if (source == nullptr) return;
    VoiceReader reader = start_voice_reader(source, 0, block, recording_copy_block);
    VoiceHeader header;
    if (read_voice_bytes(reader, header.bytes, voice_header_size) != voice_header_size) {
        std::fclose(source);
        return;
    }
    // The new buffer takes the place of the old one only once it is complete.
    std::FILE* target = open_scratch_file(pass_file, "wb");
    if (target != nullptr) {
        // The recorder writes long blocks: each goes to the file as it is.
        GatheredWrites writes{target};
        VoiceBlock voice_block;
        while (read_voice_block(reader, voice_block) && (voice_block.type == voice_sound_data_block || voice_block.type == voice_continuation_block)) {
            copy_voice_bytes(reader, writes, voice_block.data_length);
        }
        install_buffer_file(target, pass_file, editor.record_buffer, !reader.read_failed);
    }
    std::fclose(source);
}
