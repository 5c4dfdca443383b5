/*
 * Builds voice files from typed blocks. The functions for single types only lay out a body;
 * voice_block puts the type and length in front, and voice_file joins finished blocks behind the
 * standard header.
 */
#include "support/voice_blocks.h"

#include "support/work_area.h"

Bytes voice_block(uint8_t type, const Bytes& body) {
    const auto length = static_cast<uint32_t>(body.size());
    // The length goes low byte first: 300 bytes give 0x2C, 0x01, 0x00. Three bytes hold it, so a
    // body must stay below 2^24 bytes.
    Bytes block = {type, uint8_t(length), uint8_t(length >> 8), uint8_t(length >> 16)};
    block.insert(block.end(), body.begin(), body.end());
    return block;
}

Bytes sound_block(uint8_t time_constant, const Bytes& samples, uint8_t pack) {
    // The two parameter bytes count towards the length: 100 samples give 102.
    return voice_block(1, concat({{time_constant, pack}, samples}));
}

Bytes continuation_block(const Bytes& samples) { return voice_block(2, samples); }

Bytes silence_block(uint16_t period, uint8_t time_constant) {
    return voice_block(3, {uint8_t(period), uint8_t(period >> 8), time_constant});
}

Bytes marker_block(uint16_t marker) { return voice_block(4, {uint8_t(marker), uint8_t(marker >> 8)}); }

Bytes text_block(const std::string& text) {
    Bytes body(text.begin(), text.end());
    body.push_back(0);
    return voice_block(5, body);
}

Bytes repeat_start_block(uint16_t count) { return voice_block(6, {uint8_t(count), uint8_t(count >> 8)}); }

Bytes repeat_end_block() { return voice_block(7, {}); }

Bytes extended_sound_block(uint32_t rate_hz, uint8_t bits, uint8_t channels, const Bytes& data) {
    const uint8_t codec = bits == 16 ? 4 : 0;
    // Twelve bytes precede the data, so 100 data bytes give a length of 112. The rate is stored in
    // hertz, not as a time constant.
    return voice_block(9, concat({{uint8_t(rate_hz), uint8_t(rate_hz >> 8), uint8_t(rate_hz >> 16),
                                   uint8_t(rate_hz >> 24), bits, channels, codec, 0, 0, 0, 0, 0},
                                  data}));
}

Bytes voice_file(const std::vector<Bytes>& blocks, bool terminated) {
    Bytes file = standard_header_bytes();
    for (const Bytes& block : blocks) file.insert(file.end(), block.begin(), block.end());
    // The terminator is a lone type byte 0 with no length after it.
    if (terminated) file.push_back(0);
    return file;
}

Bytes concat(const std::vector<Bytes>& parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}
