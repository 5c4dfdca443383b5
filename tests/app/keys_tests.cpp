// The main screen's keys: each does what a click on its button does, and
// only where that button could be clicked.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/control_table.h"
#include "core/editor_state.h"
#include "platform/pointer.h"
#include "platform/pointer_testing.h"
#include "sound/scratch_store.h"
#include "sound/sound_driver.h"
#include "support/app_session.h"
#include "support/dialog_clicks.h"
#include "support/disk_audio.h"
#include "support/work_area.h"
#include "ui/play_box.h"
#include "ui/play_box_testing.h"

namespace {

class KeysTest : public DiskAudioTest {
protected:
    void SetUp() override {
        DiskAudioTest::SetUp();
        write_file_bytes("song.voc", voice_file_bytes({1, 2, 3}));
        write_file_bytes("other.voc", voice_file_bytes(std::vector<uint8_t>(500, 77), 165));
    }
    void enter(const std::vector<uint8_t>& samples) {
        enter_main_screen(samples);
        editor.file_path = dir + "/song.voc";
        editor.file_name = "song.voc";
    }
};

// The samples of a voice file of one block, as File Save writes it.
std::vector<uint8_t> saved_samples(const std::string& path) {
    const std::vector<uint8_t> bytes = read_file_bytes(path);
    if (bytes.size() < work_area_overhead) return {};
    return {bytes.begin() + work_area_data_offset, bytes.end() - 1};
}

std::vector<PointerPoll> key(Key pressed) { return {PointerPoll{0, 620, 290, pressed}}; }
std::vector<PointerPoll> waiting(int count) { return std::vector<PointerPoll>(count, PointerPoll{0, 620, 290}); }

}  // namespace

TEST_F(KeysTest, CtrlSSavesAsFileSaveDoesAndOnlyWithAMarkedPart) {
    enter(ramp(2000));
    EXPECT_FALSE(run_main_loop(key(Key::ctrl_s)));
    EXPECT_EQ(editor.message_code, message_none);
    EXPECT_EQ(saved_samples("song.voc"), ramp(2000));
    EXPECT_FALSE(looks_pressed(control_box(Control::save)));

    enter({10});
    EXPECT_FALSE(run_main_loop(key(Key::ctrl_s)));
    EXPECT_EQ(saved_samples("song.voc"), ramp(2000));
}

TEST_F(KeysTest, CtrlQEndsAsExitDoes) {
    enter(ramp(100));
    EXPECT_TRUE(run_main_loop(script({key(Key::ctrl_q), waiting(3)})));
    EXPECT_EQ(scripted_polls_left(), 3) << "the pass that took the key was the last";
    EXPECT_TRUE(looks_pressed(control_box(Control::exit)));
}

TEST_F(KeysTest, CtrlOOpensTheSelectorWhoseKeysStayItsOwn) {
    enter(ramp(100));
    // Inside the selector, Ctrl+Q and Space are nothing; its Cancel keeps the sample.
    EXPECT_FALSE(run_main_loop(script({key(Key::ctrl_o), key(Key::ctrl_q), key(Key::space), cancel_selector_polls(),
                                       waiting(2)})));
    EXPECT_EQ(scripted_polls_left(), 0);
    EXPECT_EQ(editor.file_name, "song.voc");
    EXPECT_EQ(work_area_samples(), ramp(100));

    EXPECT_FALSE(run_main_loop(script({key(Key::ctrl_o), choose_first_file_polls(), waiting(2)})));
    EXPECT_EQ(editor.file_name, "other.voc");
    EXPECT_EQ(work_area_samples(), std::vector<uint8_t>(500, 77));
}

TEST_F(KeysTest, SpacePlaysAsThePlayButtonWithItsScope) {
    ready_card_for_clicks();
    // Paced as in a real run, so that the device gets its time between polls.
    set_pass_pacing_for_tests(true);
    const std::vector<uint8_t> samples = ramp(3000);
    enter(samples);
    editor.play_whole = 1;
    std::vector<PointerPoll> polls = key(Key::space);
    // The fast device has played it all long before the polls run out.
    for (int round = 0; round < 1000; ++round) polls.push_back(PointerPoll{0, 620, 290});
    EXPECT_FALSE(run_main_loop(polls));
    EXPECT_TRUE(played_exactly(read_file_bytes(out_path), samples));
}

TEST_F(KeysTest, EscapeStopsAPlaybackAndTheMainScreenTakesTheNextKey) {
    use_disk_audio(false);  // as fast as a real card: 200000 samples take 18 s
    ready_card_for_clicks();
    // Paced as in a real run, so that the device gets its time between polls.
    set_pass_pacing_for_tests(true);
    enter(ramp(200000));
    editor.play_whole = 1;
    EXPECT_TRUE(run_main_loop(script({key(Key::space), waiting(5), key(Key::escape), key(Key::ctrl_q)})));
    EXPECT_EQ(driver_status(), 0);
    EXPECT_LT(read_file_bytes(out_path).size(), 200000u);
    EXPECT_EQ(work_area_samples(), ramp(200000));
}

// Over unsaved changes Ctrl+Q during a playback stops it, as closing the
// window does, and then asks: Escape goes on, N ends.
TEST_F(KeysTest, CtrlQWhilePlayingOverChangesStopsItAndAsks) {
    use_disk_audio(false);
    ready_card_for_clicks();
    set_pass_pacing_for_tests(true);
    for (const bool ends : {false, true}) {
        enter(ramp(200000));
        editor.play_whole = 1;
        run_command(Control::volume_up);
        ASSERT_TRUE(editor.work_area_changed);
        const std::vector<uint8_t> edited = work_area_samples();
        EXPECT_EQ(run_main_loop(script({key(Key::space), waiting(5), key(Key::ctrl_q),
                                        key(ends ? Key::n : Key::escape), waiting(2)})),
                  ends);
        EXPECT_EQ(scripted_polls_left(), ends ? 2 : 0);
        EXPECT_EQ(driver_status(), 0);
        EXPECT_LT(read_file_bytes(out_path).size(), 200000u);
        EXPECT_EQ(work_area_samples(), edited);
        EXPECT_EQ(saved_samples("song.voc"), std::vector<uint8_t>({1, 2, 3}));
    }
}

TEST_F(KeysTest, EscapeStopsARecording) {
    use_disk_audio(false);
    ready_card_for_clicks();
    // Paced as in a real run, so that the device gets its time between polls.
    set_pass_pacing_for_tests(true);
    enter(ramp(100));
    editor.record_buffer = 9;
    EXPECT_TRUE(run_main_loop(script({click_box(control_box(Control::record)), waiting(5), key(Key::escape),
                                      waiting(1), key(Key::ctrl_q)})));
    EXPECT_EQ(driver_status(), 0);
    EXPECT_TRUE(buffer_exists(9));
}
