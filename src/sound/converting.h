#pragma once
// Sound that is no plain 8-bit mono voice file, converted while it is read
// into the work area: channels averaged to mono, resampled to the true rate
// of a time constant, and brought to 8 bits unsigned with triangular dither
// from a fixed seed, so that the same file always gives the same bytes. It
// streams in blocks, in constant memory, and writes the new header and work
// area beside the old ones as a voice load does: they take their places only
// when complete, and a refusal leaves every file as it was.

#include <cstdint>
#include <string_view>

#include "sound/voice_format.h"

// Whether the name ends as the files the decoder opens do, which the file
// selector lists beside the voice files.
bool has_decodable_ending(std::string_view name);

// Decode the file at editor.file_path (WAV, AIFF, FLAC, Ogg Vorbis, Opus,
// MP3) into the work area at this time constant. On a refusal false with
// message_not_voice_file (no kind of sound known here, and no decodable
// ending), message_undecodable (known, but it cannot be decoded),
// message_unreadable, message_too_long (before anything is written),
// message_disk_full (the free-space rule on the converted length, or a write
// that failed) or message_work_files.
bool load_decoded_file(uint8_t time_constant);
// The same for a voice file of stereo or newer blocks, as its survey found
// it: no byte past the length the survey walked, no more frames than it
// counted.
bool load_converted_voice_file(const VoiceSurvey& survey, uint8_t time_constant);
