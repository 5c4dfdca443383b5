#pragma once
// Driving the editor inside a test: whole runs of run_program with a
// scripted pointer, and the main screen with a work area for loop passes.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/pointer.h"
#include "ui/main_screen_layout.h"

// The start dialog: English or German, then the address 220.
std::vector<PointerPoll> start_dialog_polls(bool english = true);
// The file selector: row 1 of the file list, then Load.
std::vector<PointerPoll> choose_first_file_polls();
// The file selector's Cancel.
std::vector<PointerPoll> cancel_selector_polls();
// The message box's button.
std::vector<PointerPoll> message_box_polls();
// count polls with the buttons down at (x, y), then one with them up.
std::vector<PointerPoll> hold(int x, int y, int count, int buttons = left_button);
// A click in the middle of a box.
std::vector<PointerPoll> click_box(const ScreenRect& box, int buttons = left_button);
// The EXIT button.
std::vector<PointerPoll> exit_polls();

struct RunResult {
    int exit_code = -1;
    std::string console;  // what went to standard error, UTF-8
    int polls_left = 0;
};
// run_program with these arguments and polls, to its end.
RunResult run_editor(const std::vector<std::string>& arguments, const std::vector<PointerPoll>& polls);

// The main screen in English with a work area of these samples shown whole,
// as start-up leaves it before the main loop (nothing unsaved), and the loop
// state as at start.
void enter_main_screen(const std::vector<uint8_t>& samples, uint8_t time_constant = 165);
// main_loop on these polls. True when the loop ended (EXIT, or a closed
// window it asked about); false when the quit handler ran instead: the polls
// ran out, or a close was not held. With window_closed the window has been
// closed before the first poll.
bool run_main_loop(const std::vector<PointerPoll>& polls, bool window_closed = false);

// A box drawn pressed: its upper-left bevel is dark.
bool looks_pressed(const ScreenRect& box);

// The numbered files "000.tmp" to "999.tmp" in the current directory.
std::vector<std::string> numbered_files_left();
// Any of the scratch files: the work area, the play file, the passes, the
// recording, the journal of a save, the probe and the lock.
std::vector<std::string> scratch_files_left();
