#include "platform/audio_device.h"

#include <emscripten.h>

#include <algorithm>
#include <cstring>

#include "platform/audio_worker.h"
#include "platform/web/audio_gesture.h"

// Sound through Web Audio, in the page's one AudioContext: browsers let it
// start only from the user's gesture, so it is made, or started again, in a
// press on the canvas. Each output device is a script node in it that pulls
// the ring's bytes at the rate asked and brings them to the context's own
// rate, between each two samples on a straight line; capture is the
// microphone the user allows (getUserMedia), taken at the context's rate and
// brought down to the rate asked. Both run on the page's one thread. After
// each block either moves, the sound driver's job takes a step, which fills
// the ring again or stores what was captured.

namespace {

constexpr int node_frames = 1024;
// A block's rate may lie far above the context's: room for one node block's
// samples at up to 32 times the context's rate.
constexpr int pull_capacity = 32 * node_frames;
constexpr uint8_t output_silence = 128;

SampleRing* output_ring = nullptr;
bool output_running = false;
bool output_muted = false;
uint64_t samples_handed = 0;
int32_t output_rate_hz = 0;
uint8_t pulled[pull_capacity];

constexpr int capture_block_samples = 4096;
SampleRing* capture_ring = nullptr;
bool capture_running = false;
uint64_t samples_captured = 0;
int32_t capture_rate_hz = 0;
uint8_t captured[capture_block_samples];

}  // namespace

// The script node's pull: up to count samples of the ring into the block the
// page reads, and how many there were; nothing is taken while paused.
extern "C" EMSCRIPTEN_KEEPALIVE uint8_t* web_audio_pulled() { return pulled; }

extern "C" EMSCRIPTEN_KEEPALIVE int web_audio_pull(int count) {
    const std::size_t wanted = static_cast<std::size_t>(std::min(count, pull_capacity));
    std::size_t got = 0;
    if (output_running && output_ring != nullptr) got = ring_take(*output_ring, pulled, wanted);
    if (output_muted) std::memset(pulled, output_silence, got);
    samples_handed += got;
    audio_nudge_worker();
    return static_cast<int>(got);
}

// The capture node's block of samples at the rate asked: what does not fit
// into the ring is lost, as from a sound card.
extern "C" EMSCRIPTEN_KEEPALIVE uint8_t* web_capture_block() { return captured; }

extern "C" EMSCRIPTEN_KEEPALIVE void web_capture_push(int count) {
    if (!capture_running || capture_ring == nullptr || count <= 0) return;
    const std::size_t n = count < capture_block_samples ? static_cast<std::size_t>(count) : capture_block_samples;
    samples_captured += ring_put(*capture_ring, captured, n);
    audio_nudge_worker();
}

namespace {

EM_JS(int, audio_present_js, (), { return typeof AudioContext == "function" ? 1 : 0; });

// The page's one context, made at the system's own rate; 0 when there is none.
EM_JS(int, page_context_js, (), {
    if (!Module.audioContext) {
        try {
            Module.audioContext = new AudioContext();
        } catch (error) {
            return 0;
        }
    }
    return 1;
});

EM_JS(void, start_page_context_js, (), {
    if (Module.audioContext.state == "suspended") Module.audioContext.resume().catch(() => {});
});

// Each frame is taken on the line between the two samples of the ring that
// its time lies between. Time counts in whole steps of 1 / (rate_hz x the
// context's rate) seconds, so that a block pulls exactly the samples its
// frames pass; where the ring ran dry they are silence.
EM_JS(int, open_output_js, (int rate_hz, int node_length), {
    const context = Module.audioContext;
    const per_frame = rate_hz;
    const per_sample = Math.round(context.sampleRate);
    let node;
    try {
        node = context.createScriptProcessor(node_length, 0, 1);
    } catch (error) {
        return 0;
    }
    const output = {node: node, phase: 0, before: 128, after: 128, open: true};
    output.node.onaudioprocess = (event) => {
        const out = event.outputBuffer.getChannelData(0);
        if (!output.open) {
            out.fill(0);
            return;
        }
        const due = Math.floor((output.phase + out.length * per_frame) / per_sample);
        const got = _web_audio_pull(due);
        const bytes = HEAPU8.subarray(_web_audio_pulled(), _web_audio_pulled() + got);
        let next = 0;
        for (let i = 0; i < out.length; ++i) {
            out[i] = (output.before + (output.after - output.before) * (output.phase / per_sample) - 128) / 128;
            output.phase += per_frame;
            while (output.phase >= per_sample) {
                output.phase -= per_sample;
                output.before = output.after;
                output.after = next < got ? bytes[next] : 128;
                ++next;
            }
        }
        if (Module.playedSamples) Module.playedSamples.push(...bytes);
    };
    output.node.connect(context.destination);
    if (Module.playedSamples) Module.playedRates.push(rate_hz);
    Module.audioOutput = output;
    return 1;
});

// The block the node has made still plays; it pulls no more.
EM_JS(void, close_output_js, (), {
    const output = Module.audioOutput;
    if (!output) return;
    Module.audioOutput = null;
    output.open = false;
    setTimeout(() => output.node.disconnect(), 250);
});

// Asks for the microphone and waits for the user's answer; 0 when it is
// refused or there is none. Each output sample is the mean of the input
// samples its time covers.
EM_ASYNC_JS(int, open_capture_js, (int rate_hz, int block_samples), {
    try {
        const stream = await navigator.mediaDevices.getUserMedia({
            audio: {channelCount: 1, echoCancellation: false, noiseSuppression: false, autoGainControl: false}});
        const context = Module.audioContext;
        const source = context.createMediaStreamSource(stream);
        const node = context.createScriptProcessor(4096, 1, 1);
        const step = rate_hz / context.sampleRate;
        let phase = 0;
        let sum = 0;
        let count = 0;
        node.onaudioprocess = (event) => {
            const input = event.inputBuffer.getChannelData(0);
            const block = _web_capture_block();
            let n = 0;
            for (let i = 0; i < input.length; ++i) {
                sum += input[i];
                ++count;
                phase += step;
                if (phase < 1) continue;
                phase -= 1;
                const value = Math.round(128 + 127 * sum / count);
                HEAPU8[block + n++] = Math.max(0, Math.min(255, value));
                sum = 0;
                count = 0;
                if (n == block_samples) {
                    _web_capture_push(n);
                    n = 0;
                }
            }
            _web_capture_push(n);
        };
        source.connect(node);
        node.connect(context.destination);
        if (context.state == "suspended") context.resume().catch(() => {});
        Module.audioCapture = {stream: stream, node: node, source: source};
        return 1;
    } catch (error) {
        return 0;
    }
});

EM_JS(void, close_capture_js, (), {
    const capture = Module.audioCapture;
    if (!capture) return;
    Module.audioCapture = null;
    capture.node.disconnect();
    capture.source.disconnect();
    capture.stream.getTracks().forEach((track) => track.stop());
});

}  // namespace

void audio_take_gesture() {
    if (page_context_js() != 0) start_page_context_js();
}

bool audio_start() { return audio_present_js() != 0; }

void audio_finish() { audio_close_output(); }

// The tab has one output, the system's own.
bool audio_output_opens(int device) { return device == default_output_device && audio_start(); }

bool audio_open_output(int device, int32_t rate_hz, SampleRing& ring) {
    audio_close_output();
    if (device != default_output_device) return false;
    if (page_context_js() == 0 || open_output_js(rate_hz, node_frames) == 0) return false;
    output_ring = &ring;
    output_rate_hz = rate_hz;
    return true;
}

void audio_resume_output() {
    if (output_ring == nullptr) return;
    output_running = true;
    start_page_context_js();
}

void audio_pause_output() { output_running = false; }

void audio_close_output() {
    output_ring = nullptr;
    output_running = false;
    close_output_js();
}

void audio_mute_output(bool muted) { output_muted = muted; }

bool audio_open_capture(int32_t rate_hz, SampleRing& ring) {
    audio_close_capture();
    capture_ring = &ring;
    if (page_context_js() == 0 || open_capture_js(rate_hz, capture_block_samples) == 0) {
        capture_ring = nullptr;
        return false;
    }
    capture_rate_hz = rate_hz;
    capture_running = true;
    return true;
}

void audio_pause_capture() { capture_running = false; }

void audio_close_capture() {
    capture_running = false;
    capture_ring = nullptr;
    close_capture_js();
}

uint64_t audio_samples_handed() { return samples_handed; }
uint64_t audio_samples_captured() { return samples_captured; }
int32_t audio_last_output_rate_hz() { return output_rate_hz; }
int32_t audio_last_capture_rate_hz() { return capture_rate_hz; }
