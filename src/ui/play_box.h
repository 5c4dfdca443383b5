#pragma once
// The play box and the bar that runs under the waveform while the card
// plays or records.

#include <cstdint>
#include <string>

// Seconds a recording may still run; set by wait_while_sounding from the
// free disk space when it starts with recording_active 1.
extern uint32_t record_seconds_left;

// Show the play box naming what it plays, play "14041212.tmp", restore the
// screen.
void play_with_box(const std::string& shown_name);
// Play a voice file and wait until it has been played or stopped.
void play_file(const char* name);
// Wait while the driver plays or records; the right button alone or Escape
// stops it, Ctrl+Q ends the editor.
// One pass moves the bar one pixel a side and lasts at least 10 ms.
void wait_while_sounding();

