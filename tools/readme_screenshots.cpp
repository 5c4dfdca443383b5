// Makes the README's pictures with the program itself, headless: the main
// screen with a loaded file and two marks, the setup dialog over it, and
// the screen after an echo on the marked part.
//   readme_screenshots VOICE_FILE OUTPUT_DIR
// Run it in an empty directory: the editor's scratch files are made there.

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/control_table.h"
#include "app/main_loop.h"
#include "app/startup.h"
#include "core/editor_state.h"
#include "edit/history.h"
#include "edit/session_record.h"
#include "platform/cp437.h"
#include "platform/pointer.h"
#include "platform/pointer_testing.h"
#include "platform/quit.h"
#include "platform/window.h"
#include "sound/loading.h"
#include "sound/scratch_store.h"
#include "ui/main_screen.h"
#include "ui/main_screen_layout.h"
#include "ui/readouts.h"
#include "ui/setup_dialog.h"
#include "ui/wave_view.h"

namespace {

struct ScriptEnded {};

std::string output_dir;
std::string picture_at_end;

// The scripted pointer ran out: take the picture of what is on screen now.
void end_of_script() {
    if (!picture_at_end.empty()) write_framebuffer_png(output_dir + "/" + picture_at_end);
    clear_quit_request();
    throw ScriptEnded{};
}

void click(std::vector<PointerPoll>& polls, int x, int y, int buttons = left_button) {
    polls.push_back({buttons, x, y});
    polls.push_back({0, x, y});
}

void click_box(std::vector<PointerPoll>& polls, const ScreenRect& box) {
    click(polls, (box.x1 + box.x2) / 2, (box.y1 + box.y2) / 2);
}

void run_script(void (*loop)(), std::vector<PointerPoll> polls, const std::string& picture) {
    picture_at_end = picture;
    use_scripted_pointer(std::move(polls));
    try {
        loop();
    } catch (const ScriptEnded&) {
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: readme_screenshots VOICE_FILE OUTPUT_DIR\n");
        return 2;
    }
    output_dir = std::filesystem::absolute(argv[2]).string();
    install_hooks();
    set_quit_handler(end_of_script);
    // As the editor keeps it: the echo's picture shows Undo ready.
    keep_history(write_session_record);

    editor.english = 1;
    draw_main_screen();
    editor.part_caption = cp437("   Part");
    editor.file_path = std::filesystem::absolute(argv[1]).string();
    editor.file_name = std::filesystem::path(argv[1]).filename().string();
    if (!run_loading_flow()) {
        std::fprintf(stderr, "readme_screenshots: %s does not load (message %d)\n", argv[1], editor.message_code);
        return 1;
    }
    draw_rate_readout();
    draw_name_field();
    show_whole_sample();

    std::vector<PointerPoll> marks;
    click(marks, 170, 120);
    click(marks, 420, 120, right_button);
    run_script(main_loop, marks, "main_screen.png");

    run_script(run_setup_dialog, {{left_button, 440, 114}, {0, 440, 114}}, "setup_dialog.png");

    std::vector<PointerPoll> echo;
    click_box(echo, control_box(Control::echo));
    run_script(main_loop, echo, "echo_on_part.png");

    delete_scratch_files();
    return 0;
}
