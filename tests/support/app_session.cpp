/*
 * Builds pointer scripts from screen positions and plays them through either the whole program or
 * only its main loop. A poll list is handed to the scripted pointer before the code under test
 * starts, and an exception can bring control back: ProcessEnded out of run_program, PollsRanOut
 * out of main_loop. Loop state and the quit request outlive a run, so run_editor resets both,
 * while run_main_loop clears only the request and leaves loop state to enter_main_screen. The last
 * functions look at what a run leaves behind, in pixels and in the current directory.
 */
#include "support/app_session.h"
#include "platform/process_testing.h"
#include "platform/pointer_testing.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "app/control_table.h"
#include "core/editor_state.h"
#include "app/loop_state.h"
#include "app/main_loop.h"
#include "app/startup.h"
#include "platform/cp437.h"
#include "platform/graphics.h"
#include "platform/process.h"
#include "platform/quit.h"
#include "ui/main_screen.h"
#include "ui/wave_view.h"
#include "support/dialog_clicks.h"
#include "support/work_area.h"

namespace {

struct PollsRanOut {};

// As a quit handler this must not return, so it leaves main_loop by throwing; run_main_loop turns
// that into false.
[[noreturn]] void polls_ran_out() { throw PollsRanOut{}; }

// SDL's disk audio driver announces itself on standard error; those lines
// are not the program's.
std::string without_sdl_log(const std::string& text) {
    std::string kept;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        // The end includes the newline, so kept lines stay whole; a last line without one runs to
        // the end of the text.
        end = end == std::string::npos ? text.size() : end + 1;
        const std::string line = text.substr(start, end - start);
        if (line.rfind("CRITICAL: ", 0) != 0) kept += line;
        start = end;
    }
    return kept;
}

}  // namespace

std::vector<PointerPoll> start_dialog_polls(bool english) {
    if (english) return script({click(360, 290), click(210, 360)});
    return click(210, 360);
}

std::vector<PointerPoll> choose_first_file_polls() { return script({click(400, 33), click(420, 270)}); }

std::vector<PointerPoll> cancel_selector_polls() { return click(360, 270); }

std::vector<PointerPoll> message_box_polls() { return click(320, 134); }

std::vector<PointerPoll> hold(int x, int y, int count, int buttons) {
    // A count of 3 gives four polls, the last with the buttons up.
    std::vector<PointerPoll> polls(static_cast<std::size_t>(count), PointerPoll{buttons, x, y});
    polls.push_back(PointerPoll{0, x, y});
    return polls;
}

std::vector<PointerPoll> click_box(const ScreenRect& box, int buttons) {
    // The lower edge is cut to 479, the last screen row, so a box that runs off the screen is
    // clicked in its visible part: y1 460 and y2 500 give 469.
    return click((box.x1 + box.x2) / 2, (box.y1 + std::min(box.y2, 479)) / 2, buttons);
}

std::vector<PointerPoll> exit_polls() { return click_box(control_box(Control::exit)); }

RunResult run_editor(const std::vector<std::string>& arguments, const std::vector<PointerPoll>& polls) {
    std::vector<std::string> texts = {"tonspindel"};
    texts.insert(texts.end(), arguments.begin(), arguments.end());
    // texts must be complete before this: argv points into its strings, and a later insertion
    // could move them.
    std::vector<char*> argv;
    for (std::string& text : texts) argv.push_back(text.data());
    // Ends argv as main's is ended; the count passed below leaves it out.
    argv.push_back(nullptr);

    // exit_code stays -1 when run_program returns without ProcessEnded.
    RunResult result;
    // A terminal would make the key wait after a fatal message block.
    if (std::freopen("/dev/null", "r", stdin) == nullptr) ADD_FAILURE() << "stdin";
    clear_quit_request();
    // Each run begins as a new process would, an EXIT of the run before forgotten.
    loop_state = LoopState{};
    use_scripted_pointer(polls);
    ::testing::internal::CaptureStderr();
    try {
        run_program(static_cast<int>(texts.size()), argv.data());
    } catch (const ProcessEnded& ended) {
        result.exit_code = ended.code;
    }
    result.console = without_sdl_log(::testing::internal::GetCapturedStderr());
    result.polls_left = scripted_polls_left();
    return result;
}

void enter_main_screen(const std::vector<uint8_t>& samples, uint8_t time_constant) {
    editor.english = 1;
    loop_state = LoopState{};
    graphics_mode();
    draw_main_screen();
    editor.part_caption = cp437("   Part");
    make_work_area(samples, time_constant);
    editor.file_name = "SOUND.VOC";
    editor.work_area_changed = false;
    show_whole_sample();
}

bool run_main_loop(const std::vector<PointerPoll>& polls, bool window_closed) {
    clear_quit_request();
    // This comes after the clear, which would otherwise wipe out the close asked for here.
    if (window_closed) request_window_close();
    set_quit_handler(polls_ran_out);
    use_scripted_pointer(polls);
    bool exited = true;
    try {
        main_loop();
    } catch (const PollsRanOut&) {
        exited = false;
    }
    clear_quit_request();
    return exited;
}

bool looks_pressed(const ScreenRect& box) { return read_pixel(box.x1 + 1, box.y1 + 1) == 8; }

std::vector<std::string> numbered_files_left() {
    std::vector<std::string> left;
    for (int number = 0; number <= 999; ++number) {
        char name[16] = {};
        std::snprintf(name, sizeof name, "%03d.tmp", number);
        if (std::filesystem::exists(name)) left.push_back(name);
    }
    return left;
}

std::vector<std::string> scratch_files_left() {
    std::vector<std::string> left = numbered_files_left();
    for (const char* name : {"daten.tmp", "kopf.tmp", "14041212.tmp", "netad.tmp", "2616.tmp", "kelpa.tmp",
                             "2616.voc", "fpok.tmp", "sichern.tmp", "probe.tmp", "sperre.tmp"}) {
        if (std::filesystem::exists(name)) left.push_back(name);
    }
    return left;
}
