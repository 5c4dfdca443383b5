/*
 * Drives choose_file with scripted pointer polls or real SDL mouse events and checks the editor
 * state, the current directory and the pixels it leaves. The fixture works in a scratch directory
 * that is also the only drive root until a test sets others. run plays a script to the dialog's
 * return, while run_until_script_ends stops with the dialog still drawn so that its screen can be
 * examined. A dialog left that way has not cleaned up after itself, which is why graphics_mode is
 * called again before a later one opens.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include <SDL.h>

#include "core/editor_state.h"
#include "platform/clock.h"
#include "platform/clock_testing.h"
#include "platform/cp437.h"
#include "platform/drives.h"
#include "platform/drives_testing.h"
#include "platform/graphics.h"
#include "platform/pointer.h"
#include "platform/pointer_testing.h"
#include "platform/process.h"
#include "platform/process_testing.h"
#include "platform/quit.h"
#include "platform/window.h"
#include "support/dialog_clicks.h"
#include "support/scratch_dir.h"
#include "support/screen_compare.h"
#include "support/waiting.h"
#include "support/window_user.h"
#include "ui/file_selector.h"
#include "ui/widgets.h"

namespace fs = std::filesystem;

namespace {

class FileSelectorTest : public ScratchDirTest {
protected:
    void SetUp() override {
        ScratchDirTest::SetUp();
        // Canonical because the tests compare it with paths built from the current directory; a
        // symbolic link in the scratch path would make equal directories look different.
        home = fs::canonical(dir).string();
        set_drive_roots_for_tests({home});
        graphics_mode();
        // A name no test puts on disk, so a changed file_name shows that a file was chosen.
        editor.file_name = "OLD.VOC";
    }

    void TearDown() override {
        set_drive_roots_for_tests({});
        ScratchDirTest::TearDown();
    }

    // The dialog to its end; every poll of the script must be used.
    int run(const std::vector<PointerPoll>& polls) {
        // A quit requested by an earlier run would otherwise still be pending when this dialog
        // polls.
        clear_quit_request();
        use_scripted_pointer(polls);
        const int result = choose_file();
        EXPECT_EQ(scripted_polls_left(), 0);
        return result;
    }

    // The dialog until the script runs out, left open on screen.
    void run_until_script_ends(const std::vector<PointerPoll>& polls) {
        clear_quit_request();
        use_scripted_pointer(polls);
        // choose_file has no way to return here: running out of polls raises ProcessEnded, which
        // leaves the dialog's last drawing in the framebuffer.
        EXPECT_THROW(choose_file(), ProcessEnded);
    }

    std::string home;  // the scratch directory, canonical
};

void make_files(const std::string& directory, const std::vector<std::string>& names) {
    // Runs for an empty name list too, so make_files(path, {}) just creates the directory.
    fs::create_directories(directory);
    for (const std::string& name : names) write_file_bytes(directory + "/" + name, {1, 2, 3});
}

// "f00.voc", "f01.voc", ...
std::vector<std::string> numbered_files(int count, const std::string& prefix = "f", const std::string& suffix = ".voc") {
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        char name[32] = {};
        // Three digits keep alphabetical and numerical order the same: index 5 gives f005.voc,
        // which sorts before f010.voc.
        std::snprintf(name, sizeof name, "%s%03d%s", prefix.c_str(), i, suffix.c_str());
        names.push_back(name);
    }
    return names;
}

// Rows count from 1 and are 10 pixels apart: row 1 is clicked at y = 33 and row 20, the last of a
// page, at y = 223.
int row_y(int row) { return 23 + 10 * row; }
std::vector<PointerPoll> directory_row(int row) { return click(250, row_y(row)); }
std::vector<PointerPoll> file_row(int row) { return click(400, row_y(row)); }
// Drives count from 0, unlike rows: drive 0 is clicked at y = 29, drive 1 at 44, drive 2 at 59.
std::vector<PointerPoll> drive(int k) { return click(187, 29 + 15 * k); }
const std::vector<PointerPoll> directory_page_up = click(212, 254);
const std::vector<PointerPoll> directory_page_down = click(277, 254);
const std::vector<PointerPoll> file_page_up = click(362, 254);
const std::vector<PointerPoll> file_page_down = click(427, 254);
const std::vector<PointerPoll> cancel = click(362, 270);
const std::vector<PointerPoll> load = click(427, 270);

// True when the area shows nothing but the text drawn at (x, top) as the
// selector draws it.
bool area_shows(int x1, int y1, int x2, int y2, int x, int top, const std::string& utf8_text, Justify justify,
                int c1, int c2) {
    // The pixels are saved first, because the expected text is then painted over the same area
    // with the same drawing routines. The area holds the expected text afterwards, so checking it
    // a second time says nothing about the dialog; the fill colour and justification stay changed
    // as well.
    const std::vector<uint8_t> drawn = screen_area(x1, y1, x2, y2);
    set_fill(7);
    fill_bar(x1, y1, x2, y2);
    set_text_justify(justify);
    draw_shadow_text(x, top, cp437(utf8_text), c1, c2);
    return drawn == screen_area(x1, y1, x2, y2);
}

// A file row between the selection markers, names right-aligned on x = 440.
bool file_row_shows(int row, const std::string& utf8_text) {
    // Two pixels above the click position of row_y. Twelve glyphs of 8 pixels ending at x = 440
    // begin at 344, the left edge of the compared area.
    const int top = 21 + 10 * row;
    return area_shows(344, top, 443, top + 8, 440, top, utf8_text, Justify::right, 8, 15);
}

// The lines under the buttons: the path, then the chosen file's whole name.
bool path_line_shows(const std::string& utf8_text) {
    return area_shows(178, 284, 462, 293, 180, 285, utf8_text, Justify::left, 8, 15);
}
bool chosen_name_line_shows(const std::string& utf8_text) {
    return area_shows(178, 294, 462, 304, 180, 295, utf8_text, Justify::left, 15, 4);
}

std::vector<PointerPoll> repeated(const std::vector<PointerPoll>& polls, int times) {
    std::vector<PointerPoll> all;
    for (int i = 0; i < times; ++i) all.insert(all.end(), polls.begin(), polls.end());
    return all;
}

}  // namespace

TEST_F(FileSelectorTest, LoadChoosesTheSelectedFileWithItsWholePath) {
    // Created out of order, so row 2 is b.voc only when the list is sorted.
    make_files(home, {"b.voc", "a.voc", "c.voc"});
    EXPECT_EQ(run(script({file_row(2), load})), 1);
    EXPECT_EQ(editor.file_name, "b.voc");
    EXPECT_EQ(editor.file_path, home + "/b.voc");
    EXPECT_EQ(fs::current_path().string(), home);
}

TEST_F(FileSelectorTest, WalksIntoASubdirectoryAndBackOutThroughDotAndDotDot) {
    make_files(home, {"top.voc"});
    make_files(home + "/sub", {"inner.voc"});
    // Rows: ".", "..", "sub".
    EXPECT_EQ(run(script({directory_row(3), load})), 1);
    EXPECT_EQ(editor.file_path, home + "/sub/inner.voc");
    EXPECT_EQ(fs::current_path().string(), home);

    // From sub, one level below the drive root, "." and ".." both end at home, so both rows must
    // offer top.voc.
    for (const int row : {1, 2}) {
        SCOPED_TRACE("row " + std::to_string(row));
        EXPECT_EQ(run(script({directory_row(3), directory_row(row), load})), 1);
        EXPECT_EQ(editor.file_path, home + "/top.voc");
    }
}

TEST_F(FileSelectorTest, ReturnsToTheDirectoryItOpenedOn) {
    make_files(home + "/sub/deeper", {"x.voc"});
    fs::current_path(home + "/sub");
    EXPECT_EQ(run(script({directory_row(3), file_row(1), load})), 1);
    EXPECT_EQ(editor.file_path, home + "/sub/deeper/x.voc");
    EXPECT_EQ(fs::current_path().string(), home + "/sub");

    // The second ".." is clicked at home, the drive's root. Where it leads is not checked, only
    // that the opening directory is current again after cancel.
    EXPECT_EQ(run(script({directory_row(2), directory_row(2), cancel})), 0);
    EXPECT_EQ(fs::current_path().string(), home + "/sub");
}

TEST_F(FileSelectorTest, TwentyOneFilesGiveASecondPageWithOneName) {
    make_files(home, numbered_files(21));
    // Selecting row 5 first shows that the page change moves the selection back to row 1.
    run_until_script_ends(script({file_row(5), file_page_down}));
    // Row 1 holds the one name and the selection; rows 2 to 20 are empty.
    EXPECT_GT(count_colour(344, row_y(1) - 2, 441, row_y(1) + 6, 8), 0);
    EXPECT_GT(count_colour(329, 30, 455, 40, 4), 0);
    // The area from x 325 to 462 and y 41 to 239 is 138 by 199 pixels; background colour in every
    // one means neither a name nor a selection marker is left from page one.
    EXPECT_EQ(count_colour(325, 41, 462, 239, 7), 138 * 199);

    EXPECT_EQ(run(script({file_row(5), file_page_down, load})), 1);
    EXPECT_EQ(editor.file_name, "f020.voc");
    // No third page; a row without a name keeps the selection on row 1.
    EXPECT_EQ(run(script({file_page_down, file_page_down, file_row(2), load})), 1);
    EXPECT_EQ(editor.file_name, "f020.voc");
    // The second page up finds no page before the first and changes nothing, so row 20 is index
    // 19, f019.voc.
    EXPECT_EQ(run(script({file_page_down, file_page_up, file_page_up, file_row(20), load})), 1);
    EXPECT_EQ(editor.file_name, "f019.voc");
}

TEST_F(FileSelectorTest, TwentyFilesHaveNoSecondPage) {
    make_files(home, numbered_files(20));
    // Twenty names fill the first page exactly. Moving on to an empty second page would leave
    // nothing to load, so the page down must do nothing.
    EXPECT_EQ(run(script({file_page_down, load})), 1);
    EXPECT_EQ(editor.file_name, "f000.voc");
}

TEST_F(FileSelectorTest, LoadOnPageTwoRowThreeChoosesNameTwentyTwo) {
    make_files(home, numbered_files(45));
    // A page holds 20 names, so page 2, row 3 is index 20 + 2 = 22, counted from f000.voc.
    EXPECT_EQ(run(script({file_page_down, file_row(3), load})), 1);
    EXPECT_EQ(editor.file_name, "f022.voc");
}

// A double click needs a second press while the dialog waits out its window,
// so it comes as real mouse events through SDL on the offscreen window, sent
// from a second thread. The window runs on the test clock: each press comes
// while the dialog waits, or once it polls again, however slow the machine.
TEST_F(FileSelectorTest, ASecondPressOnTheSameRowInsideTheWindowChoosesTheFileAtOnce) {
    struct Case {
        const char* name;
        int second_press_row;  // 0: none
        bool chosen;
    };
    make_files(home, numbered_files(45));
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    use_window(true);
    ASSERT_TRUE(graphics_mode());
    // A second press on another row must not count as a double click, even though it comes at the
    // same moment as the matching one.
    for (const Case& c : {Case{"the same row", 3, true}, Case{"the next row", 4, false}, Case{"no second press", 0, false}}) {
        SCOPED_TRACE(c.name);
        editor.file_name = "OLD.VOC";
        // A dialog ended in the middle leaves the press it had taken but not
        // yet reported.
        ASSERT_NE(pointer_reset(), 0);
        // Switched on for every case, since run_with_user switches the test clock off when it
        // finishes.
        use_test_clock(true);
        bool in_step = true;
        // in_step is written by the user thread and read only after run_with_user has joined it.
        // After one failed wait the && skips the later ones, but the user still goes on to end the
        // dialog.
        const int result = run_with_user(choose_file, [&] {
            push_click(427, 254);  // file page down
            in_step = in_step && wait_until_delays_begun(1);
            advance_test_clock(180);
            // Without this the row click could arrive while the dialog is still busy with the page
            // down, and be taken for part of that click.
            in_step = in_step && wait_until_polling_again();
            push_click(400, row_y(3));
            in_step = in_step && wait_until_delays_begun(2);
            // 40 and 140 add up to the 180 that the page down was given. The second press thus
            // falls inside the window, and the rest then lets the window run out.
            advance_test_clock(40);
            if (c.second_press_row != 0) push_click(400, row_y(c.second_press_row));
            advance_test_clock(140);
            // A double click ends the dialog by itself; without one it would wait for ever.
            if (c.chosen) {
                // The return value can be ignored: if the deadline passes, the dialog is ended,
                // and the result of -1 fails the check below.
                wait_until_dialog_ends();
            } else {
                end_dialog();
            }
        });
        EXPECT_TRUE(in_step);
        EXPECT_EQ(result, c.chosen ? 1 : -1);
        EXPECT_EQ(editor.file_name, c.chosen ? "f022.voc" : "OLD.VOC");
    }
}

TEST_F(FileSelectorTest, CancelKeepsTheNameAndBuildsThePath) {
    make_files(home, {"a.voc"});
    // Selecting a row is not choosing it: cancel returns 0 and leaves file_name alone, yet
    // file_path is built anew from the directory shown and the old name.
    EXPECT_EQ(run(script({file_row(1), cancel})), 0);
    EXPECT_EQ(editor.file_name, "OLD.VOC");
    EXPECT_EQ(editor.file_path, home + "/OLD.VOC");
}

TEST_F(FileSelectorTest, EmptyDirectoryOffersNothingToLoad) {
    const PointerPoll down{left_button, 400, row_y(1)};
    const PointerPoll up{0, 400, row_y(1)};
    // Each click before cancel must do nothing, the double press on the empty row included. If one
    // of them closed the dialog, polls would be left over and run would report it.
    EXPECT_EQ(run(script({load, file_row(1), {down, up, down, up}, load, file_page_down, cancel})), 0);
    EXPECT_EQ(editor.file_name, "OLD.VOC");
}

TEST_F(FileSelectorTest, OffersTheFilesOfTheLoadFormat) {
    struct Case {
        uint8_t load_format;
        std::vector<std::string> offered;
    };
    // Endings match in either case. The names to be refused are a hidden file, a bare "voc"
    // without a dot, and g.voc.txt, whose last ending is not a sound's; the directory dir.voc must
    // not appear among the files.
    make_files(home, {"a.voc", "B.VOC", "c.Voc", ".hidden.voc", "d.wav", "voc", "e.sam", "F.SAM", "g.voc.txt"});
    fs::create_directory(home + "/dir.voc");
    // The order is by byte value, so capitals come before small letters: B.VOC stands ahead of
    // a.voc.
    for (const Case& c : {Case{0, {"B.VOC", "a.voc", "c.Voc", "d.wav"}}, Case{1, {"F.SAM", "e.sam"}}}) {
        for (std::size_t row = 1; row <= c.offered.size() + 1; ++row) {
            SCOPED_TRACE("format " + std::to_string(c.load_format) + " row " + std::to_string(row));
            editor.load_format = c.load_format;
            ASSERT_EQ(run(script({file_row(static_cast<int>(row)), load})), 1);
            // The row past the last name has none: the selection stays on row 1.
            EXPECT_EQ(editor.file_name, c.offered[row <= c.offered.size() ? row - 1 : 0]);
        }
    }
}

TEST_F(FileSelectorTest, OffersEverySoundThatConvertsSortedWithTheVoiceFiles) {
    make_files(home, {"m.MP3", "b.wav", "c.WAVE", "k.aif", "j.AIFF", "i.aifc", "h.Flac", "g.ogg", "f.oga",
                      "e.opus", "a.voc", "l.VOC", "n.mp4", "o.wav.txt", "p.sam", "wav"});
    const std::vector<std::string> offered = {"a.voc", "b.wav", "c.WAVE", "e.opus", "f.oga", "g.ogg", "h.Flac",
                                              "i.aifc", "j.AIFF", "k.aif", "l.VOC", "m.MP3"};
    editor.load_format = 0;
    // The refused names from n.mp4 onwards sort after m.MP3. One let in by mistake would appear on
    // row 13, where the last round expects an empty row and so a.voc from row 1.
    for (std::size_t row = 1; row <= offered.size() + 1; ++row) {
        SCOPED_TRACE("row " + std::to_string(row));
        ASSERT_EQ(run(script({file_row(static_cast<int>(row)), load})), 1);
        EXPECT_EQ(editor.file_name, offered[row <= offered.size() ? row - 1 : 0]);
    }
}

TEST_F(FileSelectorTest, HiddenDirectoriesAreNotListed) {
    make_files(home + "/.cache", {"hidden.voc"});
    make_files(home + "/visible", {"v.voc"});
    // Rows: ".", "..", "visible"; a fourth row holds no name.
    EXPECT_EQ(run(script({directory_row(4), directory_row(3), load})), 1);
    EXPECT_EQ(editor.file_path, home + "/visible/v.voc");
}

TEST_F(FileSelectorTest, ListsStopAtTheirLimits) {
    make_files(home, numbered_files(210));
    // 204 names: page 11 holds four of them.
    EXPECT_EQ(run(script({repeated(file_page_down, 12), file_row(4), load})), 1);
    EXPECT_EQ(editor.file_name, "f203.voc");
    // Row 5 would be f204.voc, the first name past the limit. The row is empty, so the selection
    // stays on the page's first name, index 200.
    EXPECT_EQ(run(script({repeated(file_page_down, 12), file_row(5), load})), 1);
    EXPECT_EQ(editor.file_name, "f200.voc");
}

TEST_F(FileSelectorTest, DirectoryPagesAndTheirLimit) {
    for (const std::string& name : numbered_files(70, "d", "")) fs::create_directories(home + "/" + name);
    // ".", ".." and d000 to d060: 63 names, the fourth page holds three.
    EXPECT_EQ(run(script({repeated(directory_page_down, 5), directory_row(4), directory_row(3), cancel})), 0);
    EXPECT_EQ(editor.file_path, home + "/d060/OLD.VOC");
    // Two pages down and one up leave page 2, whose first row is index 20, or d018 after the two
    // dot entries.
    EXPECT_EQ(run(script({directory_page_down, directory_page_down, directory_page_up, directory_row(1), cancel})), 0);
    EXPECT_EQ(editor.file_path, home + "/d018/OLD.VOC");
}

TEST_F(FileSelectorTest, LongNamesAreClippedToTheirColumnAndChosenWhole) {
    const std::string long_file = "a_sound_with_a_very_long_name.voc";
    const std::string long_directory = "a_directory_with_a_long_name";
    make_files(home, {long_file});
    fs::create_directory(home + "/" + long_directory);
    // No click is needed: the lists are drawn before the first poll is asked for.
    run_until_script_ends({});
    // The file name stays right of the left selection marker (x 325 to 343).
    EXPECT_EQ(count_colour(325, row_y(1) - 2, 343, row_y(1) + 6, 8), 0);
    // Twelve glyphs ending at x = 440 begin at 344. For directories it is eleven ending at 290,
    // which begin at 202.
    EXPECT_GT(count_colour(344, row_y(1) - 2, 441, row_y(1) + 6, 8), 0);
    // The directory name on row 3 stays inside its list area.
    EXPECT_EQ(count_colour(176, row_y(3) - 2, 201, row_y(3) + 6, 8), 0);
    EXPECT_GT(count_colour(202, row_y(3) - 2, 291, row_y(3) + 6, 8), 0);

    graphics_mode();
    EXPECT_EQ(run(script({load})), 1);
    EXPECT_EQ(editor.file_name, long_file);
    // Cancel keeps the name that the load before it stored, so the path joins the directory just
    // entered with long_file, both unclipped.
    EXPECT_EQ(run(script({directory_row(3), cancel})), 0);
    EXPECT_EQ(editor.file_path, home + "/" + long_directory + "/" + long_file);
}

TEST_F(FileSelectorTest, LongNamesThatDifferAtTheirEndShowApart) {
    make_files(home, {"recording_2024_01.voc", "recording_2024_02.voc"});
    fs::create_directory(home + "/interview_session_a");
    fs::create_directory(home + "/interview_session_b");
    run_until_script_ends({});
    struct Row {
        int right_x;
        int row;
        const char* shown;
    };
    // Files on x = 440 in 12 glyphs, directories on x = 290 in 11, after "." and "..".
    for (const Row& r : {Row{440, 1, "recor~01.voc"}, Row{440, 2, "recor~02.voc"}, Row{290, 3, "intervi~n_a"},
                         Row{290, 4, "intervi~n_b"}}) {
        const int top = 21 + 10 * r.row;
        // The compared area is exactly as wide as the expected text: 440 - 8 * 12 = 344 for files
        // and 290 - 8 * 11 = 202 for directories.
        const int x1 = r.right_x - 8 * static_cast<int>(std::string(r.shown).size());
        // Saved before the area is cleared and redrawn below, as in area_shows.
        const std::vector<uint8_t> drawn = screen_area(x1, top, r.right_x + 1, top + 8);
        set_fill(7);
        fill_bar(x1, top, r.right_x + 1, top + 8);
        set_text_justify(Justify::right);
        draw_shadow_text(r.right_x, top, cp437(r.shown), 8, 15);
        EXPECT_EQ(drawn, screen_area(x1, top, r.right_x + 1, top + 8)) << r.shown;
    }
}

TEST_F(FileSelectorTest, LongNamesThatWouldShowAlikeShowWhereTheyDiffer) {
    // Clipped one by one, the three interviews would all read "inter~e1.voc", so they move to
    // where they differ. The recording is already unlike the others and keeps its usual form.
    make_files(home, {"interview_anna_take1.voc", "interview_bob_take1.voc", "interview_carl_take1.voc",
                      "recording_2024_01.voc"});
    run_until_script_ends({});
    EXPECT_TRUE(file_row_shows(1, "in~anna~.voc"));
    EXPECT_TRUE(file_row_shows(2, "in~bob_~.voc"));
    EXPECT_TRUE(file_row_shows(3, "in~carl~.voc"));
    EXPECT_TRUE(file_row_shows(4, "recor~01.voc"));
}

TEST_F(FileSelectorTest, ThePathLineShowsTheDirectoryClippedFromTheLeft) {
    // The path from anna on takes 34 glyphs with its dots, and about 35 fit on the line.
    // studio_archive would add 15, so it is always cut, and the expected text does not depend on
    // where the scratch directory lies.
    const std::string takes = home + "/studio_archive/anna/projects/radio_play/takes";
    make_files(takes, {"a.voc"});
    fs::create_directory(takes + "/of_the_second_day");
    fs::current_path(takes);
    run_until_script_ends({});
    EXPECT_TRUE(path_line_shows(".../anna/projects/radio_play/takes"));

    // Into a directory and up again, the line follows.
    graphics_mode();
    run_until_script_ends(directory_row(3));
    // This text has 27 glyphs; "/radio_play" would bring it to 38, more than the line holds.
    EXPECT_TRUE(path_line_shows(".../takes/of_the_second_day"));
    graphics_mode();
    run_until_script_ends(script({directory_row(3), directory_row(2)}));
    EXPECT_TRUE(path_line_shows(".../anna/projects/radio_play/takes"));

    // The drive root moves along with the current directory, so that the dialog opens on a drive
    // that contains it.
    set_drive_roots_for_tests({"/"});
    fs::current_path("/");
    graphics_mode();
    run_until_script_ends({});
    EXPECT_TRUE(path_line_shows("/"));
}

TEST_F(FileSelectorTest, TheChosenFilesWholeNameShowsUnderThePath) {
    // Sorted, the long "a_take" name comes first, then f000 to f020, then the two interviews. Page
    // 1 ends with f018.voc, and page 2 holds f019, f020 and the interviews on rows 1 to 4.
    std::vector<std::string> names = numbered_files(21);
    names.insert(names.end(), {"interview_anna_take1.voc", "interview_bob_take1.voc",
                                "a_take_of_the_interview_far_longer_than_any_line.voc"});
    make_files(home, names);
    struct Case {
        std::vector<PointerPoll> clicks;
        const char* shown;
    };
    // The first case has no clicks: the file on row 1 counts as chosen as soon as the dialog
    // opens.
    const std::vector<Case> cases = {
        {{}, "...iew_far_longer_than_any_line.voc"},
        {file_row(1), "...iew_far_longer_than_any_line.voc"},
        {file_row(2), "f000.voc"},
        {script({file_row(2), file_row(3)}), "f001.voc"},
        // A new page chooses its first row.
        {script({file_row(2), file_page_down}), "f019.voc"},
        {script({file_page_down, file_row(2)}), "f020.voc"},
        {script({file_page_down, file_row(3)}), "interview_anna_take1.voc"},
        {script({file_page_down, file_row(4)}), "interview_bob_take1.voc"},
    };
    for (const Case& c : cases) {
        // The previous case left its dialog open, and chosen_name_line_shows painted over its
        // line.
        graphics_mode();
        run_until_script_ends(c.clicks);
        EXPECT_TRUE(chosen_name_line_shows(c.shown)) << c.shown;
    }
    graphics_mode();
    EXPECT_EQ(run(script({file_page_down, file_row(4), load})), 1);
    EXPECT_EQ(editor.file_name, "interview_bob_take1.voc");
}

TEST_F(FileSelectorTest, NoFileLeavesTheChosenNameLineEmpty) {
    fs::create_directory(home + "/empty");
    fs::current_path(home + "/empty");
    run_until_script_ends({});
    // The line's area, x 178 to 462 and y 294 to 304, is 285 by 11 pixels, all of them background.
    EXPECT_EQ(count_colour(178, 294, 462, 304, 7), 285 * 11);
}

TEST_F(FileSelectorTest, AtTheFilesystemRootThereIsNoDotOrDotDot) {
    set_drive_roots_for_tests({"/"});
    fs::current_path("/");
    EXPECT_EQ(run(cancel), 0);
    // The path has a single slash: the root already ends in one, and no second is added before the
    // name.
    EXPECT_EQ(editor.file_path, "/OLD.VOC");

    std::vector<std::string> subdirectories;
    // The expected first row is worked out from the machine's own root directory, by the rules the
    // dialog follows: no dot names, directories only, sorted.
    for (const fs::directory_entry& entry : fs::directory_iterator("/")) {
        const std::string name = entry.path().filename().string();
        std::error_code ignored;
        // The overload with an error code reports an entry that cannot be examined as no directory
        // instead of throwing.
        if (!name.starts_with('.') && fs::is_directory(entry.path(), ignored)) subdirectories.push_back(name);
    }
    std::sort(subdirectories.begin(), subdirectories.end());
    ASSERT_FALSE(subdirectories.empty());
    EXPECT_EQ(run(script({directory_row(1), cancel})), 0);
    // canonical is needed because a top directory may be a link, as /bin often is to /usr/bin, and
    // the dialog's path is the resolved one.
    EXPECT_EQ(editor.file_path, fs::canonical("/" + subdirectories[0]).string() + "/OLD.VOC");
    EXPECT_EQ(fs::current_path().string(), "/");
}

TEST_F(FileSelectorTest, DrivesKeepTheDirectoryLeftOnThemAndOnlyTheOpeningOneIsSetBack) {
    make_files(home + "/a/music", {"m.voc"});
    make_files(home + "/b/sounds", {"s.voc"});
    set_drive_roots_for_tests({home + "/a", home + "/b"});
    fs::current_path(home + "/a/music");
    // Rows on b: ".", "..", "sounds".
    EXPECT_EQ(run(script({drive(1), directory_row(3), drive(0), drive(1), load})), 1);
    // The second visit to drive 1 must open on sounds, where the first one left it, without
    // another row click; only there is s.voc on offer.
    EXPECT_EQ(editor.file_path, home + "/b/sounds/s.voc");
    EXPECT_EQ(fs::current_path().string(), home + "/a/music");

    editor.file_name = "OLD.VOC";
    // The directory left on drive 1 outlasts the dialog: this new one goes straight to sounds.
    EXPECT_EQ(run(script({drive(1), cancel})), 0);
    EXPECT_EQ(editor.file_path, home + "/b/sounds/OLD.VOC");
    // Drive 0 is left on its root by the ".." click, and the dialog closes on drive 1. The opening
    // directory, music, must be current again all the same.
    EXPECT_EQ(run(script({directory_row(2), drive(1), cancel})), 0);
    EXPECT_EQ(fs::current_path().string(), home + "/a/music");
    EXPECT_EQ(run(cancel), 0);
    EXPECT_EQ(editor.file_path, home + "/a/music/OLD.VOC");
}

TEST_F(FileSelectorTest, OnlyTheDrivesThatExistHaveButtons) {
    make_files(home + "/a", {});
    make_files(home + "/c", {"c.voc"});
    set_drive_roots_for_tests({home + "/a", "", home + "/c"});
    fs::current_path(home + "/a");
    // No B: its place does nothing.
    EXPECT_EQ(run(script({drive(1), drive(3), drive(2), load})), 1);
    EXPECT_EQ(editor.file_path, home + "/c/c.voc");
    run_until_script_ends({});
    // A button's place depends on the drive's index. The 16 by 14 pixels where drive 1 would be
    // are all background, and drive 2 is drawn below that gap instead of moving up.
    EXPECT_EQ(count_colour(180, 38, 195, 51, 7), 16 * 14);
    EXPECT_GT(count_colour(180, 52, 195, 67, 0), 0);
}

// The report stays on screen for three seconds. The selector runs in a second
// thread on the test clock, and the test looks at the screen each time the
// selector waits.
TEST_F(FileSelectorTest, UnreadableDriveIsReportedAndTheOpeningDriveComesBack) {
    struct Case {
        uint8_t english;
        int drive;
        int report_left_x;  // where the first text begins
    };
    make_files(home + "/a", {"a.voc"});
    for (const Case& c : {Case{1, 0, 260}, Case{0, 1, 211}}) {
        SCOPED_TRACE(c.english == 1 ? "English, drive A" : "German, drive B");
        std::vector<std::string> roots{home + "/missing", home + "/missing"};
        // The readable root goes to the other drive: with drive 0 under test it is index 1, with
        // drive 1 it is index 0.
        roots[static_cast<std::size_t>(1 - c.drive)] = home + "/a";
        set_drive_roots_for_tests(roots);
        fs::current_path(home + "/a");
        graphics_mode();
        editor.english = c.english;
        editor.disk_error_drive = 0;
        clear_quit_request();
        use_scripted_pointer(script({drive(c.drive), idle_poll(), load}));
        use_test_clock(true);

        std::future<int> result = std::async(std::launch::async, [] { return choose_file(); });
        // A wait of zero seconds only asks whether the dialog has returned, so the loop below can
        // stop when no further delay will begin.
        const auto finished = [&result] { return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; };
        int leftmost_red = screen_width;
        int rightmost_red = -1;
        uint32_t report_shown_ms = 0;
        // Every delay is let pass as it begins, once the test has looked at the screen.
        for (int delays = 1; wait_until([&] { return finished() || test_clock_delays_begun() >= delays; }) && !finished();
             ++delays) {
            // The selector's thread is standing in this delay, so the framebuffer does not change
            // while it is searched.
            const uint32_t left = test_clock_delay_left();
            const uint8_t* pixels = framebuffer_pixels();
            bool red = false;
            for (int y = 151; y <= 159; ++y) {
                for (int x = 176; x < 465; ++x) {
                    if (pixels[y * screen_width + x] != 4) continue;
                    red = true;
                    leftmost_red = std::min(leftmost_red, x);
                    rightmost_red = std::max(rightmost_red, x);
                }
            }
            // Adds up the delays during which red was on screen, so the total is the same whether
            // the report waits once or in many short steps.
            if (red) report_shown_ms += left;
            advance_test_clock(left);
        }
        // If the loop gave up at its deadline, a delay may still be under way. Leaving the test
        // clock lets it end, so that get() can return.
        use_test_clock(false);
        EXPECT_EQ(result.get(), 1);
        EXPECT_EQ(report_shown_ms, 3000u);
        // A glyph may leave the first columns of its 8-pixel cell blank, so the leftmost red pixel
        // is accepted anywhere in the first cell.
        EXPECT_GE(leftmost_red, c.report_left_x);
        EXPECT_LT(leftmost_red, c.report_left_x + 8);
        EXPECT_GT(rightmost_red, 417);
        EXPECT_LE(rightmost_red, 426);
        EXPECT_EQ(editor.disk_error_drive, 0);
        EXPECT_EQ(editor.file_path, home + "/a/a.voc");
        EXPECT_EQ(fs::current_path().string(), home + "/a");
    }
}

TEST_F(FileSelectorTest, AnUnreadableDriveBeyondBIsNotReportedAndItsErrorStays) {
    make_files(home + "/a", {"a.voc"});
    set_drive_roots_for_tests({home + "/a", home + "/a", home + "/missing"});
    fs::current_path(home + "/a");
    EXPECT_EQ(run(script({drive(2), idle_poll(), cancel})), 0);
    // The error number counts drives from 1, so index 2 gives 3. For the first two drives it is
    // back at 0 once the report is over.
    EXPECT_EQ(editor.disk_error_drive, 3);
    // No switch back takes place either: cancel builds the path on the unreadable drive, while the
    // current directory is still restored.
    EXPECT_EQ(editor.file_path, home + "/missing/OLD.VOC");
    EXPECT_EQ(fs::current_path().string(), home + "/a");
}

TEST_F(FileSelectorTest, RightButtonChoosesNothing) {
    make_files(home, {"a.voc", "b.voc"});
    // Left and right pressed together do not count as a left click. Had the right click on row 2
    // selected it, load would choose b.voc; had one on a button worked, the dialog would have
    // closed with polls left over.
    EXPECT_EQ(run(script({click(427, 270, right_button), click(362, 270, right_button),
                          click(427, 270, left_button | right_button), click(400, row_y(2), right_button),
                          click(250, row_y(1), right_button), load})),
              1);
    EXPECT_EQ(editor.file_name, "a.voc");
    EXPECT_EQ(editor.file_path, home + "/a.voc");
}

TEST_F(FileSelectorTest, ScreenUnderTheDialogComesBack) {
    make_files(home, numbered_files(30));
    // On a plain background, a part restored in the wrong place, or not at all, could go
    // unnoticed.
    fill_screen_with_pattern();
    const std::vector<uint8_t> before = whole_screen();
    EXPECT_EQ(run(script({file_page_down, file_row(4), cancel})), 0);
    EXPECT_EQ(whole_screen(), before);
}

TEST_F(FileSelectorTest, PlainCaptionColoursAreSuspendedWhileOpen) {
    make_files(home, {"a.voc"});
    run_until_script_ends({});
    const std::vector<uint8_t> own_colours = whole_screen();
    graphics_mode();
    editor.plain_colours = 1;
    run_until_script_ends({});
    // The value goes from 1 to 2 while the dialog is open, and the screen must equal the one drawn
    // without plain colours.
    EXPECT_EQ(editor.plain_colours, 2);
    EXPECT_EQ(whole_screen(), own_colours);
    // The dialog above never returned, so the suspended value 2 is still there and has to be set
    // back by hand.
    editor.plain_colours = 1;
    EXPECT_EQ(run(load), 1);
    EXPECT_EQ(editor.plain_colours, 1);
}

TEST_F(FileSelectorTest, LooksAsDesignedInBothLanguages) {
    // The path line shows no more of the directory than its last 32 glyphs.
    const std::string takes = home + "/studio_archive/anna/projects/radio_play/takes";
    make_files(takes, numbered_files(23, "take", ".voc"));
    // notes.txt is not offered. Monkey.VOC and speech.voc sort before the 23 takes, so there are
    // 25 names, enough for a second page, and row 3 is take000.voc.
    make_files(takes, {"Monkey.VOC", "speech.voc", "notes.txt"});
    for (const char* name : {"drums", "voices", "Effects"}) fs::create_directories(takes + "/" + std::string(name));
    fs::create_directories(home + "/b");
    fs::create_directories(home + "/c");
    // The dialog opens on the middle drive, so the picture has a button on either side of the
    // current one.
    set_drive_roots_for_tests({home + "/b", takes, home + "/c"});
    fs::current_path(takes);
    for (const uint8_t english : {uint8_t{1}, uint8_t{0}}) {
        SCOPED_TRACE(english == 1 ? "English" : "German");
        graphics_mode();
        editor.english = english;
        run_until_script_ends(file_row(3));
        EXPECT_TRUE(screen_matches_golden(
            golden_path("ui", english == 1 ? "dialog_file_selector_english" : "dialog_file_selector_german")));
    }
}

namespace {

std::vector<uint32_t> frame_at_quit;
void keep_presented_frame_and_end() {
    // Copied before end_process, which throws and lets the dialog unwind; the global carries the
    // frame out to the test.
    frame_at_quit = presented_frame();
    end_process(0);
}

// Red report pixels (colour 4 shows 0xAA0000) in the rows of the report.
struct RedSpan {
    // Starting values outside the screen let the first red pixel set both ends; with none found,
    // leftmost stays right of rightmost.
    int count = 0;
    int leftmost = screen_width;
    int rightmost = -1;
};
RedSpan red_in_report_rows(const std::vector<uint32_t>& frame) {
    RedSpan span;
    for (int y = 151; y <= 159; ++y) {
        for (int x = 176; x < 465; ++x) {
            if (frame[static_cast<std::size_t>(y * screen_width + x)] != 0xAA0000u) continue;
            ++span.count;
            span.leftmost = std::min(span.leftmost, x);
            span.rightmost = std::max(span.rightmost, x);
        }
    }
    return span;
}

}  // namespace

// The report reaches the window while it waits, closing the window is acted
// on during the wait, and afterwards the divider it crossed is whole again.
TEST_F(FileSelectorTest, AMissingDiskReportIsPresentedAndLeavesNoMark) {
    make_files(home + "/a", {"a.voc"});
    set_drive_roots_for_tests({home + "/missing", home + "/a"});
    fs::current_path(home + "/a");
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    use_window(true);
    ASSERT_TRUE(graphics_mode());
    editor.english = 1;

    // The window is closed before the report: scripted polls take no window
    // events, so the report's wait is the first to see it.
    SDL_Event close{};
    close.type = SDL_QUIT;
    SDL_PushEvent(&close);
    frame_at_quit.clear();
    set_quit_handler(keep_presented_frame_and_end);
    use_scripted_pointer(script({drive(0), idle_poll(), load}));
    EXPECT_THROW(choose_file(), ProcessEnded);
    // Taken out before the next dialog, which is meant to run without ending at a quit.
    set_quit_handler(nullptr);
    ASSERT_FALSE(frame_at_quit.empty()) << "the quit was not acted on during the report";
    const RedSpan shown = red_in_report_rows(frame_at_quit);
    EXPECT_GT(shown.count, 100);
    EXPECT_GE(shown.leftmost, 260) << "\"No Disk in\" right-aligned on x = 340";
    EXPECT_LE(shown.rightmost, 426) << "\"Drive A !\" right-aligned on x = 425";

    // The dialog ended during the report: start afresh.
    editor.disk_error_drive = 0;
    fs::current_path(home + "/a");
    graphics_mode();
    run_until_script_ends(script({drive(0), idle_poll()}));
    // The check reads the presented frame, not the framebuffer, so the dialog's present drawing
    // has to be sent to the window first.
    present_frame_now();
    EXPECT_EQ(red_in_report_rows(presented_frame()).count, 0);
    // The report's text runs from x = 260 to 426 and so crosses the two-pixel divider at 320 and
    // 321. Each row it covered must show both divider colours again.
    for (int y = 151; y <= 159; ++y) {
        EXPECT_EQ(read_pixel(320, y), 8) << "divider, y " << y;
        EXPECT_EQ(read_pixel(321, y), 15) << "divider, y " << y;
    }
    EXPECT_EQ(editor.disk_error_drive, 0);
}
