/*
 * Runs the dialog in which the user picks a file to load, from drawing the panel to putting back
 * what lay under it. choose_file sets up a Selector, lists the opening directory and hands over to
 * run_selector, which polls the pointer and passes each left click to handle_click. The Next that
 * comes back decides whether the loop goes on, lists a directory anew or ends. The chosen name and
 * path go out through the shared editor state, which also brings in disk errors. Browsing changes
 * the process's current directory, so choose_file puts it back at the end.
 */
#include "ui/file_selector.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "core/editor_state.h"
#include "core/screen_rect.h"
#include "platform/clock.h"
#include "platform/cp437.h"
#include "platform/disk.h"
#include "platform/drives.h"
#include "platform/graphics.h"
#include "platform/pointer.h"
#include "platform/quit.h"
#include "platform/window.h"
#include "sound/converting.h"
#include "sound/name_endings.h"
#include "ui/file_names.h"
#include "ui/two_languages.h"
#include "ui/widgets.h"

namespace {

// Both limits cut the lists after sorting, so the names that come first in order are the ones
// kept.
constexpr std::size_t files_limit = 204;
constexpr std::size_t directories_limit = 63;
constexpr int rows_per_page = 20;
// run_selector waits this long after a press, and handle_click then looks for a second one.
constexpr uint32_t double_click_window_ms = 180;
constexpr uint32_t missing_disk_report_ms = 3000;
constexpr uint32_t answer_step_ms = 10;
// Both languages' report, right-aligned on x = 340 (315) and 425 at y = 151,
// with the shadow one pixel right and down.
constexpr ScreenRect missing_disk_area{211, 151, 426, 159};
// Device word of a disk error: the drive number, high bit clear.

// Names are clipped to these many glyphs: a directory name right-aligned on
// x = 290 stays right of the drive buttons, a file name right-aligned on
// x = 440 stays between the two selection markers.
constexpr std::size_t directory_name_glyphs = 11;
constexpr std::size_t file_name_glyphs = 12;

// Under the buttons, the directory's path and the chosen file's whole name
// each have a line across the panel, in this many glyphs from x = 180.
constexpr std::size_t line_glyphs = 35;
constexpr int lines_x = 180;
constexpr ScreenRect path_line{178, 284, 462, 293};
constexpr ScreenRect chosen_name_line{178, 294, 462, 304};

// choose_file saves and restores just this rectangle, so everything the selector draws must lie
// inside it.
constexpr ScreenRect panel{175, 1, 465, 308};
constexpr ScreenRect directory_area{197, 26, 314, 239};
constexpr ScreenRect file_area{325, 26, 462, 239};
constexpr ScreenRect directory_page_up{180, 247, 245, 262};
constexpr ScreenRect directory_page_down{245, 247, 310, 262};
constexpr ScreenRect file_page_up{330, 247, 395, 262};
constexpr ScreenRect file_page_down{395, 247, 460, 262};
constexpr ScreenRect cancel_button{330, 262, 395, 277};
constexpr ScreenRect load_button{395, 262, 460, 277};
constexpr int directory_names_right_x = 290;
constexpr int file_names_right_x = 440;

// Drive 0 has y 22 to 37 and drive 1 has 37 to 52; handle_click leaves out the edges, so the
// shared line belongs to neither.
ScreenRect drive_button(int drive) { return {180, 22 + 15 * drive, 195, 37 + 15 * drive}; }

// Rows count from 1: row 1 is drawn at y = 31 and picked from y = 29 to 37, and y = 38, between it
// and row 2, picks none.
int row_top(int row) { return 21 + 10 * row; }
// The band of row r in which a click picks it, exclusive on both sides.
bool in_row_band(int y, int row) { return 18 + 10 * row < y && y < 28 + 10 * row; }

// The shown lists run parallel to the full ones: an index found on screen from the clipped name
// also picks the whole name. Pages count from 0.
struct Selector {
    std::vector<std::string> roots;
    // The drive the selector falls back to when another one fails.
    int opening_drive = 0;
    std::string opening_directory;
    int current_drive = 0;
    std::vector<std::string> files;
    std::vector<std::string> directories;
    std::vector<std::string> shown_files;
    std::vector<std::string> shown_directories;
    int file_page = 0;
    int directory_page = 0;
    // The marked row on the file page, from 1 to rows_per_page; it stays 1 while the list is
    // empty.
    int sel = 1;
};

// What a click leads to: poll waits for the next one, list reads the current drive's directory
// again, and the other two end the selector.
enum class Next { poll, list, chosen, cancelled };

// The size test comes first, as it guards the index into roots. Drive 0 has a button even with an
// empty root.
bool drive_shown(const Selector& s, int drive) {
    if (drive >= static_cast<int>(s.roots.size()) || drive >= max_drives) return false;
    return drive == 0 || !s.roots[drive].empty();
}

std::string current_drive_directory(const Selector& s) {
    return drive_directory(s.roots[s.current_drive]);
}

bool offered(const std::string& name) {
    if (editor.load_format == 1) return has_ending(name, ".sam");
    return has_ending(name, ".voc") || has_decodable_ending(name);
}

// The two numbers are the x of the English and of the German text.
constexpr TwoLanguageText disk_title{"DISK / PATH", "DISK / ORDNER", 200, 192};
constexpr TwoLanguageText load_title{"LOAD", "LADEN", 379, 375};
constexpr TwoLanguageText cancel_caption{"CANCEL", "ABBRUCH", 338, 334};
constexpr TwoLanguageText load_caption{"LOAD", "LADEN", 411, 407};
constexpr TwoLanguageText no_disk_text{"No Disk in", "Keine Disk in", 340, 315};
constexpr TwoLanguageText drive_format{"Drive %c !", "Laufwerk %c !"};

void draw_frame() {
    draw_raised_box(panel);
    draw_chosen_text(disk_title, 7, 15, 0);
    draw_chosen_text(load_title, 7, 15, 0);
    set_colour(8);
    draw_line(178, 17, 462, 17);
    draw_line(178, 241, 462, 241);
    draw_line(178, 281, 462, 281);
    draw_line(320, 4, 320, 278);
    set_colour(15);
    draw_line(179, 18, 463, 18);
    draw_line(179, 242, 463, 242);
    draw_line(179, 282, 463, 282);
    draw_line(321, 5, 321, 279);

    const std::string up = cp437("↑");
    const std::string down = cp437("↓");
    draw_raised_box(directory_page_up);
    draw_shadow_text(208, 251, up, 8, 15);
    draw_raised_box(directory_page_down);
    draw_shadow_text(273, 251, down, 8, 15);
    draw_raised_box(file_page_up);
    draw_shadow_text(358, 251, up, 8, 15);
    draw_raised_box(file_page_down);
    draw_shadow_text(423, 251, down, 8, 15);
    draw_raised_box(cancel_button);
    draw_raised_box(load_button);
    draw_chosen_text(cancel_caption, 266, 8, 15);
    draw_chosen_text(load_caption, 266, 8, 15);
}

// The place and letter follow from the drive's number, so a drive that is not shown leaves a gap
// and the others keep their letters.
void draw_drive_buttons(const Selector& s) {
    for (int drive = 0; drive < max_drives; ++drive) {
        if (!drive_shown(s, drive)) continue;
        const ScreenRect box = drive_button(drive);
        draw_raised_box(box);
        const char letter = static_cast<char>('A' + drive);
        draw_shadow_text(letter == 'I' ? 185 : 184, box.y1 + 4, std::string(1, letter), 8, 15);
    }
}

void clear(const ScreenRect& area) {
    set_fill(7);
    fill_bar(area.x1, area.y1, area.x2, area.y2);
}

// The frame shares its lines with the neighbouring rows: row 1 lies between y = 30 and 40, row 2
// between 40 and 50.
void draw_selection(int sel) {
    set_colour(4);
    draw_text(342, 22 + 10 * sel, cp437("→"));
    draw_text(452, 22 + 10 * sel, cp437("←"));
    const int top = 20 + 10 * sel;
    const int bottom = 30 + 10 * sel;
    draw_line(329, top, 455, top);
    draw_line(329, bottom, 455, bottom);
    draw_line(329, top, 329, bottom);
    draw_line(455, top, 455, bottom);
}

// Moves the mark without knowing where it was and without redrawing the names. The two filled
// strips wipe the arrows and the frame's sides, and the 21 lines from y = 30 to 230 wipe its top
// and bottom wherever they lay.
void redraw_selection(int sel) {
    hide_pointer();
    set_fill(7);
    fill_bar(442, 26, 462, 239);
    fill_bar(325, 26, 343, 239);
    set_colour(7);
    for (int i = 0; i <= rows_per_page; ++i) draw_line(329, 30 + 10 * i, 455, 30 + 10 * i);
    draw_selection(sel);
    show_pointer();
}

// Relies on the text being justified right, which list_directory sets and draw_line_text sets
// again. Page 1 starts at index 20.
void draw_page(const std::vector<std::string>& shown_names, int page, int right_x) {
    for (int row = 1; row <= rows_per_page; ++row) {
        const std::size_t index = static_cast<std::size_t>(page * rows_per_page + row - 1);
        if (index >= shown_names.size()) break;
        draw_shadow_text(right_x, row_top(row), shown_names[index], 8, 15);
    }
}

void draw_directory_page(const Selector& s) {
    draw_page(s.shown_directories, s.directory_page, directory_names_right_x);
}

void draw_file_page(const Selector& s) { draw_page(s.shown_files, s.file_page, file_names_right_x); }

// With no files this gives 0, which is past the end: draw_chosen_name checks for that, and choose
// leaves the check to its callers.
std::size_t selected_index(const Selector& s) {
    return static_cast<std::size_t>(s.file_page * rows_per_page + s.sel - 1);
}

// The lists' names stand right-aligned; these lines read from the left.
void draw_line_text(const ScreenRect& line, const std::string& cp437_text, int c1, int c2) {
    hide_pointer();
    clear(line);
    set_text_justify(Justify::left);
    draw_shadow_text(lines_x, line.y1 + 1, cp437_text, c1, c2);
    // Put back because the pages drawn after this count on right-aligned text.
    set_text_justify(Justify::right);
    show_pointer();
}

void draw_path(const Selector& s) {
    draw_line_text(path_line, clipped_path(current_drive_directory(s), line_glyphs), 8, 15);
}

// An empty list still clears the line, so no name of the former directory stays there.
void draw_chosen_name(const Selector& s) {
    const std::size_t index = selected_index(s);
    const std::string name = index < s.files.size() ? s.files[index] : std::string();
    draw_line_text(chosen_name_line, clipped_from_left(name, line_glyphs), 15, 4);
}

// A drive whose directory cannot be read fails like a drive without a disk.
void read_lists(Selector& s) {
    DirectoryEntries entries;
    if (!read_directory(current_drive_directory(s), entries)) {
        report_critical_error(drive_not_ready, static_cast<unsigned>(s.current_drive));
    }
    s.files.clear();
    for (const std::string& name : entries.files) {
        if (offered(name)) s.files.push_back(name);
    }
    s.directories = std::move(entries.directories);
    // The order is by byte value, so capitals come before small letters. handle_click counts on
    // "." coming first and ".." next.
    std::sort(s.files.begin(), s.files.end());
    std::sort(s.directories.begin(), s.directories.end());
    if (s.files.size() > files_limit) s.files.resize(files_limit);
    if (s.directories.size() > directories_limit) s.directories.resize(directories_limit);
    // Clipped only after the cut, so that names are told apart from those really listed and the
    // indexes of both lists agree.
    s.shown_files = clipped_names(s.files, file_name_glyphs);
    s.shown_directories = clipped_names(s.directories, directory_name_glyphs);
}

void list_directory(Selector& s) {
    hide_pointer();
    clear(file_area);
    clear(directory_area);
    read_lists(s);
    // The old page and row may lie past the end of the new lists.
    s.file_page = 0;
    s.directory_page = 0;
    s.sel = 1;
    set_text_justify(Justify::right);
    draw_selection(s.sel);
    draw_directory_page(s);
    draw_file_page(s);
    draw_path(s);
    draw_chosen_name(s);
    show_pointer();
}

void select_drive(Selector& s, int drive) {
    s.current_drive = drive;
    change_directory(current_drive_directory(s));
}

// The current drive's button stays pressed in, so it changes only when the drive does; a click on
// the same drive just lists it again.
void switch_drive(Selector& s, int drive) {
    if (drive != s.current_drive) {
        press_button(drive_button(drive));
        release_button(drive_button(s.current_drive));
    }
    select_drive(s, drive);
}

// Remembers the directory the system reports after the change and not target, which would grow by
// "/.." with each step up. When the change fails, the remembered directory stays and is listed
// again.
void enter_directory(Selector& s, const std::string& name) {
    const std::string from = current_drive_directory(s);
    const std::string target = path_in_directory(from, name);
    if (change_directory(target)) remember_drive_directory(s.roots[s.current_drive], current_directory());
}

// The report is seen in the window for its three seconds, which go on
// answering: closing the window ends the program meanwhile.
void wait_answering(uint32_t milliseconds) {
    // Shown before the wait starts, or the report would not be seen for its full time.
    present_frame_now();
    const uint64_t until = clock_ms() + milliseconds;
    while (clock_ms() < until) {
        keep_window_answering();
        delay_ms(answer_step_ms);
    }
}

// Shows the report over the lists for a while, then goes back to the opening drive and lists it.
void report_missing_disk(Selector& s) {
    hide_pointer();
    // The English text crosses the divider: what it covers comes back.
    const SavedRect under = save_rect(missing_disk_area.x1, missing_disk_area.y1, missing_disk_area.x2,
                                      missing_disk_area.y2);
    set_text_justify(Justify::right);
    char drive_text[32] = {};
    // Error drives count from 1: 1 gives A and 2 gives B.
    const char letter = static_cast<char>('A' + editor.disk_error_drive - 1);
    draw_chosen_text(no_disk_text, 151, 15, 4);
    std::snprintf(drive_text, sizeof drive_text, chosen_text(drive_format).data(), letter);
    draw_shadow_text(425, 151, drive_text, 15, 4);
    show_pointer();
    wait_answering(missing_disk_report_ms);
    hide_pointer();
    restore_rect(missing_disk_area.x1, missing_disk_area.y1, under);
    show_pointer();
    // The drive is changed first, as the listing reads the current one and would meet the failed
    // drive again. The error is cleared before the listing so that a new one met there is not
    // wiped out.
    switch_drive(s, s.opening_drive);
    editor.disk_error_drive = 0;
    list_directory(s);
}

// Does not check the range: the caller makes sure that the page exists. The button stays down
// while the page is drawn.
void turn_directory_page(Selector& s, const ScreenRect& button, int step) {
    press_button(button);
    s.directory_page += step;
    clear(directory_area);
    draw_directory_page(s);
    release_button(button);
}

void turn_file_page(Selector& s, const ScreenRect& button, int step) {
    press_button(button);
    s.file_page += step;
    // The new page may hold fewer names than the old row's number, but it has at least one.
    s.sel = 1;
    clear(file_area);
    draw_selection(s.sel);
    draw_file_page(s);
    draw_chosen_name(s);
    release_button(button);
}

// Needs a non-empty list. It takes the whole name, not the clipped one on screen, and leaves the
// button down, as the panel goes next.
Next choose(Selector& s) {
    press_button(load_button);
    editor.file_name = s.files[selected_index(s)];
    return Next::chosen;
}

// 0 stands for no row: above the first, below the last or on a line between two.
int row_at(int y) {
    for (int row = 1; row <= rows_per_page; ++row) {
        if (in_row_band(y, row)) return row;
    }
    return 0;
}

// Tests the regions one after the other and acts on the first that holds the point; a click
// outside them all, or on an empty row, changes nothing.
Next handle_click(Selector& s, int x, int y) {
    for (int drive = 0; drive < max_drives; ++drive) {
        const ScreenRect box = drive_button(drive);
        if (drive_shown(s, drive) && box.x1 < x && x < box.x2 && box.y1 < y && y < box.y2) {
            switch_drive(s, drive);
            return Next::list;
        }
    }
    const int row = row_at(y);
    const int directory_count = static_cast<int>(s.directories.size());
    const int file_count = static_cast<int>(s.files.size());
    if (195 < x && x < 314 && row > 0) {
        const int index = s.directory_page * rows_per_page + row - 1;
        if (index >= directory_count) return Next::poll;
        // "." on the first row leads up, as ".." beside it does.
        const int target = (s.directory_page == 0 && row == 1 && s.directories[0] == "." && directory_count > 1)
                               ? 1
                               : index;
        enter_directory(s, s.directories[static_cast<std::size_t>(target)]);
        return Next::list;
    }
    const bool page_row = 247 <= y && y < 262;
    if (page_row && 245 < x && x < 310) {
        // With 40 directories, page 0 may turn since 20 < 40, but page 1 may not since 40 < 40
        // fails, so no empty page comes up.
        if (directory_count > rows_per_page && (s.directory_page + 1) * rows_per_page < directory_count) {
            turn_directory_page(s, directory_page_down, 1);
        }
        return Next::poll;
    }
    if (page_row && 180 < x && x < 245) {
        if (s.directory_page > 0) turn_directory_page(s, directory_page_up, -1);
        return Next::poll;
    }
    if (330 < x && x < 460 && row > 0) {
        // With 24 files, row 5 of page 1 would be the 25th and is not taken, so sel stays on a row
        // with a name.
        if (s.file_page * rows_per_page + row > file_count) return Next::poll;
        s.sel = row;
        // run_selector took the earlier presses before its wait, so one counted here is the second
        // of a double click. It must fall in the same row, or the click only selects.
        const LeftPresses presses = left_presses();
        const bool double_click =
            presses.count > 0 && 330 < presses.x && presses.x < 460 && in_row_band(presses.y, row);
        redraw_selection(s.sel);
        draw_chosen_name(s);
        return double_click ? choose(s) : Next::poll;
    }
    if (page_row && 330 <= x && x < 395) {
        if (s.file_page > 0) turn_file_page(s, file_page_up, -1);
        return Next::poll;
    }
    if (page_row && 395 <= x && x < 460) {
        if ((s.file_page + 1) * rows_per_page < file_count) {
            turn_file_page(s, file_page_down, 1);
        }
        return Next::poll;
    }
    const bool button_row = 262 <= y && y < 277;
    // The count guards choose, which would otherwise index an empty list.
    if (button_row && 395 <= x && x < 460) return file_count > 0 ? choose(s) : Next::poll;
    if (button_row && 330 <= x && x < 395) {
        press_button(cancel_button);
        return Next::cancelled;
    }
    return Next::poll;
}

// A window close held for a question ends the selector as Cancel does.
int run_selector(Selector& s) {
    for (;;) {
        // A drive that failed is reported without waiting for input.
        PointerPoll poll = editor.disk_error_drive == 0 ? poll_pointer() : poll_pointer_within(0);
        if (window_close_held()) return 0;
        // Past this line there is a press to handle, a disk error to report, or both.
        if (poll.buttons == 0 && editor.disk_error_drive == 0) continue;
        // Discards the presses counted so far, the first one among them, so that only those during
        // the wait below count towards a double click.
        left_presses();
        delay_ms(double_click_window_ms);
        if (editor.disk_error_drive == 1 || editor.disk_error_drive == 2) report_missing_disk(s);
        // A press of another button, or of two at once, is waited out without effect.
        const Next next = poll.buttons == left_button ? handle_click(s, poll.x, poll.y) : Next::poll;
        while (poll.buttons != 0) poll = poll_pointer();
        // The button has been let go by now, so holding it down acts once and does not repeat.
        if (next == Next::chosen) return 1;
        if (next == Next::cancelled) return 0;
        if (next == Next::list) list_directory(s);
    }
}

// Kept from one opening of the selector to the next until open_selector_in sets another; empty
// means the process's current directory.
std::string selector_directory;

// The directory asked for with open_selector_in while it is still there,
// else the current one.
std::string directory_to_open(const std::string& process_directory) {
    if (selector_directory.empty()) return process_directory;
    const std::string directory = resolved_directory(selector_directory);
    return directory.empty() ? process_directory : directory;
}

}  // namespace

void open_selector_in(const std::string& directory) { selector_directory = directory; }

// Gives 1 for a chosen file and 0 for a cancel or a held window close. file_path is set in either
// case, so the answer alone tells whether it is a choice.
int choose_file() {
    const SavedRect saved = save_rect(panel.x1, panel.y1, panel.x2, panel.y2);
    hide_pointer();
    // A 1 becomes 2 while the selector is open and turns back at the end; other modes are not
    // touched here.
    if (editor.plain_colours == 1) editor.plain_colours = 2;
    set_line_style(LineStyle::solid);
    set_text_justify(Justify::left);
    set_text_size(1);
    draw_frame();

    Selector s;
    s.roots = drive_roots();
    const std::string process_directory = current_directory();
    s.opening_directory = directory_to_open(process_directory);
    s.opening_drive = drive_of_directory(s.roots, s.opening_directory);
    s.current_drive = s.opening_drive;
    // Must come before the first listing, which finds its directory through what is remembered for
    // the drive.
    remember_drive_directory(s.roots[s.opening_drive], s.opening_directory);

    draw_drive_buttons(s);
    show_pointer();
    // Sets the state switch_drive starts from: the current drive's button is down.
    press_button(drive_button(s.current_drive));
    list_directory(s);
    const int result = run_selector(s);

    hide_pointer();
    restore_rect(panel.x1, panel.y1, saved);
    set_text_justify(Justify::left);
    show_pointer();
    // Read before the opening directory is remembered again below, which would replace the
    // directory the user browsed to on that drive.
    const std::string directory = current_drive_directory(s);
    editor.file_path = path_in_directory(directory, editor.file_name);
    change_directory(process_directory);
    // The opening drive gets back the directory it started with.
    remember_drive_directory(s.roots[s.opening_drive], s.opening_directory);
    if (editor.plain_colours == 2) editor.plain_colours = 1;
    return result;
}
