#pragma once
// Heap blocks for streaming sample data and saving screen areas. Every block
// is taken here; when one cannot be had the out-of-memory handler ends the
// program, so callers never see a null block.

#include <cstddef>
#include <cstdint>
#include <memory>

using HeapBlock = std::unique_ptr<uint8_t[]>;
using OutOfMemoryHandler = void (*)();

// Start-up sets the handler; it never returns. Without one a failed request
// ends the process with code 1.
void set_out_of_memory_handler(OutOfMemoryHandler handler);

// A zero-filled block of the given size.
HeapBlock take_block(std::size_t bytes);
// Free heap bytes as the system reports available memory, capped at 65535.
unsigned free_heap_bytes();
