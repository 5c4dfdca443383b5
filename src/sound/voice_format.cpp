#include "sound/voice_format.h"

// Placeholder until this part is written.
VoiceCheckResult check_voice_file(const std::string&) { return VoiceCheckResult::not_voice_file; }
int32_t rate_from_time_constant(uint8_t) { return 0; }
uint8_t time_constant_from_rate(int32_t) { return 0; }
VoiceHeader standard_voice_header() { return {}; }
void write_sound_blocks(std::FILE*, std::FILE*, uint64_t, uint8_t, uint8_t*) {}
bool read_voice_block(std::FILE*, VoiceBlock&) { return false; }
void write_voice_header(std::FILE*, const VoiceHeader&) {}
void write_sound_block_header(std::FILE*, uint32_t, uint8_t) {}
