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

// ok only for a file with the signature, at least one plain sound-data block
// and no packed one.
VoiceCheckResult check_voice_file(const std::string& path);

int32_t rate_from_time_constant(uint8_t time_constant);
uint8_t time_constant_from_rate(int32_t rate_hz);

// A header of the editor's own (version 0x010A, check word 0x1129), for files
// that bring none.
VoiceHeader standard_voice_header();

// The play-file layout after the header: count samples read from source,
// in sound-data blocks of at most play_block samples, all with this time
// constant, and the terminator.
void write_sound_blocks(std::FILE* source, std::FILE* target, uint64_t count,
                        uint8_t time_constant, uint8_t* block);
