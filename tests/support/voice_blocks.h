#pragma once
// Voice files of several blocks made byte by byte, independent of the
// program's own writers: each function gives one block, type byte and 3-byte
// length included.

#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

// Any block: the type, the body's length as three bytes, the body.
Bytes voice_block(uint8_t type, const Bytes& body);
Bytes sound_block(uint8_t time_constant, const Bytes& samples, uint8_t pack = 0);
Bytes continuation_block(const Bytes& samples);
Bytes silence_block(uint16_t period, uint8_t time_constant);
Bytes marker_block(uint16_t marker);
Bytes text_block(const std::string& text);  // its zero terminator included
Bytes repeat_start_block(uint16_t count);
Bytes repeat_end_block();
// The newer format's sound block (type 9): rate, bits, channels, codec.
Bytes extended_sound_block(uint32_t rate_hz, uint8_t bits, uint8_t channels, const Bytes& data);

// The standard header, the blocks in order and, when asked, the terminator.
Bytes voice_file(const std::vector<Bytes>& blocks, bool terminated = true);
Bytes concat(const std::vector<Bytes>& parts);
