#include "platform/audio_device.h"

#include <emscripten.h>
#include <emscripten/threading.h>

#include <cstring>

// Sound output through Web Audio. Each output device is an AudioContext at
// the rate asked, whose script node pulls the ring's bytes on the page's
// main thread; the sound driver's worker opens, resumes, pauses and closes
// it, so those run on the main thread too (the page's audio lives there).
// Capture is not realised in the browser yet: it never opens, which the
// editor reports as a recording error.

namespace {

constexpr uint8_t output_silence = 128;
constexpr int node_samples = 1024;

// Written on the main thread only, by the proxied calls and the pull.
SampleRing* output_ring = nullptr;
bool output_running = false;
std::atomic<bool> output_muted{false};
std::atomic<uint64_t> samples_handed{0};
std::atomic<int32_t> output_rate_hz{0};
uint8_t pulled[node_samples];

}  // namespace

// The script node's pull: count samples of the ring into the block the page
// reads, silence where the ring runs dry, nothing taken while paused.
extern "C" EMSCRIPTEN_KEEPALIVE uint8_t* web_audio_pull(int count) {
    const std::size_t wanted = count < node_samples ? static_cast<std::size_t>(count) : node_samples;
    std::size_t got = 0;
    if (output_running && output_ring != nullptr) got = ring_take(*output_ring, pulled, wanted);
    if (output_muted.load(std::memory_order_relaxed)) std::memset(pulled, output_silence, got);
    std::memset(pulled + got, output_silence, wanted - got);
    samples_handed.fetch_add(got, std::memory_order_release);
    return pulled;
}

extern "C" EMSCRIPTEN_KEEPALIVE void web_audio_set_running(int running) { output_running = running != 0; }

extern "C" EMSCRIPTEN_KEEPALIVE void web_audio_set_ring(SampleRing* ring) {
    output_ring = ring;
    output_running = false;
}

namespace {

EM_JS(int, audio_present_js, (), { return typeof AudioContext == "function" ? 1 : 0; });

EM_JS(int, open_output_js, (int rate_hz, SampleRing* ring, int node_length), {
    let context;
    try {
        context = new AudioContext({sampleRate: rate_hz});
    } catch (error) {
        return 0;
    }
    _web_audio_set_ring(ring);
    const node = context.createScriptProcessor(node_length, 0, 1);
    node.onaudioprocess = (event) => {
        const out = event.outputBuffer.getChannelData(0);
        const block = _web_audio_pull(out.length);
        const bytes = HEAPU8.subarray(block, block + out.length);
        for (let i = 0; i < out.length; ++i) out[i] = (bytes[i] - 128) / 128;
        if (Module.playedSamples) Module.playedSamples.push(...bytes);
    };
    node.connect(context.destination);
    if (Module.playedSamples) Module.playedRates.push(rate_hz);
    Module.audioOutput = {context: context, node: node};
    return 1;
});

EM_JS(void, resume_output_js, (), {
    if (!Module.audioOutput) return;
    _web_audio_set_running(1);
    Module.audioOutput.context.resume();
});

EM_JS(void, pause_output_js, (), { _web_audio_set_running(0); });

// What the node still holds plays out before the context goes.
EM_JS(void, close_output_js, (), {
    _web_audio_set_ring(0);
    const output = Module.audioOutput;
    if (!output) return;
    Module.audioOutput = null;
    setTimeout(() => { output.node.disconnect(); output.context.close(); }, 250);
});

int open_output_on_main(int rate_hz, SampleRing* ring) { return open_output_js(rate_hz, ring, node_samples); }

}  // namespace

bool audio_start() { return emscripten_sync_run_in_main_runtime_thread(EM_FUNC_SIG_I, audio_present_js) != 0; }

void audio_finish() { audio_close_output(); }

// The tab has one output, the system's own.
bool audio_output_opens(int device) { return device == default_output_device && audio_start(); }

bool audio_open_output(int device, int32_t rate_hz, SampleRing& ring) {
    audio_close_output();
    if (device != default_output_device) return false;
    if (emscripten_sync_run_in_main_runtime_thread(EM_FUNC_SIG_III, open_output_on_main, rate_hz, &ring) == 0) {
        return false;
    }
    output_rate_hz.store(rate_hz);
    return true;
}

void audio_resume_output() { emscripten_sync_run_in_main_runtime_thread(EM_FUNC_SIG_V, resume_output_js); }

void audio_pause_output() { emscripten_sync_run_in_main_runtime_thread(EM_FUNC_SIG_V, pause_output_js); }

void audio_close_output() { emscripten_sync_run_in_main_runtime_thread(EM_FUNC_SIG_V, close_output_js); }

void audio_mute_output(bool muted) { output_muted.store(muted); }

bool audio_open_capture(int32_t, SampleRing&) { return false; }
void audio_pause_capture() {}
void audio_close_capture() {}

uint64_t audio_samples_handed() { return samples_handed.load(std::memory_order_acquire); }
uint64_t audio_samples_captured() { return 0; }
int32_t audio_last_output_rate_hz() { return output_rate_hz.load(); }
int32_t audio_last_capture_rate_hz() { return 0; }
