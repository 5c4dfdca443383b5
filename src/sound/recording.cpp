#include "sound/recording.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "core/editor_state.h"
#include "platform/cp437.h"
#include "platform/graphics.h"
#include "platform/heap.h"
#include "platform/pointer.h"
#include "platform/process.h"
#include "sound/loading.h"
#include "sound/playback.h"
#include "sound/scratch_store.h"
#include "sound/sound_driver.h"
#include "sound/voice_format.h"
#include "ui/widgets.h"

namespace {

constexpr std::size_t copy_block = 30000;
constexpr int32_t highest_record_rate_hz = 13000;

// The samples of the card's recording into the record buffer. A recording
// without a whole header leaves the buffer as it was.
void copy_recording_to_buffer(uint8_t* block) {
    std::FILE* source = open_scratch_file(recording_file, "rb");
    if (source == nullptr) return;
    VoiceReader reader = start_voice_reader(source, 0, block, copy_block);
    VoiceHeader header;
    if (read_voice_bytes(reader, header.bytes, voice_header_size) != voice_header_size) {
        std::fclose(source);
        return;
    }
    std::FILE* target = open_scratch_file(buffer_file_name(editor.record_buffer), "wb");
    if (target != nullptr) {
        VoiceBlock voice_block;
        while (read_voice_block(reader, voice_block) && (voice_block.type == 1 || voice_block.type == 2)) {
            copy_voice_bytes(reader, target, voice_block.data_length);
        }
        // A recording the disk had no room for leaves no buffer behind.
        if (!finish_written_file(target)) delete_scratch_file(buffer_file_name(editor.record_buffer));
    }
    std::fclose(source);
}

}  // namespace

void record_into_buffer() {
    HeapBlock block = take_block(copy_block + 10);
    hide_pointer();
    const SavedRect saved = save_rect(200, 112, 440, 162);
    set_line_style(LineStyle::solid);
    draw_shadowed_panel(200, 112, 440, 162, 7);
    char title[40] = {};
    std::snprintf(title, sizeof title, editor.english == 1 ? " Record in Buffer %03d" : "Aufnahme in Puffer %03d",
                  editor.record_buffer);
    draw_shadow_text(231, 116, cp437(title), 8, 15);
    draw_shadow_text(215, 130,
                     cp437(editor.english == 1 ? "Right Mousebutton for End !" : "Rechte Maustaste für Ende !"), 8,
                     15);
    // One name for the card's file: the system tells upper and lower case apart.
    // A recording cut short by a failed write is not taken: the buffer stays
    // as it was.
    if (record_to_file(recording_file)) copy_recording_to_buffer(block.get());
    delete_scratch_file(recording_file);
    block.reset();
    restore_rect(200, 112, saved);
    show_pointer();
    driver_speaker(1);
}

bool record_to_file(const char* name) {
    bool recorded = false;
    std::FILE* file = open_scratch_file(name, "wb");
    if (file != nullptr) {
        driver_speaker(0);
        // The card records at the rate the buffer is played at later: the
        // true rate of the current time constant, at most 13000 Hz.
        const int32_t rate_hz =
            editor.sample_rate > highest_record_rate_hz
                ? highest_record_rate_hz
                : std::min(true_rate_from_time_constant(current_time_constant()), highest_record_rate_hz);
        if (driver_input(file, rate_hz) == 0) {
            editor.recording_active = 1;
            wait_while_sounding();
            recorded = driver_error() == 0;
            if (!recorded) {
                console_message("FEHLER BEI DER AUFNAHME !\n");
                editor.message_code = message_disk_full;
            }
        }
        std::fclose(file);
    }
    editor.recording_active = 0;
    return recorded;
}
