#include "platform/audio_device.h"

// Sound in the browser tab is not realised yet. The card answers at every
// address, so that the editor starts; every play or record job finds no
// audio and the editor goes on silently, as it does when a device fails.

bool audio_start() { return false; }
void audio_finish() {}

bool audio_output_opens(int) { return true; }
bool audio_open_output(int, int32_t, SampleRing&) { return false; }
void audio_resume_output() {}
void audio_pause_output() {}
void audio_close_output() {}
void audio_mute_output(bool) {}

bool audio_open_capture(int32_t, SampleRing&) { return false; }
void audio_pause_capture() {}
void audio_close_capture() {}

uint64_t audio_samples_handed() { return 0; }
uint64_t audio_samples_captured() { return 0; }
int32_t audio_last_output_rate_hz() { return 0; }
int32_t audio_last_capture_rate_hz() { return 0; }
