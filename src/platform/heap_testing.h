#pragma once
// What only tests use of the heap.

// The n-th block request from now on fails (1 = the next); 0 turns it off.
void fail_block_request(int n);
