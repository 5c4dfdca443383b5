#include "platform/web/page.h"

#include <emscripten.h>

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/editor_state.h"
#include "core/message_codes.h"
#include "platform/decoded_sounds.h"
#include "platform/drives.h"
#include "platform/graphics.h"
#include "platform/saved_files.h"

namespace {

std::string drive_b;
// Where a voice file the page is given waits while the editor looks at it,
// and where the frames of one it loads only converted are put for the
// browser's decoder: out of the editor's drives.
constexpr const char* incoming_directory = "/tmp";
constexpr const char* incoming_voice = "incoming.voc";
constexpr const char* incoming_wave = "incoming.wav";
std::string page_name;
std::string written_name;
std::string message;

std::string incoming_path(const char* name) { return std::string(incoming_directory) + "/" + name; }

// The frames of the sound the page holds decoded, handed on in pieces.
EM_JS(int, take_page_frames_js, (float* into, int most), {
    const frames = Module.pageFrames;
    const at = Module.pageFramesTaken;
    const count = Math.min(most, frames.length - at);
    HEAPF32.set(frames.subarray(at, at + count), into >> 2);
    Module.pageFramesTaken = at + count;
    return count;
});

}  // namespace

// The page's questions while it takes a sound file: the rate to decode at,
// room for the file's name, the decoded frames written as a voice file (the
// name written, "" for none), and a message's text.
extern "C" EMSCRIPTEN_KEEPALIVE int web_decoding_rate() { return decoded_sound_hooks().rate_hz(); }

extern "C" EMSCRIPTEN_KEEPALIVE char* web_page_name(int length) {
    page_name.assign(static_cast<std::size_t>(length), '\0');
    return page_name.data();
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* web_write_decoded(int rate_hz, int frames) {
    const FrameSource source = [](float* mono, std::size_t most) {
        return static_cast<std::size_t>(take_page_frames_js(mono, static_cast<int>(most)));
    };
    written_name =
        decoded_sound_hooks().write_voice_file(drive_b, page_name, rate_hz, static_cast<uint64_t>(frames), source);
    return written_name.c_str();
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* web_incoming_voice() {
    static const std::string path = incoming_path(incoming_voice);
    return path.c_str();
}

// The path of the WAVE file the incoming voice file's frames were written
// to, "" for a voice file that is taken as it is.
extern "C" EMSCRIPTEN_KEEPALIVE const char* web_wave_of_incoming_voice() {
    static const std::string path = incoming_path(incoming_wave);
    return decoded_sound_hooks().voice_as_wave(incoming_directory, incoming_voice, incoming_wave) ? path.c_str() : "";
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* web_message_text(int code, int english) {
    message = decoded_sound_hooks().message_text(code, english != 0);
    return message.c_str();
}

// Where the page reads whether the work area holds changes no File Save has
// written, as it is about to be left.
extern "C" EMSCRIPTEN_KEEPALIVE bool* web_unsaved_changes() { return &editor.work_area_changed; }

namespace {

// Files from the "Open files…" control or dropped on the page go into drive
// B. Voice files the editor loads as they are (plain) are written there
// under their own names; those of other kinds of sound (decoded), and voice
// files of stereo or newer blocks (whose frames the editor hands the page
// as a WAVE file), are decoded with the browser's own decoder at the
// editor's rate, averaged to mono, and written there as voice files by the
// editor. Files of any other name are left out, so that nothing lands on a
// scratch file of the editor in that directory; the page says which were
// left and which could not be decoded.
// While the work area holds changes that no File Save has written, leaving
// the page (a reload, the tab closed) asks first, with the browser's own
// question. The page ends the listening when the editor has ended
// (stopListening), so that an editor started again there takes the files
// alone, and an ended one asks nothing.
EM_JS(void, listen_to_page, (const char* directory_utf8, const char* plain_utf8, const char* decoded_utf8,
                             int undecodable, int not_written), {
    const directory = UTF8ToString(directory_utf8);
    const plain = UTF8ToString(plain_utf8).split(" ");
    const decoded = UTF8ToString(decoded_utf8).split(" ");
    const listening = new AbortController();
    const only_now = {signal: listening.signal};
    Module.stopListening = () => listening.abort();
    const ends_in = (name, endings) => endings.some((ending) => name.toLowerCase().endsWith(ending));
    // In the language chosen in the start dialog, in both before.
    const said = (code) => (Module.endLanguage ? [Module.endLanguage] : ["de", "en"])
        .map((language) => UTF8ToString(_web_message_text(code, language === "en" ? 1 : 0))).join(" / ");
    const decode = async (file_name, bytes) => {
        const rate = _web_decoding_rate();
        // Decoded in a context of the editor's rate, the sound is resampled
        // as it is decoded, through the browser's windowed-sinc filter; one
        // played through such a context from a buffer at its own rate would
        // be taken on straight lines, which folds the highs back.
        let sound = null;
        try {
            sound = await new OfflineAudioContext(1, 1, rate).decodeAudioData(bytes);
        } catch (error) {
            sound = null;
        }
        if (listening.signal.aborted) return "";
        if (sound === null || sound.length === 0) return file_name + ": " + said(undecodable);
        // The mean of the channels, added in single precision as the
        // editor's own conversion adds them.
        const mono = new Float32Array(sound.length);
        for (let channel = 0; channel < sound.numberOfChannels; ++channel) {
            const samples = sound.getChannelData(channel);
            for (let i = 0; i < mono.length; ++i) mono[i] += samples[i];
        }
        for (let i = 0; i < mono.length; ++i) mono[i] /= sound.numberOfChannels;
        const name = new TextEncoder().encode(file_name);
        const name_at = _web_page_name(name.length);
        HEAPU8.set(name, name_at);
        Module.pageFrames = mono;
        Module.pageFramesTaken = 0;
        const written = UTF8ToString(_web_write_decoded(rate, mono.length));
        Module.pageFrames = null;
        return written === "" ? file_name + ": " + said(not_written) : "";
    };
    // The WAVE file of a voice file's frames when it is of a kind the editor
    // loads only converted, else null.
    const wave_of_voice = (bytes) => {
        const incoming = UTF8ToString(_web_incoming_voice());
        FS.writeFile(incoming, bytes);
        const wave = UTF8ToString(_web_wave_of_incoming_voice());
        FS.unlink(incoming);
        if (wave === "") return null;
        const frames = FS.readFile(wave);
        FS.unlink(wave);
        return frames;
    };
    const put = (files) => {
        const left = [];
        const decoding = [];
        for (const file of files) {
            const wanted = ends_in(file.name, plain) || ends_in(file.name, decoded);
            if (!wanted || file.name.includes("/") || file.name.startsWith(".")) {
                left.push(file.name);
            } else if (ends_in(file.name, plain)) {
                decoding.push(file.arrayBuffer().then((bytes) => {
                    const voice = new Uint8Array(bytes);
                    const wave = wave_of_voice(voice);
                    if (wave !== null) return decode(file.name, wave.buffer);
                    FS.writeFile(directory + "/" + file.name, voice);
                    return "";
                }));
            } else {
                decoding.push(file.arrayBuffer().then((bytes) => decode(file.name, bytes)));
            }
        }
        const status = document.getElementById("status");
        const notes = left.length > 0 ? ["Only sound files are opened, not: " + left.join(", ")] : [];
        if (status && notes.length > 0) status.textContent = notes.join("; ");
        Promise.all(decoding).then((problems) => {
            const all = notes.concat(problems.filter((problem) => problem !== ""));
            if (status && !listening.signal.aborted && all.length > notes.length) status.textContent = all.join("; ");
        });
    };
    const input = document.getElementById("open-files");
    if (input) {
        input.accept = plain.concat(decoded).join(",");
        input.addEventListener("change", () => { put(input.files); input.value = ""; }, only_now);
    }
    document.addEventListener("dragover", (event) => event.preventDefault(), only_now);
    document.addEventListener("drop", (event) => {
        event.preventDefault();
        if (event.dataTransfer) put(event.dataTransfer.files);
    }, only_now);
    document.getElementById("screen").addEventListener("contextmenu", (event) => event.preventDefault(), only_now);
    window.addEventListener("beforeunload", (event) => {
        if (HEAPU8[_web_unsaved_changes()] === 0) return;
        event.preventDefault();
        event.returnValue = "";
    }, only_now);
});

// The endings, each with its dot, between spaces.
std::string joined(std::span<const std::string_view> endings) {
    std::string text;
    for (std::string_view ending : endings) text += (text.empty() ? "" : " ") + std::string(ending);
    return text;
}

EM_JS(void, offer_download_js, (const char* path_utf8), {
    const path = UTF8ToString(path_utf8);
    const bytes = FS.readFile(path);
    const link = document.createElement("a");
    link.href = URL.createObjectURL(new Blob([bytes], {type: "application/octet-stream"}));
    link.download = path.substring(path.lastIndexOf("/") + 1);
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
});

EM_JS(int, fit_canvas_js, (int width, int height), {
    const canvas = document.getElementById("screen");
    const bar = document.getElementById("bar");
    const room_w = window.innerWidth;
    const room_h = window.innerHeight - (bar ? bar.offsetHeight : 0);
    let scale = Math.min(Math.floor(room_w / width), Math.floor(room_h / height));
    let css_w = width * scale;
    let css_h = height * scale;
    if (scale < 1) {
        const shrink = Math.max(0.25, Math.min(room_w / width, room_h / height));
        css_w = Math.floor(width * shrink);
        css_h = Math.floor(height * shrink);
        scale = 0;
    }
    canvas.style.width = css_w + "px";
    canvas.style.height = css_h + "px";
    return scale;
});

void offer_download(const std::string& path) { offer_download_js(path.c_str()); }

}  // namespace

void attach_page() {
    const std::vector<std::string> roots = drive_roots();
    drive_b = roots.size() > 1 && !roots[1].empty() ? roots[1] : current_directory();
    const DecodedSoundHooks& hooks = decoded_sound_hooks();
    listen_to_page(drive_b.c_str(), joined(hooks.plain_endings).c_str(), joined(hooks.decoded_endings).c_str(),
                   message_undecodable, message_save_failed);
    set_saved_file_hook(offer_download);
}

int fit_canvas_to_tab() { return fit_canvas_js(screen_width, screen_height); }
