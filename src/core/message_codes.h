#pragma once
// The codes editor.message_code takes: message boxes 1 to 13, progress texts
// 100 to 123. Their texts are kept where the boxes are drawn.

#include <cstdint>

enum MessageCode : uint8_t {
    message_none = 0,
    message_missing_buffer = 1,
    message_disk_full = 2,
    message_packed_file = 3,
    message_not_voice_file = 4,
    // The work area would grow past what a voice file block can hold.
    message_too_long = 5,
    message_packing_impossible = 6,
    // A file could not be written completely; the old file is kept.
    message_save_failed = 7,
    // A scratch file could not be opened; nothing was changed.
    message_work_files = 8,
    // The chosen file could not be read; nothing was loaded.
    message_unreadable = 9,
    // A scratch file could not be read; nothing was changed.
    message_work_files_unreadable = 10,
    // The chosen file is sound of a kind the editor knows but cannot be
    // decoded (cut short in its header, damaged); nothing was loaded.
    message_undecodable = 11,
    // Record Voice found no capture device to record from.
    message_no_capture_device = 12,
    // The file named on the command line does not exist.
    message_file_missing = 13,

    progress_read_in = 100,
    progress_paste = 101,
    progress_save_buffer = 102,
    progress_hall = 103,
    progress_echo = 104,
    progress_room = 105,
    progress_silence = 106,
    progress_delete = 107,
    progress_volume_up = 108,
    progress_volume_down = 109,
    progress_fade_in = 110,
    progress_fade_out = 111,
    progress_speed_down = 112,
    progress_speed_up = 113,
    progress_reverse = 114,
    progress_noise_filter = 115,
    progress_pack = 116,
    progress_insert = 117,
    progress_merge = 118,
    progress_mix = 119,
    progress_save_file = 120,
    progress_preparing_play = 121,
    progress_loading = 122,
    // A file of another kind of sound, or of newer voice blocks, converts.
    progress_converting = 123,
};
