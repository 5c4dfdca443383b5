#pragma once
// From a chosen voice file to the work area, and from the work area or a
// buffer to a play file.

#include <cstdint>
#include <cstdio>

#include "sound/voice_format.h"

// The loading flow on editor.file_path, under progress_loading: measure,
// check, free-space test, growth limit, load. Sets message_unreadable (the
// file cannot be read), message_disk_full, message_not_voice_file,
// message_packed_file, message_too_long or message_undecodable on a refusal
// and returns false; true when the file has become the work area. The
// free-space test sees the length at most as long as the largest work area,
// so that a longer file meets the growth limit (message_too_long). A file
// that is no plain voice file is converted (sound/converting.h) at the time
// constant of the rate shown, as a ".sam" file is loaded, and measured by its
// converted length. With load_format 1 the file is read as a ".sam" file
// (sam_format.h): the same measure, free-space test and growth limit. A
// work area loaded has no unsaved changes.
bool run_loading_flow();
// The time constant of the current sample_rate, for everything written or
// played at it: the loaded voice file's own while sample_rate is the rate it
// gave, else the time constant of sample_rate.
uint8_t current_time_constant();
// Packing and a ".sam" load give a rate of their own.
void forget_file_time_constant();
// The time constant a conversion of other sound goes to: that of the rate
// the readout shows, as a ".sam" file loads, or of 11000 Hz while nothing
// is loaded.
uint8_t conversion_time_constant();
// Turn the file at editor.file_path, as its survey found it, into "kopf.tmp"
// and "daten.tmp": no byte past the length the survey walked and no more
// samples than it counted, so that a file that grows meanwhile never passes
// the checks it passed. Both are written beside the old ones and take their
// places only when complete: when the disk fills, the old work area, header
// and rate stay, and the result is false with message_disk_full
// (message_unreadable when the file could not be read to that length).
bool load_voice_file(const VoiceSurvey& survey);
// Turn the ".sam" file at editor.file_path into "kopf.tmp" and "daten.tmp":
// the editor's own voice header in both, one sound block at the time
// constant of sample_rate, the samples and the terminator. As a voice file's
// load, it keeps the old work area, header and rate and returns false with
// message_disk_full when the disk fills, message_unreadable when the file
// cannot be read. It takes checked_length samples, the length the flow
// measured: no more when the file grew, and a file that shrank could not be
// read.
bool load_sam_file(uint64_t checked_length);
// Write "14041212.tmp": samples [start, end) of the work area (buffer 0) or
// the whole of buffer buffer_number (start 0, end replaced by its length).
// False, with message_disk_full and no play file, when the disk filled
// (message_work_files_unreadable when its source could not be read).
bool build_play_file(uint32_t start, uint32_t end, int buffer_number);
