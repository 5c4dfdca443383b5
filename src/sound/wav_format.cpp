/*
 * Builds the WAVE header in a local array and writes it in one piece; the caller writes the
 * samples after it and then ends the file with write_wav_end.
 */
#include "sound/wav_format.h"

#include <array>

namespace {

constexpr uint32_t format_chunk_size = 16;
constexpr uint16_t pcm_format = 1;
constexpr uint16_t float_format = 3;
constexpr uint16_t mono = 1;

uint16_t bits_per_sample(WavSamples samples) { return samples == WavSamples::float_32 ? 32 : 8; }

uint64_t data_size(uint64_t count, WavSamples samples) { return count * (bits_per_sample(samples) / 8); }

uint64_t pad_of(uint64_t count) { return count & 1; }

// Moves at past what it wrote, so the order of the calls is the layout of the header.
void put_tag(uint8_t*& at, const char* tag) {
    for (int i = 0; i < 4; ++i) *at++ = static_cast<uint8_t>(tag[i]);
}

// Shifts give the low byte first on any machine: 0x1234 in 2 bytes becomes 34 12.
void put_le(uint8_t*& at, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) *at++ = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

uint64_t wav_file_size(uint64_t count, WavSamples samples) {
    const uint64_t data = data_size(count, samples);
    return wav_header_size + data + pad_of(data);
}

void write_wav_header(std::FILE* target, uint64_t count, uint32_t rate_hz, WavSamples samples) {
    const uint16_t bits = bits_per_sample(samples);
    std::array<uint8_t, wav_header_size> header{};
    uint8_t* at = header.data();
    put_tag(at, "RIFF");
    // This field leaves out the 8 bytes of the tag and itself but counts the pad: 3 8-bit samples
    // make a file of 48 bytes and a field of 40, while the data chunk's field says 3.
    put_le(at, static_cast<uint32_t>(wav_file_size(count, samples) - 8), 4);
    put_tag(at, "WAVE");
    put_tag(at, "fmt ");
    put_le(at, format_chunk_size, 4);
    put_le(at, samples == WavSamples::float_32 ? float_format : pcm_format, 2);
    put_le(at, mono, 2);
    put_le(at, rate_hz, 4);
    put_le(at, rate_hz * mono * bits / 8, 4);  // bytes per second
    put_le(at, mono * bits / 8, 2);            // bytes per frame
    put_le(at, bits, 2);
    put_tag(at, "data");
    put_le(at, static_cast<uint32_t>(data_size(count, samples)), 4);
    std::fwrite(header.data(), 1, header.size(), target);
}

void write_wav_end(std::FILE* target, uint64_t count) {
    if (pad_of(count) != 0) std::fputc(0, target);
}
