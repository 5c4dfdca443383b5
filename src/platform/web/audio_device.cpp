#include "platform/audio_device.h"

#include <emscripten.h>

#include <algorithm>
#include <cstring>

#include "platform/audio_worker.h"
#include "platform/web/audio_gesture.h"

// Sound through Web Audio, in the page's one AudioContext: browsers let it
// start only from the user's gesture, so it is made, or started again, in a
// press on the canvas. Each output device is an audio worklet node in it
// that brings the ring's bytes at the rate asked to the context's own rate,
// between each two samples on a straight line; capture is the microphone the
// user allows (getUserMedia), taken by a worklet node at the context's rate
// and brought down to the rate asked. The worklets run on the audio thread
// but never touch the program's memory: a block of frames before they are
// due, the output node asks the page's one thread by message for the samples
// they pass, which it takes from the ring and posts; the capture node posts
// what it heard, which the page stores. After each block either moves, the
// sound driver's job takes a step, which fills the ring again or stores what
// was captured. So the page needs no shared memory.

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

// The output worklet's question: up to count samples of the ring into the block the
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

// The worklets' own code, added to the context as it is made. The output
// node keeps the samples posted to it in a queue and asks for the next
// block's as it starts playing one; each frame is taken on the line between
// the two samples its time lies between, counted in whole steps of
// 1 / (rate_hz x the context's rate) seconds, so that a block asks exactly
// for the samples its frames pass; where the queue ran dry they are silence.
// Once closed it asks for no more and plays what it holds. The capture node
// posts the input frames four blocks at a time.
EM_JS(void, add_worklets_js, (int block_frames), {
    const code = (block) => {
        registerProcessor("tonspindel-output", class extends AudioWorkletProcessor {
            constructor(options) {
                super();
                this.per_frame = options.processorOptions.rate_hz;
                this.per_sample = options.processorOptions.context_rate;
                this.queue = [];
                this.head = 0;
                this.phase = 0;
                this.asked_phase = 0;
                this.before = 128;
                this.after = 128;
                this.frames_to_ask = 0;
                this.open = true;
                this.port.onmessage = (event) => {
                    if (event.data === "close") this.open = false;
                    else if (event.data.length > 0) this.queue.push(event.data);
                };
                this.ask();
                this.ask();
            }
            ask() {
                const passed = this.asked_phase + block * this.per_frame;
                const due = Math.floor(passed / this.per_sample);
                this.asked_phase = passed - due * this.per_sample;
                this.port.postMessage(due);
            }
            next_sample() {
                while (this.queue.length > 0 && this.head >= this.queue[0].length) {
                    this.queue.shift();
                    this.head = 0;
                }
                return this.queue.length > 0 ? this.queue[0][this.head++] : 128;
            }
            process(inputs, outputs) {
                const out = outputs[0][0];
                if (this.open && this.frames_to_ask <= 0) {
                    this.ask();
                    this.frames_to_ask += block;
                }
                this.frames_to_ask -= out.length;
                for (let i = 0; i < out.length; ++i) {
                    out[i] = (this.before + (this.after - this.before) * (this.phase / this.per_sample) - 128) / 128;
                    this.phase += this.per_frame;
                    while (this.phase >= this.per_sample) {
                        this.phase -= this.per_sample;
                        this.before = this.after;
                        this.after = this.next_sample();
                    }
                }
                return this.open || this.queue.length > 0;
            }
        });
        registerProcessor("tonspindel-capture", class extends AudioWorkletProcessor {
            constructor() {
                super();
                this.heard = new Float32Array(4 * block);
                this.count = 0;
            }
            process(inputs) {
                const input = inputs[0].length > 0 ? inputs[0][0] : null;
                if (!input) return true;
                for (let i = 0; i < input.length; ++i) {
                    this.heard[this.count++] = input[i];
                    if (this.count < this.heard.length) continue;
                    this.port.postMessage(this.heard.slice());
                    this.count = 0;
                }
                return true;
            }
        });
    };
    const url = URL.createObjectURL(new Blob(["(" + code + ")(" + block_frames + ");"], {type: "text/javascript"}));
    Module.audioWorklets = Module.audioContext.audioWorklet.addModule(url).finally(() => URL.revokeObjectURL(url));
});

// The page's one context, made at the system's own rate: 0 when there is
// none, 2 when it has just been made.
EM_JS(int, page_context_js, (), {
    if (Module.audioContext) return 1;
    try {
        Module.audioContext = new AudioContext();
    } catch (error) {
        return 0;
    }
    return 2;
});

// The context with its worklets; false when there is none.
bool page_context() {
    const int context = page_context_js();
    if (context == 2) add_worklets_js(node_frames);
    return context != 0;
}

EM_JS(void, start_page_context_js, (), {
    if (Module.audioContext.state == "suspended") Module.audioContext.resume().catch(() => {});
});

// The node is made once the worklets are there; each of its questions is
// answered with what the ring has, up to the count asked.
EM_JS(int, open_output_js, (int rate_hz), {
    const context = Module.audioContext;
    if (!context.audioWorklet) return 0;
    const output = {node: null, open: true};
    Module.audioWorklets.then(() => {
        if (!output.open) return;
        output.node = new AudioWorkletNode(context, "tonspindel-output", {
            numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [1],
            processorOptions: {rate_hz: rate_hz, context_rate: Math.round(context.sampleRate)}});
        output.node.port.onmessage = (event) => {
            if (!output.open) return;
            const got = _web_audio_pull(event.data);
            const bytes = HEAPU8.slice(_web_audio_pulled(), _web_audio_pulled() + got);
            output.node.port.postMessage(bytes);
            if (Module.playedSamples) Module.playedSamples.push(...bytes);
        };
        output.node.connect(context.destination);
    }).catch(() => {});
    if (Module.playedSamples) Module.playedRates.push(rate_hz);
    Module.audioOutput = output;
    return 1;
});

// What the node holds still plays; it asks for no more.
EM_JS(void, close_output_js, (), {
    const output = Module.audioOutput;
    if (!output) return;
    Module.audioOutput = null;
    output.open = false;
    if (!output.node) return;
    output.node.port.postMessage("close");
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
        await Module.audioWorklets;
        const node = new AudioWorkletNode(context, "tonspindel-capture", {numberOfInputs: 1, numberOfOutputs: 0});
        const step = rate_hz / context.sampleRate;
        let phase = 0;
        let sum = 0;
        let count = 0;
        node.port.onmessage = (event) => {
            const input = event.data;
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
    if (page_context()) start_page_context_js();
}

bool audio_in_use() { return output_ring != nullptr || capture_ring != nullptr; }

bool audio_start() { return audio_present_js() != 0; }

void audio_finish() { audio_close_output(); }

// The tab has one output, the system's own.
bool audio_output_opens(int device) { return device == default_output_device && audio_start(); }

bool audio_open_output(int device, int32_t rate_hz, SampleRing& ring) {
    audio_close_output();
    if (device != default_output_device) return false;
    if (!page_context() || open_output_js(rate_hz) == 0) return false;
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
    if (!page_context() || open_capture_js(rate_hz, capture_block_samples) == 0) {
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
