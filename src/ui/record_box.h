#pragma once
// The record box: a recording from the card into a buffer, ended by the
// right button or the free space.

// Record from the card into buffer record_buffer until the right button or
// the free space ends it.
void record_into_buffer();
// Create the file and let the driver record into it until the recording ends.
// True when it recorded and every write of the file succeeded; a write that
// failed is reported on the console and with message_disk_full.
bool record_to_file(const char* name);
