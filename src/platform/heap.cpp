/*
 * Hands out zero-filled blocks and turns a failed request into the end of the program:
 * out_of_memory runs the handler if one is set, and end_process follows should it return.
 */
#include "platform/heap.h"

#include <algorithm>
#include <new>
#include <unistd.h>

#include "platform/heap_testing.h"
#include "platform/process.h"

namespace {
int fail_countdown = 0;
OutOfMemoryHandler out_of_memory_handler = nullptr;

[[noreturn]] void out_of_memory() {
    if (out_of_memory_handler != nullptr) out_of_memory_handler();
    end_process(1);
}
}  // namespace

void set_out_of_memory_handler(OutOfMemoryHandler handler) { out_of_memory_handler = handler; }

HeapBlock take_block(std::size_t bytes) {
    // With a countdown of 2 the first request lowers it to 1 and goes through, the second reaches
    // 0 and fails; at 0 it stays off.
    if (fail_countdown > 0 && --fail_countdown == 0) out_of_memory();
    uint8_t* block = new (std::nothrow) uint8_t[bytes]();
    if (block == nullptr) out_of_memory();
    return HeapBlock(block);
}

unsigned free_heap_bytes() {
    const long pages = sysconf(_SC_AVPHYS_PAGES);
    const long page_size = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || page_size <= 0) return 0;
    const unsigned long long available =
        static_cast<unsigned long long>(pages) * static_cast<unsigned long long>(page_size);
    // Capped while still 64 bits wide, since a larger product would lose its high bits in the
    // cast.
    return static_cast<unsigned>(std::min<unsigned long long>(available, 65535ULL));
}

void fail_block_request(int n) { fail_countdown = n; }

