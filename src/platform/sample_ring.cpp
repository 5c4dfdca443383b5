/*
 * Passes bytes from one writer to one reader through a fixed ring without a lock. Between clears
 * the two counters only grow: their difference is the number of bytes held, and each one modulo
 * the capacity is a place in the ring. ring_put stores only written and ring_take only taken.
 */
#include "platform/audio_device.h"

#include <algorithm>
#include <cstring>

// The ring is the same whatever plays or records: only the devices differ.
std::size_t ring_held(const SampleRing& ring) {
    return static_cast<std::size_t>(ring.written.load(std::memory_order_acquire) -
                                    ring.taken.load(std::memory_order_acquire));
}

std::size_t ring_put(SampleRing& ring, const uint8_t* data, std::size_t count) {
    const uint64_t written = ring.written.load(std::memory_order_relaxed);
    // The acquire pairs with the release in ring_take: room counts as free only after its bytes
    // have been copied out.
    const std::size_t room =
        SampleRing::capacity - static_cast<std::size_t>(written - ring.taken.load(std::memory_order_acquire));
    const std::size_t n = std::min(count, room);
    const std::size_t start = static_cast<std::size_t>(written % SampleRing::capacity);
    // Splits the copy at the end of the ring: were the capacity 8, start 6 and n 5 would put 2
    // bytes at the end and 3 at the front.
    const std::size_t first = std::min(n, SampleRing::capacity - start);
    std::memcpy(ring.bytes.data() + start, data, first);
    std::memcpy(ring.bytes.data(), data + first, n - first);
    // Published after the copies, so a reader that sees the new count also sees the bytes.
    ring.written.store(written + n, std::memory_order_release);
    return n;
}

std::size_t ring_take(SampleRing& ring, uint8_t* data, std::size_t count) {
    const uint64_t taken = ring.taken.load(std::memory_order_relaxed);
    const std::size_t held = static_cast<std::size_t>(ring.written.load(std::memory_order_acquire) - taken);
    // Takes what there is, down to 0 when the ring is empty, and the caller learns the number from
    // the result.
    const std::size_t n = std::min(count, held);
    const std::size_t start = static_cast<std::size_t>(taken % SampleRing::capacity);
    const std::size_t first = std::min(n, SampleRing::capacity - start);
    std::memcpy(data, ring.bytes.data() + start, first);
    std::memcpy(data + first, ring.bytes.data(), n - first);
    ring.taken.store(taken + n, std::memory_order_release);
    return n;
}

// Two separate stores, so neither side may be putting or taking meanwhile.
void ring_clear(SampleRing& ring) {
    ring.written.store(0);
    ring.taken.store(0);
}
