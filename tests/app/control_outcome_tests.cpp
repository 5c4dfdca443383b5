// Every control of the main screen clicked on its face, where it runs and
// where it is refused: the message it leaves, the progress text the strip
// shows while it works, whether the whole sample is shown again after it, and
// that it leaves no descriptor open behind it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/control_table.h"
#include "core/editor_state.h"
#include "platform/cp437.h"
#include "platform/disk_testing.h"
#include "platform/graphics.h"
#include "sound/scratch_store.h"
#include "support/app_session.h"
#include "support/dialog_clicks.h"
#include "support/disk_audio.h"
#include "support/disk_faults.h"
#include "support/screen_compare.h"
#include "support/waiting.h"
#include "support/work_area.h"
#include "ui/main_screen_layout.h"
#include "ui/play_box_testing.h"

namespace {

namespace fs = std::filesystem;

// The marks' positions follow from this length: the work area is spread over columns 0 to 639, so
// a click at column 100 marks sample 100 * 5000 / 639 = 782 and one at column 200 marks 1564.
// Changing it moves the marked part, and the offset in part_unreadable has to stay inside that
// part.
constexpr uint32_t work_samples = 5000;
constexpr const char* source_name = "SOUND.VOC";

// Polls with no button down, resting below the progress strip. They let the main loop or an open
// box go round without any input.
std::vector<PointerPoll> waiting(int count) { return std::vector<PointerPoll>(count, PointerPoll{0, 620, 290}); }

// A play or a recording, stopped with the right button. Its box waits out
// the card's stop at a pass a period; the polls last far longer.
std::vector<PointerPoll> stopped_with_right_button() {
    // The pointer does not move between the polls, so the press is the only event in the script.
    return script({waiting(5), {PointerPoll{right_button, 620, 290}}, waiting(2000)});
}

// The rate stepper's down square with the right button, 1000 Hz a click.
std::vector<PointerPoll> rate_down_by(int thousands) {
    // Each round puts the earlier polls in front of one more press of the stepper. rate_down_by(6)
    // is therefore six presses and takes the rate down by 6000 Hz, and 0 gives an empty script.
    std::vector<PointerPoll> polls;
    for (int i = 0; i < thousands; ++i) polls = script({polls, hold(592, 412, 3, right_button)});
    return polls;
}

// Counts the entries Linux lists for this process. The iterator's own descriptor is among them, so
// the number is only good for comparison with another call, where that extra one cancels out.
int open_descriptors() {
    int count = 0;
    for ([[maybe_unused]] const fs::directory_entry& entry : fs::directory_iterator("/proc/self/fd")) ++count;
    return count;
}

std::vector<uint8_t> progress_strip_pixels() {
    return screen_area(progress_strip.x1, progress_strip.y1, progress_strip.x2, progress_strip.y2);
}

// True when each pixel has colour 0. An empty area counts as blank too.
bool blank(const std::vector<uint8_t>& pixels) {
    for (const uint8_t pixel : pixels) {
        if (pixel != 0) return false;
    }
    return true;
}

// The strip as it shows a progress text: a cyan bar, the text centred in
// dark grey with its white copy one pixel right and down.
std::vector<uint8_t> strip_showing(const std::string& text) {
    // This paints on the same screen that the test reads, and destroys what the strip held.
    // Anything still to be checked on the screen has to be read before this runs.
    graphics_mode();
    set_colour(15);
    set_fill(3);
    outlined_bar(1, 271, 638, 281);
    const std::string glyphs = cp437(text);
    // A glyph is 8 pixels wide, so half the text is 4 pixels a glyph. The length is taken after
    // the conversion because code page 437 has one byte for an umlaut: "Ausschnitt wird
    // geglättet." is 26 glyphs and starts at 320 - 104 = 216, where its 27 UTF-8 bytes would put
    // it at 212.
    const int left = 320 - static_cast<int>(glyphs.size()) * 4;
    set_colour(8);
    draw_text(left, 272, glyphs);
    set_colour(15);
    draw_text(left + 1, 273, glyphs);
    return progress_strip_pixels();
}

// What the strip showed while the click worked, against the one text wanted
// ("" for none).
::testing::AssertionResult showed_only(const std::vector<std::vector<uint8_t>>& shown, const std::string& text) {
    // With no text wanted, even a single recorded strip is a failure, and the reference strip is
    // not painted at all.
    if (text.empty()) {
        if (shown.empty()) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << shown.size() << " progress texts shown where none should be";
    }
    const std::vector<uint8_t> wanted = strip_showing(text);
    // Exactly one strip may have been recorded, and it must match pixel for pixel. The wanted text
    // followed by a second one fails as well, and the failure then says that the text was among
    // them.
    if (shown.size() == 1 && shown[0] == wanted) return ::testing::AssertionSuccess();
    const bool among = std::find(shown.begin(), shown.end(), wanted) != shown.end();
    return ::testing::AssertionFailure() << shown.size() << " progress texts shown, " << (among ? "" : "not ")
                                         << "among them \"" << text << "\"";
}

// The view is the whole work area, the marks are at its ends and the mark bar
// is green again from column 0, where the set-up had mark 1 at column 100.
bool whole_sample_shown() {
    // Column 50 lies left of the old mark at column 100, so it turns green only if the mark bar
    // was really redrawn. The editor's fields alone would not show that.
    return editor.view_start == 0 && editor.view_end == editor.sample_count && editor.mark1_x == 0 &&
           pixel_at(50, mark_bar_y) == 2;
}

// One click and what is expected of it. enter_cell uses set_up and before; the test loop uses the
// other fields.
struct Case {
    const char* what;
    Control control;
    // Runs after the before clicks as well, as the last step of enter_cell.
    std::function<void()> set_up;          // files, buffers and room, after the marks
    // These run in the set-up's own main loop, so their progress texts and disk accesses are not
    // watched.
    std::vector<PointerPoll> before;       // clicks after the marks, before the face
    std::vector<PointerPoll> after;        // what the click leads to: a dialog, a play
    // In force only while the face is clicked and its action runs, not during the set-up.
    std::vector<DiskFault> faults;
    MessageCode message;
    // Compared as a std::string, so it must be "" and not null where no text is expected.
    const char* progress;                  // German; "" for none
    bool whole_sample_redrawn;
};

const auto nothing = [] {};
const auto no_room = [] { set_free_disk_space_for_tests(0); };
// enter_cell makes buffer 1 for each case, so a missing buffer has to be brought about by removing
// the file again.
const auto no_buffer = [] { fs::remove(buffer_file_name(1)); };
// The name sorts ahead of SOUND.VOC, which already lies in the cell, and the load cases choose the
// first file. The name is relative and lands in the cell because enter_cell has made that the
// current directory.
const auto file_to_load = [] { write_file_bytes("AAA.VOC", voice_file_bytes(ramp(700))); };
const auto packed_file_to_load = [] {
    std::vector<uint8_t> packed = voice_file_bytes(ramp(500));
    // In a VOC file the packing method of the first sound block is byte 31: 26 bytes of file
    // header, 1 of block type, 3 of length and 1 of rate come before it. A value other than 0 says
    // that the samples are packed.
    packed[31] = 1;
    write_file_bytes("AAA.VOC", packed);
};

// A read of the marked part fails.
const std::vector<DiskFault> part_unreadable = {
    {work_area_file, work_area_data_offset + 1000, DiskFaultKind::read_error}};

// The expectations follow a pattern. A refusal for want of room, a buffer, a capture device or a
// high enough rate comes before any progress text and leaves the view alone. An unreadable part is
// found during the work, so the text has been shown and the whole sample is still redrawn. A
// packed file shows its text but keeps the old view. A new control needs at least one row here, or
// the test's last loop fails.
std::vector<Case> cases(const std::string& capture_file) {
    const std::vector<PointerPoll> setup_ok = click(155, 234);
    const std::vector<PointerPoll> load_first = choose_first_file_polls();
    // Play, Play Buffer and Record Voice go on until they are stopped, so their successful cases
    // need these polls after the click.
    const std::vector<PointerPoll> stop = stopped_with_right_button();
    return {
        {"Show Full", Control::show_full, nothing, {}, {}, {}, message_none, "", true},
        {"Show Part", Control::show_part, nothing, {}, {}, {}, message_none, "", false},
        {"Part Soundless", Control::soundless, nothing, {}, {}, {}, message_none, "Ausschnitt wird geglättet.", true},
        {"Part Soundless, unreadable", Control::soundless, nothing, {}, {}, part_unreadable,
         message_work_files_unreadable, "Ausschnitt wird geglättet.", true},
        {"Part Delete", Control::delete_part, nothing, {}, {}, {}, message_none, "Ausschnitt wird entfernt.", true},
        {"Part Delete, no room", Control::delete_part, no_room, {}, {}, {}, message_disk_full, "", false},
        {"Speed Down", Control::speed_down, nothing, {}, {}, {}, message_none, "Daten werden langsamer gemacht.", true},
        {"Speed Down, no room", Control::speed_down, no_room, {}, {}, {}, message_disk_full, "", false},
        {"Speed Up", Control::speed_up, nothing, {}, {}, {}, message_none, "Daten werden schneller gemacht.", true},
        {"Speed Up, no room", Control::speed_up, no_room, {}, {}, {}, message_disk_full, "", false},
        {"File Packen", Control::pack, nothing, {}, {}, {}, message_none, "Daten werden gepackt.", true},
        {"File Packen below 6000 Hz", Control::pack, nothing, rate_down_by(6), {}, {}, message_packing_impossible,
         "", false},
        {"Hall", Control::hall, nothing, {}, {}, {}, message_none, "Bitte warten... ( Make Hall )", true},
        {"Hall, no room", Control::hall, no_room, {}, {}, {}, message_disk_full, "", false},
        {"Echo", Control::echo, nothing, {}, {}, {}, message_none, "Bitte warten... ( Make Echo )", true},
        {"Echo, no room", Control::echo, no_room, {}, {}, {}, message_disk_full, "", false},
        {"Roomsound", Control::room, nothing, {}, {}, {}, message_none, "Bitte warten... ( Make Raumklang )", true},
        {"Roomsound, no room", Control::room, no_room, {}, {}, {}, message_disk_full, "", false},
        {"Play", Control::play, nothing, {}, stop, {}, message_none, "Daten werden zum Hören vorbereitet.", false},
        {"Play, no room", Control::play, no_room, {}, {}, {}, message_disk_full, "", false},
        {"Volume Up", Control::volume_up, nothing, {}, {}, {}, message_none, "Daten werden lauter gemacht.", true},
        {"Volume Up, unreadable", Control::volume_up, nothing, {}, {}, part_unreadable,
         message_work_files_unreadable, "Daten werden lauter gemacht.", true},
        {"Volume Down", Control::volume_down, nothing, {}, {}, {}, message_none, "Daten werden leiser gemacht.", true},
        {"Volume Down, unreadable", Control::volume_down, nothing, {}, {}, part_unreadable,
         message_work_files_unreadable, "Daten werden leiser gemacht.", true},
        {"Fade In", Control::fade_in, nothing, {}, {}, {}, message_none, "Daten werden eingeblendet.", true},
        {"Fade In, unreadable", Control::fade_in, nothing, {}, {}, part_unreadable, message_work_files_unreadable,
         "Daten werden eingeblendet.", true},
        {"Fade Out", Control::fade_out, nothing, {}, {}, {}, message_none, "Daten werden ausgeblendet.", true},
        {"Fade Out, unreadable", Control::fade_out, nothing, {}, {}, part_unreadable, message_work_files_unreadable,
         "Daten werden ausgeblendet.", true},
        {"Backwards", Control::reverse, nothing, {}, {}, {}, message_none,
         "Bitte warten... drehe Daten ( Rückwärts )", true},
        {"Backwards, no room", Control::reverse, no_room, {}, {}, {}, message_disk_full, "", false},
        {"Low Filter", Control::filter, nothing, {}, {}, {}, message_none, "Daten werden gefiltert.", true},
        {"Low Filter, unreadable", Control::filter, nothing, {}, {}, part_unreadable, message_work_files_unreadable,
         "Daten werden gefiltert.", true},
        {"Read In", Control::read_in, nothing, {}, {}, {}, message_none, "Daten werden in Puffer 001 eingelesen.",
         false},
        {"Read In, no room", Control::read_in, no_room, {}, {}, {}, message_disk_full, "", false},
        {"Play Buffer", Control::play_buffer, nothing, {}, stop, {}, message_none,
         "Daten werden zum Hören vorbereitet.", false},
        {"Play Buffer, no buffer", Control::play_buffer, no_buffer, {}, {}, {}, message_missing_buffer, "", false},
        {"Record Voice", Control::record, nothing, {}, stop, {}, message_none, "", false},
        {"Record Voice, no capture device", Control::record, [capture_file] { fs::remove(capture_file); }, {}, {}, {},
         message_no_capture_device, "", false},
        {"Save Buffer", Control::save_buffer, nothing, {}, {}, {}, message_none,
         "Speichere Puffer mit Namen: PUFF_001.VOC", false},
        {"Save Buffer, no buffer", Control::save_buffer, no_buffer, {}, {}, {}, message_missing_buffer, "", false},
        {"Insert", Control::insert, nothing, {}, {}, {}, message_none, "Puffer 001 wird eingefügt.", true},
        {"Insert, no buffer", Control::insert, no_buffer, {}, {}, {}, message_missing_buffer, "", false},
        {"Paste", Control::paste, nothing, {}, {}, {}, message_none, "Daten werden mit Puffer 001 überschrieben.",
         true},
        {"Paste, no buffer", Control::paste, no_buffer, {}, {}, {}, message_missing_buffer, "", false},
        {"Merge", Control::merge, nothing, {}, {}, {}, message_none, "Puffer 001 wird angefügt.", true},
        {"Merge, no buffer", Control::merge, no_buffer, {}, {}, {}, message_missing_buffer, "", false},
        {"From M.1 Mix", Control::mix, nothing, {}, {}, {}, message_none, "Daten werden mit Puffer 001 gemixt.", true},
        {"From M.1 Mix, no buffer", Control::mix, no_buffer, {}, {}, {}, message_missing_buffer, "", false},
        {"File Load", Control::load, file_to_load, {}, load_first, {}, message_none, "File: AAA.VOC wird geladen.",
         true},
        {"File Load, packed samples", Control::load, packed_file_to_load, {}, load_first, {}, message_packed_file,
         "File: AAA.VOC wird geladen.", false},
        {"File Save", Control::save, nothing, {}, {}, {}, message_none, "File: SOUND.VOC wird gespeichert.", false},
        {"File Save, no room", Control::save, no_room, {}, {}, {}, message_disk_full, "", false},
        {"SETUP", Control::setup, nothing, {}, setup_ok, {}, message_none, "", false},
        {"EXIT", Control::exit, nothing, {}, {}, {}, message_none, "", false},
    };
}

class ControlOutcomeTest : public DiskAudioTest {
protected:
    // The base class goes first, since the card and the cells build on what it sets up.
    void SetUp() override {
        DiskAudioTest::SetUp();
        ready_card_for_clicks();
        // The stop polls count on this: the box of a play or recording waits for the card at one
        // pass a period.
        set_pass_pacing_for_tests(true);
    }

    // A directory of its own with the loaded file and buffer 1 beside the
    // work area, the main screen in German, and samples 782 to 1564 marked.
    void enter_cell(const Case& c) {
        // The counter gives each case a fresh directory, so no buffer or saved file of an earlier
        // case can turn up in a later one.
        const std::string cell = dir + "/cell-" + std::to_string(++cells);
        fs::create_directory(cell);
        fs::current_path(cell);
        reset_editor_state();
        // Lifts any limit before the files of this cell are written.
        set_free_disk_space_for_tests(std::nullopt);
        // Written anew for each case, because the case without a capture device removes this file.
        write_file_bytes(in_path, std::vector<uint8_t>(20000, 90));
        const std::vector<uint8_t> samples = ramp(work_samples);
        enter_main_screen(samples);
        // The progress texts in the table are the German ones, so the language is set before any
        // click.
        editor.english = 0;
        write_file_bytes(source_name, voice_file_bytes(samples));
        editor.file_path = cell + "/" + source_name;
        editor.file_name = source_name;
        make_buffer(1, std::vector<uint8_t>(3000, 201));
        // The left button sets mark 1 and the right button mark 2. The loop returns true only for
        // an exit, which none of these clicks may cause.
        ASSERT_FALSE(run_main_loop(script({click(100, 100), click(200, 100, right_button), c.before})));
        // Proves that the whole sample is not shown yet, so finding it shown later is the work of
        // the tested control.
        ASSERT_FALSE(whole_sample_shown());
        // Comes last because the writes above would bring back a buffer or capture file that it
        // removes.
        c.set_up();
    }

    int cells = 0;
};

}  // namespace

TEST_F(ControlOutcomeTest, EachControlLeavesItsMessageShowsItsProgressAndRedrawsAsItShould) {
    // One flag per control, indexed by the enum's value and checked after the loop.
    std::vector<bool> clicked(control_count, false);
    const std::thread::id main_thread = std::this_thread::get_id();
    for (const Case& c : cases(in_path)) {
        SCOPED_TRACE(c.what);
        clicked[static_cast<std::size_t>(c.control)] = true;
        enter_cell(c);
        std::vector<std::vector<uint8_t>> shown;
        const auto watch = [&shown, main_thread] {
            // Calls from other threads are passed over, so the screen is read and the list filled
            // by the test's thread alone.
            if (std::this_thread::get_id() != main_thread) return;
            std::vector<uint8_t> strip = progress_strip_pixels();
            // Blank strips are dropped and a strip equal to the last one is not stored again. A
            // text seen at ten disk accesses counts once, also if the strip was blank in between;
            // two different texts count as two.
            if (!blank(strip) && (shown.empty() || shown.back() != strip)) shown.push_back(std::move(strip));
        };
        // Counted after the set-up, so that only what the click itself leaves open makes a
        // difference.
        const int descriptors_before = open_descriptors();
        bool exited = false;
        {
            // Lives for this block only: the faults and the watching end before the descriptors
            // are counted and the screen is compared.
            const DiskFaults layer(c.faults, watch);
            // A refusal's box is up when the polls run out.
            exited = run_main_loop(script({click_box(control_box(c.control)), c.after, waiting(3)}));
        }
        // The card's worker closes the capture device just after a recording
        // has ended.
        EXPECT_TRUE(driver_finishes());
        // The count must come back to exactly the old number, and it is polled because a
        // descriptor may be closed a moment after the loop returns.
        EXPECT_TRUE(wait_until([descriptors_before] { return open_descriptors() == descriptors_before; }))
            << open_descriptors() << " descriptors open, " << descriptors_before << " before";
        EXPECT_EQ(exited, c.control == Control::exit);
        EXPECT_EQ(editor.message_code, c.message);
        // Must stay ahead of showed_only, which paints its reference strip over the screen this
        // reads.
        EXPECT_EQ(whole_sample_shown(), c.whole_sample_redrawn);
        EXPECT_TRUE(showed_only(shown, c.progress));
        // The limit outlasts the case, so it is lifted here and does not reach beyond the last
        // one.
        set_free_disk_space_for_tests(std::nullopt);
        fs::current_path(dir);
    }
    // Catches a control that was added to the enum without a row in cases.
    for (std::size_t i = 0; i < control_count; ++i) EXPECT_TRUE(clicked[i]) << "control " << i << " is not clicked";
}
