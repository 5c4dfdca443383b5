#pragma once

// Show the play box, play "14041212.tmp", restore the screen.
void play_with_box();
// Play a voice file and wait until it has been played or stopped.
void play_file(const char* name);
// Wait while the driver plays or records; the right button alone stops it.
void wait_while_sounding();
