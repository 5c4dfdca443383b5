/*
 * Gathers files from the current directory and fields of the global editor into one comparable
 * value.
 */
#include "support/edit_state.h"

#include "core/editor_state.h"
#include "sound/scratch_store.h"
#include "support/scratch_dir.h"

EditState edit_state() {
    EditState state;
    state.work_area = read_file_bytes(work_area_file);
    for (int number = 1; number <= 999; ++number) {
        // Absent buffers get no entry, so a missing file and an empty one compare as different.
        if (file_exists(buffer_file_name(number))) state.buffers[number] = read_file_bytes(buffer_file_name(number));
    }
    state.sample_rate = editor.sample_rate;
    state.file_time_constant = editor.file_time_constant;
    state.file_time_constant_rate_hz = editor.file_time_constant_rate_hz;
    return state;
}
