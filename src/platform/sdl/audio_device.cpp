/*
 * Plays and records unsigned 8-bit mono sound through SDL. SDL runs the two callbacks on its own
 * threads; they move samples between a device and the SampleRing given when it was opened, so that
 * ring must outlive the open device. The atomics carry the mute switch in and the sample counts
 * out. audio_start has to succeed before either device is opened; output then waits for
 * audio_resume_output, while capture runs at once.
 */
#include "platform/audio_device.h"

#include <SDL.h>

#include <cstring>

namespace {

struct Device {
    SDL_AudioDeviceID id = 0;
    uint8_t silence = 128;
    int32_t rate_hz = 0;
};

bool audio_running = false;
Device output;
Device capture;
std::atomic<bool> output_muted{false};
std::atomic<uint64_t> samples_handed{0};
std::atomic<uint64_t> samples_captured{0};

// A device buffer of 16 to 25 ms: short enough that a pause or the end of a
// recording is quick, long enough for a busy desktop.
Uint16 device_buffer_samples(int32_t rate_hz) {
    // At 8000 Hz the limit is 200 samples: 64 doubles to 128, 256 would be too many, and 128
    // samples last 16 ms.
    Uint16 samples = 64;
    while (samples * 2 <= rate_hz / 40 && samples < 4096) samples = static_cast<Uint16>(samples * 2);
    return samples;
}

void output_callback(void* userdata, Uint8* stream, int length) {
    SampleRing& ring = *static_cast<SampleRing*>(userdata);
    const std::size_t wanted = static_cast<std::size_t>(length);
    const std::size_t got = ring_take(ring, stream, wanted);
    // Muted samples are still taken from the ring and counted, so playback keeps its pace and only
    // the sound is replaced.
    if (output_muted.load(std::memory_order_relaxed)) std::memset(stream, output.silence, got);
    // Run dry: the device gets its own silence for the rest.
    std::memset(stream + got, output.silence, wanted - got);
    // Counts real samples only, not the silence that filled a dry buffer.
    samples_handed.fetch_add(got, std::memory_order_release);
}

void capture_callback(void* userdata, Uint8* stream, int length) {
    SampleRing& ring = *static_cast<SampleRing*>(userdata);
    const std::size_t put = ring_put(ring, stream, static_cast<std::size_t>(length));
    samples_captured.fetch_add(put, std::memory_order_release);
}

SDL_AudioSpec wanted_spec(int32_t rate_hz, SDL_AudioCallback callback, void* userdata) {
    SDL_AudioSpec spec{};
    spec.freq = rate_hz;
    // With one byte per sample and one channel, SDL's byte lengths are also sample counts, which
    // both callbacks rely on.
    spec.format = AUDIO_U8;
    spec.channels = 1;
    spec.samples = device_buffer_samples(rate_hz);
    spec.callback = callback;
    spec.userdata = userdata;
    return spec;
}

// nullptr for the default device; "" for a device SDL does not list.
const char* output_device_name(int device) {
    if (device == default_output_device) return nullptr;
    if (device < 0 || device >= SDL_GetNumAudioDevices(0)) return "";
    const char* name = SDL_GetAudioDeviceName(device, 0);
    return name == nullptr ? "" : name;
}

// SDL converts from the format asked to whatever the device wants.
bool open_device(Device& device, const char* name, bool is_capture, const SDL_AudioSpec& spec) {
    SDL_AudioSpec obtained{};
    // The last 0 allows SDL no change to the spec, so the callbacks get the format asked for. A
    // newly opened device is paused.
    device.id = SDL_OpenAudioDevice(name, is_capture ? 1 : 0, &spec, &obtained, 0);
    if (device.id == 0) return false;
    device.silence = obtained.silence;
    device.rate_hz = spec.freq;
    return true;
}

void close_device(Device& device) {
    if (device.id == 0) return;
    SDL_CloseAudioDevice(device.id);
    // Id 0 marks the device closed and makes a second close do nothing. The rate stays, so it can
    // still be asked for afterwards.
    device.id = 0;
}

}  // namespace

bool audio_start() {
    if (!audio_running) audio_running = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    return audio_running;
}

void audio_finish() {
    if (!audio_running) return;
    close_device(output);
    close_device(capture);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    audio_running = false;
}

bool audio_output_opens(int device) {
    if (!audio_start()) return false;
    const char* name = output_device_name(device);
    if (name != nullptr && *name == '\0') return false;
    static SampleRing probe_ring;
    Device probe;
    // The probe is never resumed, so it plays nothing, and the device in output is left as it was.
    if (!open_device(probe, name, false, wanted_spec(8000, output_callback, &probe_ring))) return false;
    close_device(probe);
    return true;
}

bool audio_open_output(int device, int32_t rate_hz, SampleRing& ring) {
    // The old device goes first, which ends its callback's use of the old ring; if opening then
    // fails, no output is open.
    close_device(output);
    const char* name = output_device_name(device);
    if (name != nullptr && *name == '\0') return false;
    return open_device(output, name, false, wanted_spec(rate_hz, output_callback, &ring));
}

void audio_resume_output() {
    if (output.id != 0) SDL_PauseAudioDevice(output.id, 0);
}

void audio_pause_output() {
    if (output.id != 0) SDL_PauseAudioDevice(output.id, 1);
}

void audio_close_output() { close_device(output); }

void audio_mute_output(bool muted) { output_muted.store(muted); }

bool audio_open_capture(int32_t rate_hz, SampleRing& ring) {
    close_device(capture);
    if (!open_device(capture, nullptr, true, wanted_spec(rate_hz, capture_callback, &ring))) return false;
    SDL_PauseAudioDevice(capture.id, 0);
    return true;
}

void audio_pause_capture() {
    if (capture.id != 0) SDL_PauseAudioDevice(capture.id, 1);
}

void audio_close_capture() { close_device(capture); }

// The counts run on across devices and are never reset, so one recording or playback is measured
// as a difference.
uint64_t audio_samples_handed() { return samples_handed.load(std::memory_order_acquire); }
uint64_t audio_samples_captured() { return samples_captured.load(std::memory_order_acquire); }
int32_t audio_last_output_rate_hz() { return output.rate_hz; }
int32_t audio_last_capture_rate_hz() { return capture.rate_hz; }
