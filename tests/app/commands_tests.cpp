/*
 * Runs the editor's main loop on scripted pointer polls and checks what the commands leave in the
 * temporary files, the shared editor state, the screen and the sound output. A test usually calls
 * enter_main_screen with known samples, adds marks, buffers or a limit on free disk space, and
 * hands a click script to run_main_loop. Several tests call run_main_loop more than once and build
 * on the state the run before left. Where the played sound matters, the output file is compared
 * with the samples.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/commands.h"
#include "app/control_table.h"
#include "app/main_loop.h"
#include "app/marks.h"
#include "app/startup.h"
#include "core/editor_state.h"
#include "edit/edit_frame.h"
#include "platform/audio_device.h"
#include "platform/disk.h"
#include "platform/disk_testing.h"
#include "platform/graphics.h"
#include "platform/pointer_testing.h"
#include "platform/process.h"
#include "platform/process_testing.h"
#include "platform/quit.h"
#include "sound/loading.h"
#include "sound/sound_driver.h"
#include "sound/voice_format.h"
#include "support/app_session.h"
#include "support/dialog_clicks.h"
#include "support/disk_audio.h"
#include "support/scratch_dir.h"
#include "support/screen_compare.h"
#include "support/work_area.h"
#include "ui/wave_view.h"

namespace {

// Brings the sound driver up on top of the disk audio set-up, so that the play buttons have a
// driver to work with.
class CommandsTest : public DiskAudioTest {
protected:
    void SetUp() override {
        DiskAudioTest::SetUp();
        driver_init(0x220, driver_scan_irq(0x220), 16);
    }
};

const std::vector<PointerPoll> insert_click = click(412, 405);
const std::vector<PointerPoll> play_click = click(50, 465);
const std::vector<PointerPoll> play_buffer_click = click(290, 465);
const std::vector<PointerPoll> load_click = click(530, 435);

// Polls for the play box to wait through: it reads the buttons once a pass.
std::vector<PointerPoll> while_playing() { return std::vector<PointerPoll>(400000, PointerPoll{0, 320, 200}); }

std::vector<uint8_t> concat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace

// The expected work area is put together by hand as the samples before mark 1, the buffer, then
// the rest: for position 25 that is 25 + 10 + 75 = 110 samples. Buffer 1 itself must come out
// unchanged.
TEST_F(CommandsTest, InsertPutsTheWholeBufferInFrontOfMark1) {
    const std::vector<uint8_t> buffer = {200, 201, 202, 203, 204, 205, 206, 207, 208, 209};
    const std::vector<uint8_t> samples = ramp(100);
    struct Case {
        std::vector<PointerPoll> marks;
        std::size_t position;
    };
    const std::vector<Case> cases = {
        {{}, 0},
        {click(40, 100), 40},
        // Zoomed in to samples 20 to 60, mark 1 at column 5: sample 25.
        {script({click(20, 100), click(60, 100, right_button), click_box(control_box(Control::show_part)), click(5, 100)}), 25},
    };
    for (const Case& c : cases) {
        enter_main_screen(samples);
        make_buffer(1, buffer);
        EXPECT_FALSE(run_main_loop(script({c.marks, insert_click})));
        std::vector<uint8_t> expected(samples.begin(), samples.begin() + static_cast<long>(c.position));
        expected = concat(expected, buffer);
        expected.insert(expected.end(), samples.begin() + static_cast<long>(c.position), samples.end());
        EXPECT_EQ(work_area_samples(), expected) << c.position;
        EXPECT_EQ(editor.sample_count, 110u);
        EXPECT_EQ(editor.view_length, 110u) << "the whole work area shown again";
        EXPECT_EQ(editor.marked_length, 110u);
        EXPECT_EQ(editor.mark2_x, 110);
        EXPECT_EQ(buffer_samples(1), buffer);
        EXPECT_FALSE(file_exists("2616.tmp"));
        const std::vector<uint8_t> file = read_file_bytes("daten.tmp");
        EXPECT_EQ(std::vector<uint8_t>(file.begin(), file.begin() + 26), standard_header_bytes());
    }
}

TEST_F(CommandsTest, InsertRefusesAMissingBufferAndTooLittleSpace) {
    enter_main_screen(ramp(100));
    const std::vector<uint8_t> work_area = read_file_bytes("daten.tmp");
    EXPECT_FALSE(run_main_loop(insert_click));
    EXPECT_EQ(editor.message_code, message_missing_buffer);
    // Cleared by hand, so that the next check sees only what the next run sets.
    editor.message_code = message_none;
    make_buffer(1, std::vector<uint8_t>(30, 9));
    // 30 buffer samples, 100 in the work area and a margin of 50 make 180: exactly that much free
    // space is refused, while the 181 below is enough.
    set_free_disk_space_for_tests(30 + 100 + 50);
    EXPECT_FALSE(run_main_loop(insert_click));
    EXPECT_EQ(editor.message_code, message_disk_full);
    editor.message_code = message_none;
    EXPECT_EQ(read_file_bytes("daten.tmp"), work_area);
    EXPECT_FALSE(file_exists("2616.tmp"));
    set_free_disk_space_for_tests(30 + 100 + 51);
    EXPECT_FALSE(run_main_loop(insert_click));
    EXPECT_EQ(editor.message_code, message_none);
    EXPECT_EQ(editor.sample_count, 130u);
}

TEST_F(CommandsTest, PlayingTheWorkAreaWritesTheRateAndPlaysEverySampleEvenOnAFullDisk) {
    const std::vector<uint8_t> samples = ramp(5000);
    enter_main_screen(samples, 165);
    editor.sample_rate = 8000;
    // With no free space at all, the whole sample can play only if no copy of it has to be written
    // first.
    set_free_disk_space_for_tests(0);
    EXPECT_FALSE(run_main_loop(script({click(112, 457), play_click, while_playing()})));
    EXPECT_EQ(editor.play_whole, 1);
    EXPECT_EQ(editor.message_code, message_none);
    ASSERT_TRUE(file_exists("daten.tmp"));
    EXPECT_FALSE(file_exists("14041212.tmp"));
    const std::vector<uint8_t> file = read_file_bytes("daten.tmp");
    // The work area came in with time constant 165, so this byte shows that playing stored the new
    // rate: 256 - 1000000 / 8000 = 131.
    EXPECT_EQ(file[30], time_constant_from_rate(8000));
    EXPECT_EQ(work_area_samples(), samples);
    EXPECT_TRUE(played_exactly(read_file_bytes(out_path), samples));
}

// The card plays a loaded file at its own time constant's true rate, also
// after the rate was stepped away and back; a rate of the user's or of
// packing plays at the time constant of the rate shown.
TEST_F(CommandsTest, PlaybackKeepsTheLoadedFilesTimeConstantUntilTheRateIsChanged) {
    const std::vector<uint8_t> samples = ramp(3000);
    // Begins with 131, so a constant left over from this first work area could not pass for the
    // loaded 165.
    enter_main_screen(ramp(10), 131);
    write_file_bytes("lied.voc", voice_file_bytes(samples, 165));
    editor.file_path = "lied.voc";
    ASSERT_TRUE(run_loading_flow());
    show_whole_sample();
    const std::vector<PointerPoll> rate_up = click(592, 397);
    const std::vector<PointerPoll> rate_down = click(592, 412);
    const std::vector<PointerPoll> pack = click(540, 375);
    // The cases run in order on one loaded file and build on each other. In whole numbers 256 -
    // 1000000 / 11000 is 166, so the 165 after stepping back shows that the loaded value was kept.
    // The device rate is 1000000 / (256 - time constant): 165 gives 1000000 / 91 = 10989, and 120
    // gives 1000000 / 136 = 7352.
    const struct {
        const char* what;
        std::vector<PointerPoll> before;
        int32_t sample_rate;
        uint8_t time_constant;
        int32_t device_rate_hz;
    } cases[] = {
        {"as loaded", {}, 11000, 165, 10989},
        {"stepped up", rate_up, 11100, 166, 11111},
        {"stepped back down", rate_down, 11000, 165, 10989},
        {"packed", pack, 7300, 120, 7352},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<PointerPoll> polls = c.before;
        polls = polls + click(112, 457);  // the play toggle: the whole sample
        EXPECT_FALSE(run_main_loop(script({polls, play_click, while_playing()})));
        EXPECT_EQ(editor.sample_rate, c.sample_rate);
        EXPECT_EQ(read_file_bytes("daten.tmp")[30], c.time_constant);
        EXPECT_EQ(audio_last_output_rate_hz(), c.device_rate_hz);
    }
}

// The part runs from m1 up to but not including m2, so m2 - m1 samples are played, and the view
// must still span the whole work area afterwards.
TEST_F(CommandsTest, PlayingThePartPlaysExactlyM1ToM2AndKeepsTheView) {
    const std::vector<uint8_t> samples = ramp(100000);
    enter_main_screen(samples);
    EXPECT_FALSE(run_main_loop(script({click(100, 100), click(130, 100, right_button), play_click, while_playing()})));
    const uint32_t m1 = mark_sample(100);
    const uint32_t m2 = mark_sample(130);
    EXPECT_TRUE(played_exactly(read_file_bytes(out_path),
                               std::vector<uint8_t>(samples.begin() + m1, samples.begin() + m2)));
    EXPECT_EQ(editor.view_start, 0u);
    EXPECT_EQ(editor.view_end, 100000u);
    EXPECT_EQ(editor.view_length, 100000u);
    EXPECT_EQ(editor.marked_length, m2 - m1);
    EXPECT_EQ(m2 - m1, length_between_marks() + 1) << "the marks gave one less than was played";
    EXPECT_FALSE(file_exists("14041212.tmp"));
    // The seconds readout then shows the samples played.
    EXPECT_FALSE(run_main_loop(click(632, 337)));
    char seconds[32] = {};
    // Divided as float and only then widened, because the texts are compared digit for digit. The
    // format pads with zeros to nine characters: 1.5 becomes 00001.500.
    std::snprintf(seconds, sizeof seconds, "%09.3f Sec.",
                  static_cast<double>(static_cast<float>(m2 - m1) / static_cast<float>(editor.sample_rate)));
    EXPECT_EQ(editor.length_text, seconds);
    EXPECT_FALSE(run_main_loop(click(632, 352)));

    // Without the space for its play file nothing plays.
    set_free_disk_space_for_tests(m2 - m1 + 50);
    // Unlike the whole sample, a part needs disk space to play: room for its samples plus 50 bytes
    // is still refused.
    EXPECT_FALSE(run_main_loop(script({play_click})));
    EXPECT_EQ(editor.message_code, message_disk_full);
}

TEST_F(CommandsTest, PlayingBuffer7NamesItInThePlayBoxAndKeepsTheName) {
    enter_main_screen(ramp(1000));
    editor.play_buffer = 7;
    const std::vector<uint8_t> buffer(20000, 60);
    make_buffer(7, buffer);
    // The polls run out while the box is up.
    EXPECT_FALSE(run_main_loop(play_buffer_click));
    EXPECT_EQ(editor.file_name, "SOUND.VOC") << "the loaded file's name, not the box's";
    EXPECT_GT(count_colour(295, 130, 380, 140, 15), 0) << "the name in the play box";
    // The run above broke off with the play box up, so the driver is stopped and allowed to finish
    // before the screen is entered again.
    driver_stop();
    EXPECT_TRUE(driver_finishes());

    enter_main_screen(ramp(1000));
    editor.play_buffer = 7;
    EXPECT_FALSE(run_main_loop(script({play_buffer_click, while_playing()})));
    EXPECT_EQ(editor.file_name, "SOUND.VOC");
    EXPECT_FALSE(file_exists("14041212.tmp"));

    // No buffer 8 was made, so the command must refuse and leave the loaded file's name alone.
    editor.play_buffer = 8;
    EXPECT_FALSE(run_main_loop(play_buffer_click));
    EXPECT_EQ(editor.message_code, message_missing_buffer);
    EXPECT_EQ(editor.file_name, "SOUND.VOC");
}

// The three cases fail on different checks: no voice file header, packed samples, too little
// space. Each must end with its own message and with daten.tmp, kopf.tmp, the path, the name and
// the sample count as before.
TEST_F(CommandsTest, ARefusedLoadKeepsTheWorkAreaPathAndName) {
    std::vector<uint8_t> packed = voice_file_bytes(ramp(500));
    // Byte 31 follows the time constant and tells how the samples are coded; plain samples have 0
    // there, so 1 marks this file as packed.
    packed[31] = 1;
    struct Case {
        std::vector<uint8_t> file;
        uint32_t free_bytes;
        uint8_t code;
    };
    // 0xFFFFFFFF free bytes keep the space check out of the first two cases. In the third, 533
    // bytes are refused although the samples alone take only 500.
    const std::vector<Case> cases = {
        {std::vector<uint8_t>(600, 'x'), 0xFFFFFFFFu, message_not_voice_file},
        {packed, 0xFFFFFFFFu, message_packed_file},
        {voice_file_bytes(ramp(500)), 533, message_disk_full},
    };
    for (const Case& c : cases) {
        enter_main_screen(ramp(100));
        editor.file_path = dir + "/SOUND.VOC";
        write_file_bytes("AAA.VOC", c.file);
        const std::vector<uint8_t> work_area = read_file_bytes("daten.tmp");
        const std::vector<uint8_t> header = read_file_bytes("kopf.tmp");
        set_free_disk_space_for_tests(c.free_bytes);
        // The message box is up when the polls run out.
        EXPECT_FALSE(run_main_loop(script({load_click, choose_first_file_polls()})));
        EXPECT_EQ(editor.message_code, c.code);
        EXPECT_EQ(editor.file_name, "SOUND.VOC");
        EXPECT_EQ(editor.file_path, dir + "/SOUND.VOC");
        EXPECT_EQ(read_file_bytes("daten.tmp"), work_area);
        EXPECT_EQ(read_file_bytes("kopf.tmp"), header);
        EXPECT_EQ(editor.sample_count, 100u);
    }
}

TEST_F(CommandsTest, ALoadShowsTheNewFile) {
    enter_main_screen(ramp(100));
    write_file_bytes("AAA.VOC", voice_file_bytes(std::vector<uint8_t>(500, 90), 156));  // 10000 Hz
    // Taken before the load, so that the later comparison shows the name was redrawn on screen and
    // not just changed in editor.file_name.
    const std::vector<uint8_t> name_field_before = screen_area(58, 286, 164, 298);
    EXPECT_FALSE(run_main_loop(script({load_click, choose_first_file_polls()})));
    EXPECT_EQ(editor.message_code, message_none);
    EXPECT_EQ(editor.file_name, "AAA.VOC");
    EXPECT_EQ(editor.sample_count, 500u);
    EXPECT_EQ(editor.sample_rate, 10000);
    EXPECT_EQ(editor.view_length, 500u);
    EXPECT_EQ(editor.marked_length, 500u);
    EXPECT_EQ(work_area_samples(), std::vector<uint8_t>(500, 90));
    EXPECT_NE(screen_area(58, 286, 164, 298), name_field_before);
    EXPECT_FALSE(looks_pressed(control_box(Control::load)));
}

TEST_F(CommandsTest, CancelInTheLoadSelectorChangesNothing) {
    enter_main_screen(ramp(100));
    const std::vector<uint8_t> work_area = read_file_bytes("daten.tmp");
    EXPECT_FALSE(run_main_loop(script({load_click, cancel_selector_polls()})));
    EXPECT_EQ(editor.message_code, message_none);
    EXPECT_EQ(editor.file_name, "SOUND.VOC");
    EXPECT_EQ(read_file_bytes("daten.tmp"), work_area);
}

// File Save writes where the loaded file lies: a choice cancelled in the
// selector, which opens elsewhere, does not move that.
TEST_F(CommandsTest, CancelInTheLoadSelectorKeepsWhereFileSaveWrites) {
    std::filesystem::create_directory("music");
    write_file_bytes("music/take.voc", voice_file_bytes(ramp(3000)));
    enter_main_screen(ramp(100));
    ASSERT_TRUE(load_named_file(dir + "/music/take.voc"));
    show_whole_sample();
    EXPECT_FALSE(run_main_loop(script({load_click, cancel_selector_polls()})));
    EXPECT_EQ(editor.file_path, dir + "/music/take.voc");
    run_command(Control::reverse);
    const std::vector<uint8_t> reversed = work_area_samples();
    // Guards the test itself: if reversing had changed nothing, the file would match below even
    // without a save.
    ASSERT_NE(reversed, ramp(3000));
    EXPECT_FALSE(run_main_loop(click_box(control_box(Control::save))));
    EXPECT_EQ(editor.message_code, 0);
    EXPECT_EQ(read_file_bytes("music/take.voc"), voice_file_bytes(reversed));
    EXPECT_FALSE(file_exists("take.voc"));
}

// The program ends while the play box is up, and the driver must be idle by then, which shows as
// status 0 after the exception.
TEST_F(CommandsTest, EndingTheProgramDuringAPlaybackStopsTheCardFirst) {
    use_disk_audio(false);  // real time: the buffer plays for seconds
    // The driver is taken down and set up again, so that it starts anew with real-time audio.
    driver_terminate();
    driver_init(0x220, driver_scan_irq(0x220), 16);
    enter_main_screen(ramp(1000));
    make_buffer(1, std::vector<uint8_t>(200000, 60));
    clear_quit_request();
    set_quit_handler(end_program_normally);
    use_scripted_pointer(script({play_buffer_click, std::vector<PointerPoll>(20, PointerPoll{0, 320, 200})}));
    // Starts at -1, so a main_loop that returned without ending the program would fail the check
    // for 0.
    int code = -1;
    // Here the end of the program arrives as a ProcessEnded exception, so the test goes on and can
    // ask the driver for its status.
    try {
        main_loop();
    } catch (const ProcessEnded& ended) {
        code = ended.code;
    }
    EXPECT_EQ(code, 0);
    EXPECT_EQ(driver_status(), 0);
}
