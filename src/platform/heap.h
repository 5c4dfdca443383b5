#pragma once
// Heap blocks for streaming sample data and saving screen areas. Every block
// is taken here; when one cannot be had the program takes the fatal memory
// exit, so callers never see a null block.

#include <cstddef>
#include <cstdint>
#include <memory>

using HeapBlock = std::unique_ptr<uint8_t[]>;

// A zero-filled block of the given size.
HeapBlock take_block(std::size_t bytes);
// Free heap bytes as the system reports available memory, capped at 65535.
unsigned free_heap_bytes();
// Tests: the n-th block request from now on fails (1 = the next); 0 turns it off.
void fail_block_request(int n);
// Tests: how many blocks have been requested so far.
long block_requests_made();
