#pragma once
// From a chosen voice file to the work area, and from the work area or a
// buffer to a play file.

#include <cstdint>

// The loading flow on editor.file_path: measure, free-space test, check,
// growth limit, load. Sets message_code 2, 4, 3 or 5 on a refusal and
// returns false; true when the file has become the work area. With
// load_format 1 the file is read as a ".sam" file (sam_format.h): the same
// free-space test and growth limit, message 4 when it cannot be opened.
bool run_loading_flow();
// Turn the file at editor.file_path into "kopf.tmp" and "daten.tmp". Both
// are written beside the old ones and take their places only when complete:
// when the disk fills, the old work area, header and rate stay, and the
// result is false with message_code 2.
bool load_voice_file();
// Write "14041212.tmp": samples [start, end) of the work area (buffer 0) or
// the whole of buffer buffer_number (start 0, end replaced by its length).
// False, with message_code 2 and no play file, when the disk filled.
bool build_play_file(uint32_t start, uint32_t end, int buffer_number);
