// The desktop build's in-process run of a list of clicks, for the browser
// tests: the editor is started in an empty directory holding one voice
// file, which is drive B (A is the root, there are no others, as in the
// browser), the clicks are played as scripted pointer polls, and what the
// run leaves is written to an output directory:
//   work_area.voc   the work area as it stood when File Save wrote its file
//   saved.voc       the file File Save (or Save Buffer) wrote
//   main_screen.png the screen when the clicks had run out
// Usage: web_desktop_run VOICE_FILE OUTPUT_DIR CLICK...
// where a CLICK is L:x,y or R:x,y (left or right button, screen pixels).

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/startup.h"
#include "platform/drives.h"
#include "platform/drives_testing.h"
#include "platform/pointer.h"
#include "platform/pointer_testing.h"
#include "platform/process.h"
#include "platform/process_testing.h"
#include "platform/saved_files.h"
#include "platform/window.h"

namespace fs = std::filesystem;

namespace {

fs::path output_dir;

void keep_saved_results(const std::string& path) {
    fs::copy_file("daten.tmp", output_dir / "work_area.voc", fs::copy_options::overwrite_existing);
    fs::copy_file(path, output_dir / "saved.voc", fs::copy_options::overwrite_existing);
}

bool read_click(const std::string& text, std::vector<PointerPoll>& polls) {
    int x = 0;
    int y = 0;
    char button = 0;
    if (std::sscanf(text.c_str(), "%c:%d,%d", &button, &x, &y) != 3) return false;
    if (button != 'L' && button != 'R') return false;
    polls.push_back(PointerPoll{button == 'L' ? left_button : right_button, x, y});
    polls.push_back(PointerPoll{0, x, y});
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fputs("usage: web_desktop_run VOICE_FILE OUTPUT_DIR CLICK...\n", stderr);
        return 2;
    }
    const fs::path voice = fs::absolute(argv[1]);
    output_dir = fs::absolute(argv[2]);
    std::vector<PointerPoll> polls;
    for (int i = 3; i < argc; ++i) {
        if (!read_click(argv[i], polls)) {
            std::fprintf(stderr, "not a click: %s\n", argv[i]);
            return 2;
        }
    }
    fs::create_directories(output_dir);
    const fs::path run_dir = output_dir / "run";
    fs::remove_all(run_dir);
    fs::create_directories(run_dir);
    fs::copy_file(voice, run_dir / voice.filename());
    fs::current_path(run_dir);
    set_drive_roots_for_tests({"/", run_dir.string()});

    // No window and a silent sound device: the run is the editor's own code
    // between the platform services, as in the browser.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    use_window(false);
    set_saved_file_hook(keep_saved_results);
    throw_on_process_end(true);
    use_scripted_pointer(polls);
    char program[] = "tonspindel";
    char* arguments[] = {program, nullptr};
    int code = -1;
    try {
        run_program(1, arguments);
    } catch (const ProcessEnded& ended) {
        code = ended.code;
    }
    if (!write_framebuffer_png((output_dir / "main_screen.png").string())) return 1;
    return code;
}
