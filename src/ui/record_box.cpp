/*
 * Records from the card into a scratch file and, if that went well, copies the file into the
 * chosen buffer. record_into_buffer draws the box and cleans up afterwards, while record_to_file
 * runs the driver and sets message_code when the driver refuses or a write fails. The waiting,
 * with its moving bar and time limit, is done by wait_while_sounding.
 */
#include "ui/record_box.h"

#include <cstdio>

#include "core/editor_state.h"
#include "platform/cp437.h"
#include "platform/graphics.h"
#include "platform/heap.h"
#include "platform/pointer.h"
#include "platform/process.h"
#include "sound/recording.h"
#include "sound/scratch_store.h"
#include "sound/sound_driver.h"
#include "ui/play_box.h"
#include "ui/two_languages.h"
#include "ui/widgets.h"

void record_into_buffer() {
    HeapBlock block = take_block(recording_copy_block + 10);
    hide_pointer();
    const SavedRect saved = save_rect(200, 112, 440, 162);
    set_line_style(LineStyle::solid);
    draw_shadowed_panel(200, 112, 440, 162, 7);
    char title[40] = {};
    std::snprintf(title, sizeof title, chosen_text({" Record in Buffer %03d", "Aufnahme in Puffer %03d"}).data(),
                  editor.record_buffer);
    draw_shadow_text(231, 116, cp437(title), 8, 15);
    draw_chosen_text({"Right Mousebutton for End !", "Rechte Maustaste für Ende !", 215, 215}, 130, 8, 15);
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
        if (driver_input(file, recording_rate_hz()) != 0) {
            editor.message_code = message_no_capture_device;
        } else {
            // Must be set before the wait, which works out the seconds left and counts them down
            // only while this is 1.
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
    // Cleared on the failing paths too, or the next playback would be held to a recording's time
    // limit.
    editor.recording_active = 0;
    return recorded;
}
