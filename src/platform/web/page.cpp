#include "platform/web/page.h"

#include <emscripten.h>

#include <string>
#include <vector>

#include "platform/drives.h"
#include "platform/graphics.h"
#include "platform/saved_files.h"

namespace {

// Files from the "Open files…" control or dropped on the page are written
// into the in-memory file system under their own names. Only sound files
// the editor loads are taken (".voc", ".sam"), so that nothing lands on a
// scratch file of the editor in that directory; the page says which were left.
// The page ends the listening when the editor has ended (stopListening), so
// that an editor started again there takes the files alone.
EM_JS(void, listen_for_page_files, (const char* directory_utf8), {
    const directory = UTF8ToString(directory_utf8);
    const listening = new AbortController();
    const only_now = {signal: listening.signal};
    Module.stopListening = () => listening.abort();
    const put = (files) => {
        const left = [];
        for (const file of files) {
            const lower = file.name.toLowerCase();
            const sound = lower.endsWith(".voc") || lower.endsWith(".sam");
            if (!sound || file.name.includes("/") || file.name.startsWith(".")) {
                left.push(file.name);
                continue;
            }
            file.arrayBuffer().then((bytes) => {
                FS.writeFile(directory + "/" + file.name, new Uint8Array(bytes));
            });
        }
        const status = document.getElementById("status");
        if (status && left.length > 0) status.textContent = "Only .voc and .sam files are opened, not: " + left.join(", ");
    };
    const input = document.getElementById("open-files");
    if (input) input.addEventListener("change", () => { put(input.files); input.value = ""; }, only_now);
    document.addEventListener("dragover", (event) => event.preventDefault(), only_now);
    document.addEventListener("drop", (event) => {
        event.preventDefault();
        if (event.dataTransfer) put(event.dataTransfer.files);
    }, only_now);
    document.getElementById("screen").addEventListener("contextmenu", (event) => event.preventDefault(), only_now);
});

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
    const std::string drive_b = roots.size() > 1 && !roots[1].empty() ? roots[1] : current_directory();
    listen_for_page_files(drive_b.c_str());
    set_saved_file_hook(offer_download);
}

int fit_canvas_to_tab() { return fit_canvas_js(screen_width, screen_height); }
