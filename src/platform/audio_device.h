#pragma once
// The sound card's audio side: one output device and the default capture
// device, both 8-bit unsigned mono at the rate asked, each fed from or into a
// ring of sample bytes. The device callbacks only move bytes between the
// device and the ring: they never block and never allocate. On the desktop
// (SDL) they run on an audio thread of their own, and the rings and a few
// atomic counters are all that crosses to it; in a browser tab they run on
// the page's one thread.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

// One writer and one reader, each may be a thread. The counters only grow;
// their difference is what the ring holds.
struct SampleRing {
    static constexpr std::size_t capacity = std::size_t{1} << 16;
    std::array<uint8_t, capacity> bytes{};
    std::atomic<uint64_t> written{0};
    std::atomic<uint64_t> taken{0};
};

std::size_t ring_held(const SampleRing& ring);
// Both put as much as fits, take as much as there is, and say how much.
std::size_t ring_put(SampleRing& ring, const uint8_t* data, std::size_t count);
std::size_t ring_take(SampleRing& ring, uint8_t* data, std::size_t count);
// Only while neither side runs.
void ring_clear(SampleRing& ring);

// The output device the card's address picks: the system's default, or the
// n-th device the system lists (0 the first).
inline constexpr int default_output_device = -1;

// The audio subsystem, started once; false when it cannot be had.
bool audio_start();
void audio_finish();

// True when that output device is there and opens.
bool audio_output_opens(int device);
// Opened paused at this rate, fed from the ring. False when it does not open.
bool audio_open_output(int device, int32_t rate_hz, SampleRing& ring);
void audio_resume_output();
// After this returns, the callback does not run again until a resume.
void audio_pause_output();
// Plays what the device still holds, then closes it.
void audio_close_output();
// Speaker off: the bytes still run through, the device gets silence.
void audio_mute_output(bool muted);

// The default capture device at this rate, recording into the ring at once;
// what does not fit into the ring is lost. False when it does not open.
bool audio_open_capture(int32_t rate_hz, SampleRing& ring);
void audio_pause_capture();
void audio_close_capture();

// Ring bytes handed to an output device and taken from a capture device
// since the program started.
uint64_t audio_samples_handed();
uint64_t audio_samples_captured();
// The rate the last output or capture device was opened at.
int32_t audio_last_output_rate_hz();
int32_t audio_last_capture_rate_hz();
