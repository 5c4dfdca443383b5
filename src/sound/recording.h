#pragma once
// What a recording is made of: the rate the card records at and the copy of
// its file into the record buffer.

#include <cstddef>
#include <cstdint>

// The block copy_recording_to_buffer needs, at least.
inline constexpr std::size_t recording_copy_block = 30000;

// The rate the buffer is played at later: the true rate of the current time
// constant, at most 13000 Hz.
int32_t recording_rate_hz();
// The samples of the card's recording (recording_file) into buffer
// record_buffer. The buffer is replaced only by a complete copy: a recording
// without a whole header, one that could not be read and one the disk had no
// room for leave it as it was.
void copy_recording_to_buffer(uint8_t* block);
