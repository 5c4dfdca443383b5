/*
 * Streams samples block by block through one loop that both directions share, each passing its own
 * byte function; a shift by 128 undoes itself modulo 256, so a round trip restores every byte.
 */
#include "sound/sam_format.h"

#include "sound/scratch_store.h"

namespace {

// Stream count bytes from source to target, each byte passed through
// convert; false when the source gave fewer.
bool convert_bytes(std::FILE* source, std::FILE* target, uint64_t count, uint8_t* block,
                   uint8_t (*convert)(uint8_t)) {
    while (count > 0) {
        const std::size_t wanted = count < stream_block ? static_cast<std::size_t>(count) : stream_block;
        const std::size_t got = std::fread(block, 1, wanted, source);
        for (std::size_t i = 0; i < got; ++i) block[i] = convert(block[i]);
        std::fwrite(block, 1, got, target);
        // The bytes that did arrive are already written, so target keeps a partial copy.
        if (got < wanted) return false;
        count -= got;
    }
    // True speaks for the reading alone; a failed write shows in target's error state.
    return true;
}

}  // namespace

uint8_t sam_value_from_sample(uint8_t sample) { return static_cast<uint8_t>(sample - 128); }

// The sum is an int: 0x80 gives 256, which the cast brings to 0.
uint8_t sample_from_sam_value(uint8_t value) { return static_cast<uint8_t>(value + 128); }

bool write_sam_samples(std::FILE* source, std::FILE* target, uint64_t count, uint8_t* block) {
    return convert_bytes(source, target, count, block, sam_value_from_sample);
}

bool read_sam_samples(std::FILE* source, std::FILE* target, uint64_t count, uint8_t* block) {
    return convert_bytes(source, target, count, block, sample_from_sam_value);
}
