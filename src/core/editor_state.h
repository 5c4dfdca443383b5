#pragma once
// The one record of everything the editor remembers between two clicks.
// Widths matter: the rules that compute marks, views and readouts depend on
// 32-bit unsigned counts, a single-precision view_step and 16-bit signed
// buffer numbers.

#include <cstdint>
#include <string>
#include <vector>

#include "core/message_codes.h"

struct EditorState {
    // Language, display and devices.
    uint8_t english = 0;           // 1 English, 0 German
    uint8_t plain_colours = 0;     // 1 plain captions, 2 the same while a dialog is open
    uint16_t io_base = 0;          // chosen card address, 0x210 to 0x260
    uint8_t disk_error_drive = 0;  // failing drive + 1 (1 = A), 0 none
    uint8_t recording_active = 0;
    uint8_t message_code = message_none;  // a MessageCode

    // Buffer numbers, 1 to 999, one per buffer button.
    int16_t read_buffer = 1;
    int16_t insert_buffer = 1;
    int16_t overwrite_buffer = 1;
    int16_t play_buffer = 1;
    int16_t save_buffer = 1;
    int16_t mix_buffer = 1;
    int16_t append_buffer = 1;
    int16_t record_buffer = 1;

    // Toggles, 0 or 1.
    uint8_t play_whole = 0;
    uint8_t room_whole = 0;
    uint8_t echo_whole = 0;
    uint8_t hall_whole = 0;
    uint8_t volume_up_whole = 0;
    uint8_t volume_down_whole = 0;
    uint8_t fade_in_whole = 0;
    uint8_t fade_out_whole = 0;
    uint8_t filter_whole = 0;
    uint8_t load_format = 0;  // 1: File Load shows "ATARI ST.SAM"
    uint8_t save_format = 0;  // 1: File Save shows "ATARI ST.SAM", 2: "PC.WAV"
    uint8_t reverse_whole = 0;
    uint8_t show_seconds = 0;

    // Setup parameters, each the number (1 to 4) of the chosen option.
    uint8_t volume_down_setting = 1;
    uint8_t volume_up_setting = 4;
    uint8_t hall_intensity = 3;
    uint8_t echo_intensity = 3;
    uint8_t room_intensity = 3;
    uint8_t mix_intensity = 4;
    uint8_t low_pass_setting = 4;
    uint8_t speed_setting = 2;
    uint8_t speed_up_interval = 5;
    uint8_t speed_down_interval = 4;

    // Work area and view. The rate is held wider than 16 bits so that a file
    // at 44100 Hz (time constant 233) never gives a wrapped rate.
    int32_t sample_rate = 0;
    // The loaded voice file's own time constant and the sample_rate it gave
    // (0: none). While sample_rate is that rate, the file's constant is the
    // one written and played: the rounded rate would shift the pitch.
    uint8_t file_time_constant = 0;
    int32_t file_time_constant_rate_hz = 0;
    uint32_t sample_count = 0;  // "daten.tmp" size - 33
    uint32_t view_start = 0;
    uint32_t view_end = 0;
    uint32_t view_length = 0;  // view_end - view_start
    float view_step = 0.0f;
    uint16_t mark1_x = 0;
    uint16_t mark2_x = 0;
    // The length the Datalength readout shows and the buttons that need a
    // marked part test. A new view makes it the view's length, which can be
    // one more than the marks spanning it give; a mark move makes it what
    // the marks give (app/marks.h); playing the part makes it the samples
    // played.
    uint32_t marked_length = 0;
    // An edit has changed the work area since it was loaded or written by
    // File Save: the name field shows an asterisk, and the editor asks before
    // the changes go.
    bool work_area_changed = false;

    // Texts. file_name and file_path are file-system bytes (UTF-8) and kept
    // whole; every other text holds code page 437 bytes as drawn.
    std::string file_name;
    std::string file_path;
    // Device and inode of the directory file_path was loaded from (both 0:
    // none), so that File Save never writes into another directory that has
    // taken its name since.
    uint64_t loaded_directory_device = 0;
    uint64_t loaded_directory_inode = 0;
    // The loaded file was converted as it loaded (another kind of sound, or
    // a voice file of stereo or newer blocks): File Save writes beside it,
    // never over it.
    bool loaded_file_converted = false;
    // Set by the command-line converter when given a rate: a plain voice
    // file of another time constant is then converted to the rate shown,
    // like any other sound, rather than loaded as it is.
    bool resample_voice_files = false;
    // The paths this run loaded or saved, as they were given: a converted
    // file's save may write over one of these, never over another file.
    std::vector<std::string> paths_of_this_run;
    std::string part_caption;
    std::string mark1_text;
    std::string mark2_text;
    std::string length_text;
};

extern EditorState editor;

// Back to the initial values, as at program start (tests use it).
void reset_editor_state();
