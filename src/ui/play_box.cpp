#include "ui/play_box.h"

#include <cstdio>
#include <memory>
#include <string>

#include "core/editor_state.h"
#include "platform/clock.h"
#include "platform/cp437.h"
#include "platform/graphics.h"
#include "platform/pointer.h"
#include "platform/quit.h"
#include "sound/scratch_store.h"
#include "sound/sound_driver.h"
#include "ui/file_names.h"
#include "ui/play_box_testing.h"
#include "ui/two_languages.h"
#include "ui/widgets.h"

uint32_t record_seconds_left = 0;

namespace {

constexpr int strip_top = 271;
constexpr int bar_bottom = 278;
constexpr int strip_bottom = 281;
constexpr int bar_start_x = 319;
constexpr int last_bar_colour = 15;

// The poll waits up to 10 ms when nothing happens; a pass of at least that
// long keeps the bar at one speed when the mouse moves or a button is held.
// The rest of a pass is waited through the clock's delay, which in a browser
// tab hands the tab back, so that it goes on playing and answering.
constexpr uint64_t pass_period_ms = 10;
bool pacing = true;

// A name of up to 12 characters (8.3) fits the box; a longer one is clipped
// to that, so that nothing is drawn outside the part of the screen the box
// restores.
constexpr std::size_t play_box_name_chars = 12;

struct SoundingBar {
    int colour = 1;
    bool growing = true;
    int x = bar_start_x;  // half-width position
};

// One pass's step of the bar; false once the driver has finished.
bool step_bar(SoundingBar& bar) {
    if (bar.growing) {
        set_fill(bar.colour);
        fill_bar(bar.x, strip_top, screen_width - 1 - bar.x, bar_bottom);
        if (driver_status() == 0) return false;
        --bar.x;
        if (bar.x >= 1) return true;
        bar.growing = false;
        bar.colour = bar.colour % last_bar_colour + 1;
    }
    set_fill(0);
    fill_bar(0, strip_top, bar.x, bar_bottom);
    fill_bar(screen_width - 1 - bar.x, strip_top, screen_width - 1, bar_bottom);
    if (driver_status() == 0) return false;
    ++bar.x;
    if (bar.x > bar_start_x) bar.growing = true;
    return true;
}

// Half of what is free beyond 1000 bytes, in seconds at the rate recorded
// (at most 13200 Hz).
uint32_t record_time_limit() {
    const uint32_t free_bytes = free_disk_space();
    const uint32_t usable = free_bytes > 1000 ? free_bytes - 1000 : 0;
    const uint32_t rate_hz = editor.sample_rate > 13200 ? 13200 : static_cast<uint32_t>(editor.sample_rate);
    return usable / 2 / rate_hz;
}

}  // namespace

void play_with_box(const std::string& shown_name) {
    hide_pointer();
    const SavedRect saved = save_rect(240, 112, 400, 142);
    set_line_style(LineStyle::solid);
    set_colour(0);
    set_fill(7);
    outlined_bar(240, 112, 400, 142);
    set_colour(8);
    draw_line(242, 141, 399, 141);
    draw_line(399, 114, 399, 141);
    draw_chosen_text({"Play Data from", "Spiele Daten von", 263, 255}, 116, 8, 15);
    draw_shadow_text(250, 130, cp437("File:"), 8, 15);
    draw_shadow_text(295, 130, clipped_name(shown_name, play_box_name_chars), 8, 15);
    set_colour(15);
    draw_line(241, 113, 399, 113);
    draw_line(242, 114, 398, 114);
    draw_line(241, 113, 241, 141);
    draw_line(242, 114, 242, 140);
    play_file(play_file_name);
    restore_rect(240, 112, saved);
    show_pointer();
}

void play_file(const char* name) {
    // Closed however the wait ends, also when a quit unwinds through it.
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(open_scratch_file(name, "rb"), std::fclose);
    if (file == nullptr) return;
    if (driver_output(file.get()) == 0) wait_while_sounding();
}

void wait_while_sounding() {
    set_fill(0);
    fill_bar(0, strip_top, screen_width - 1, strip_bottom);
    if (editor.recording_active == 1) record_seconds_left = record_time_limit();
    SoundingBar bar;
    int last_seconds = 0;
    while (driver_status() != 0) {
        const uint64_t pass_start_ms = clock_ms();
        const PointerPoll poll = poll_pointer_within(pass_period_ms);
        const bool right_alone = (poll.buttons & (left_button | right_button)) == right_button;
        // Ctrl+Q ends the editor as closing the window does: the sound is
        // stopped first, and a close held for a question stops it too.
        if (poll.key == Key::ctrl_q) request_window_close();
        if (right_alone || poll.key == Key::escape || window_close_held() ||
            (editor.recording_active == 1 && record_seconds_left == 0)) {
            driver_stop();
        }
        if (editor.recording_active == 1) {
            const int seconds = clock_seconds();
            if (seconds != last_seconds) {
                last_seconds = seconds;
                --record_seconds_left;
            }
        }
        if (!step_bar(bar)) break;
        const uint64_t spent_ms = clock_ms() - pass_start_ms;
        if (pacing && spent_ms < pass_period_ms) delay_ms(static_cast<uint32_t>(pass_period_ms - spent_ms));
    }
    set_fill(0);
    fill_bar(0, strip_top, screen_width - 1, bar_bottom);
}

void set_pass_pacing_for_tests(bool paced) { pacing = paced; }
