#pragma once
// The Creative Voice File format as the editor reads and writes it. Every
// byte of the layout is written here and nowhere else.

#include <cstdint>
#include <cstdio>
#include <string>

inline constexpr std::size_t voice_header_size = 26;
inline constexpr uint32_t play_block = 16378;  // samples in a full play-file block

struct VoiceHeader {
    uint8_t bytes[voice_header_size] = {};
};

enum class VoiceCheckResult { ok, not_voice_file, packed };

// One block as the walk reads it: its type, its length field, its fixed body
// fields, and the size of the rest of its body.
struct VoiceBlock {
    uint8_t type = 0;           // 0 terminator, 1 sound data, 2 continuation, 3 silence, ...
    uint32_t length = 0;        // body bytes after the 3-byte length field
    uint8_t time_constant = 0;  // types 1 and 3
    uint8_t pack = 0;           // type 1
    uint16_t period = 0;        // type 3
    uint32_t data_length = 0;   // rest of the body after the fixed fields
};

// Read the next block's type, length and fixed fields, leaving the file at
// the rest of its body. False where the walk ends: the terminator, a type
// above 7, or the end of the file, also inside a block's length or fixed
// fields. A body cut short by the end of the file gets the data_length the
// file still holds, so a walk never reads past the end.
bool read_voice_block(std::FILE* file, VoiceBlock& block);

// ok only for a file with the signature, at least one plain sound-data block
// and no packed one.
VoiceCheckResult check_voice_file(const std::string& path);

int32_t rate_from_time_constant(uint8_t time_constant);
uint8_t time_constant_from_rate(int32_t rate_hz);

// Where the header says the first block starts.
uint16_t first_block_offset(const VoiceHeader& header);
// The check word is the complement of the version plus 0x1234 (mod 65536).
bool check_word_matches(const VoiceHeader& header);

void write_voice_header(std::FILE* target, const VoiceHeader& header);
// Type 1, length samples + 2, the time constant and pack 0.
void write_sound_block_header(std::FILE* target, uint32_t samples, uint8_t time_constant);

// A header of the editor's own (version 0x010A, check word 0x1129), for files
// that bring none.
VoiceHeader standard_voice_header();

// The play-file layout after the header: count samples read from source,
// in sound-data blocks of at most play_block samples, all with this time
// constant, and the terminator.
void write_sound_blocks(std::FILE* source, std::FILE* target, uint64_t count,
                        uint8_t time_constant, uint8_t* block);
// Bytes of a whole voice file in that layout: header, blocks, terminator.
uint64_t voice_file_size(uint64_t count);
