/*
 * Runs the recording functions against a capture device fed from a file and a pointer fed from a
 * script, then checks the sound files, the screen and the editor state they leave. A test writes
 * the input sound, sets the buffer number or rate in the editor state, scripts the pointer polls
 * and starts the recording. The recording ends on a right button, on lack of disk space, on a
 * driver error or when the script runs out. The fixture must have initialised the driver and
 * installed the quit handler before that.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/editor_state.h"
#include "platform/audio_device.h"
#include "platform/clock.h"
#include "platform/cp437.h"
#include "platform/disk.h"
#include "platform/disk_testing.h"
#include "platform/graphics.h"
#include "platform/pointer.h"
#include "platform/pointer_testing.h"
#include "platform/process.h"
#include "platform/process_testing.h"
#include "platform/quit.h"
#include "sound/loading.h"
#include "sound/scratch_store.h"
#include "sound/sound_driver.h"
#include "support/disk_audio.h"
#include "support/file_size_limit.h"
#include "support/screen_compare.h"
#include "support/voice_blocks.h"
#include "support/work_area.h"
#include "ui/message_box.h"
#include "ui/play_box.h"
#include "ui/record_box.h"
#include "ui/widgets.h"

namespace {

// Yields a repeatable sequence between 20 and 219 that repeats after 200 samples; index 29 gives
// 20 + 203 % 200 = 23. Neighbouring samples differ, so lost or shifted bytes show up in a
// comparison.
Bytes heard_sound(std::size_t count) {
    Bytes samples;
    for (std::size_t i = 0; i < count; ++i) samples.push_back(static_cast<uint8_t>(20 + (i * 7) % 200));
    return samples;
}

class RecordingTest : public DiskAudioTest {
protected:
    void SetUp() override {
        DiskAudioTest::SetUp();
        graphics_mode();
        ASSERT_EQ(driver_init(0x220, 5, 16), 0);
        driver_speaker(1);
        // A script that runs out ends the program through this handler, so a test that provokes
        // this finds the driver stopped and the recording file closed properly.
        set_quit_handler(stop_and_end);
        editor.sample_rate = 11000;
    }
};

TEST_F(RecordingTest, RightButtonEndsARecordingThatLandsInTheBuffer) {
    const Bytes heard = heard_sound(5000);
    write_file_bytes(in_path, heard);
    make_buffer(7, Bytes(200000, 7));  // an older, longer buffer of that number
    editor.record_buffer = 7;
    fill_screen_with_pattern();
    const std::vector<uint8_t> before = whole_screen();
    // Ten idle polls, one with the right button, then 300 idle ones as a reserve. The number left
    // over tells when the recording ended: more than 250 left means fewer than 50 were used after
    // the button.
    use_scripted_pointer(polls(10, 0) + polls(1, 2) + polls(300, 0));
    testing::internal::CaptureStdout();
    record_into_buffer();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_LE(scripted_polls_left(), 300) << "it ran until the right button";
    EXPECT_GT(scripted_polls_left(), 250) << "and ended soon after it";

    const Bytes buffer = buffer_samples(7);
    // The device goes on delivering silence once its input is used up, so the buffer is longer
    // than the 5000 samples heard. The ASSERT also protects the iterator arithmetic below from a
    // short buffer.
    ASSERT_GT(buffer.size(), heard.size());
    EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 5000), heard);
    // Silence is the value 128, the middle of unsigned 8-bit sound. The older buffer held 7 in all
    // its samples, so a remainder of it would lower this count.
    EXPECT_EQ(std::count(buffer.begin() + 5000, buffer.end(), uint8_t{128}), static_cast<long>(buffer.size() - 5000))
        << "after what was heard only the device's silence, nothing of the older buffer";
    EXPECT_FALSE(file_exists(recording_file));
    EXPECT_FALSE(file_exists("2616.VOC"));
    EXPECT_EQ(editor.recording_active, 0);
    EXPECT_EQ(driver_status(), 0);

    std::vector<uint8_t> expected = before;
    // Rows 271 to 281 are expected black, eleven in all; the end row 282 is not included. The rest
    // of the screen must match the pattern again.
    std::fill(expected.begin() + 271 * screen_width, expected.begin() + 282 * screen_width, uint8_t{0});
    EXPECT_EQ(whole_screen(), expected) << "the box is gone, the strip black";

    // The speaker is on again: a playback is heard.
    write_file_bytes("play.voc", voice_file({sound_block(131, heard)}));
    std::FILE* play = std::fopen("play.voc", "rb");
    ASSERT_EQ(driver_output(play), 0);
    ASSERT_TRUE(driver_finishes());
    std::fclose(play);
    EXPECT_TRUE(played_exactly(read_file_bytes(out_path), heard));
}

TEST_F(RecordingTest, RecordBoxInBothLanguages) {
    write_file_bytes(in_path, heard_sound(100));
    editor.record_buffer = 42;
    const struct {
        uint8_t english;
        const char* title;
        const char* hint;
    } cases[] = {{1, " Record in Buffer 042", "Right Mousebutton for End !"},
                 {0, "Aufnahme in Puffer 042", "Rechte Maustaste für Ende !"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        editor.english = c.english;
        graphics_mode();
        // Three polls without a button and then none: the next poll ends the program in the middle
        // of the recording.
        use_scripted_pointer(polls(3, 0));
        // The window closed while it records: the handler stops the driver,
        // which leaves a complete recording.
        EXPECT_THROW(record_into_buffer(), ProcessEnded);
        EXPECT_EQ(driver_status(), 0);
        RecordedVoice recorded;
        EXPECT_TRUE(parse_recording(read_file_bytes(recording_file), recorded));
        ASSERT_FALSE(screen_at_quit.empty());
        // Works on the picture taken when the program ended, since the live screen is reused for
        // the reference further down.
        const std::vector<uint8_t> recorded_screen = screen_at_quit;
        const auto at = [&](int x, int y) { return recorded_screen[static_cast<std::size_t>(y * screen_width + x)]; };
        // White along the top and left and dark grey along the bottom and right form the raised
        // edge of the box; the last point checks its grey face.
        EXPECT_EQ(at(200, 112), 15);
        EXPECT_EQ(at(300, 112), 15);
        EXPECT_EQ(at(200, 140), 15);
        EXPECT_EQ(at(300, 162), 8);
        EXPECT_EQ(at(440, 140), 8);
        EXPECT_EQ(at(435, 155), 7);

        // The inside holds exactly the two texts on the grey face.
        graphics_mode();
        set_fill(7);
        // The area stops one pixel short of the outline at x 200 and 440 and y 112 and 162, so it
        // compares the face and the texts alone.
        fill_bar(201, 113, 439, 161);
        draw_shadow_text(231, 116, cp437(c.title), 8, 15);
        draw_shadow_text(215, 130, cp437(c.hint), 8, 15);
        const std::vector<uint8_t> reference = screen_area(201, 113, 439, 161);
        std::vector<uint8_t> inside;
        for (int y = 113; y <= 161; ++y) {
            // Collected row by row, the order in which screen_area returns its pixels.
            for (int x = 201; x <= 439; ++x) inside.push_back(at(x, y));
        }
        EXPECT_EQ(inside, reference);
    }
}

TEST_F(RecordingTest, LittleFreeSpaceStopsAtTheFirstPassAndStillGivesABuffer) {
    write_file_bytes(in_path, heard_sound(100));
    for (uint32_t free_bytes : {0u, 1000u}) {
        SCOPED_TRACE(free_bytes);
        // Removes the buffer left by the previous pass; otherwise the check for its existence
        // could succeed without a new recording.
        std::filesystem::remove(buffer_file_name(3));
        set_free_disk_space_for_tests(free_bytes);
        editor.record_buffer = 3;
        use_scripted_pointer(polls(200, 0));
        record_into_buffer();
        // At most three of the 200 idle polls may be used, so it is the lack of space that ends
        // the recording.
        EXPECT_GE(scripted_polls_left(), 197) << "no right button needed";
        EXPECT_TRUE(file_exists(buffer_file_name(3)));
        EXPECT_FALSE(file_exists(recording_file));
    }
}

TEST_F(RecordingTest, RateAndTimeLimitFollowTheWorkAreaRate) {
    write_file_bytes(in_path, heard_sound(100));
    // Twice 13200000 bytes beyond the first 1000.
    set_free_disk_space_for_tests(26401000u);
    const struct {
        int32_t sample_rate;
        int32_t recorded_hz;
        uint8_t time_constant;
        uint32_t seconds;
    } cases[] = {{22000, 13000, 180, 1000}, {13000, 13000, 180, 1015}, {8000, 8000, 131, 1650}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sample_rate);
        editor.sample_rate = c.sample_rate;
        use_scripted_pointer(polls(3, 0) + polls(1, 2) + polls(100, 0));
        record_to_file("rec.voc");
        EXPECT_EQ(editor.recording_active, 0);
        // The device is asked for the rate it was really opened with; a requested 22000 is held
        // down to 13000.
        EXPECT_EQ(audio_last_capture_rate_hz(), c.recorded_hz);
        RecordedVoice recorded;
        ASSERT_TRUE(parse_recording(read_file_bytes("rec.voc"), recorded));
        ASSERT_FALSE(recorded.time_constants.empty());
        for (uint8_t tc : recorded.time_constants) EXPECT_EQ(tc, c.time_constant);
        // The count drops once a clock second: at most a few in this short run.
        EXPECT_LE(record_seconds_left, c.seconds);
        // The limit of four seconds below the start value allows for clock seconds passing while
        // the test runs, yet still catches a limit worked out from the wrong rate.
        EXPECT_GE(record_seconds_left, c.seconds - 4);
    }
}

// A buffer recorded beside a loaded file plays at that file's time constant:
// the card records at its true rate.
TEST_F(RecordingTest, ALoadedFilesTimeConstantSetsTheRecordingRate) {
    write_file_bytes(in_path, heard_sound(100));
    write_file_bytes("lied.voc", voice_file_bytes(ramp(100), 165));
    editor.file_path = "lied.voc";
    ASSERT_TRUE(run_loading_flow());
    // The rounded rate in the editor state is 11000, so the 10989 expected below can't come from
    // this field and has to be derived from the file's time constant.
    ASSERT_EQ(editor.sample_rate, 11000);
    use_scripted_pointer(polls(3, 0) + polls(1, 2) + polls(100, 0));
    record_to_file("rec.voc");
    // A time constant of 165 stands for 1000000 / (256 - 165) = 10989 samples a second.
    EXPECT_EQ(audio_last_capture_rate_hz(), 10989);
    RecordedVoice recorded;
    ASSERT_TRUE(parse_recording(read_file_bytes("rec.voc"), recorded));
    ASSERT_FALSE(recorded.time_constants.empty());
    for (uint8_t tc : recorded.time_constants) EXPECT_EQ(tc, 165);
}

TEST_F(RecordingTest, DriverErrorIsReportedOnTheConsole) {
    write_file_bytes(in_path, heard_sound(20000));
    use_scripted_pointer(polls(1000, 0));
    testing::internal::CaptureStderr();
    // The recording passes the file size limit; what is captured of the
    // console stays well below it.
    ignore_write_signals();
    {
        // The 20000 samples of input can't fit into 4096 bytes, so writing fails partway. Crossing
        // such a limit raises a signal that by default ends the process, which is why write
        // signals are ignored first. The block keeps the limit to the recording alone.
        const FileSizeLimit limit(4096);
        record_to_file("rec.voc");
    }
    const std::string console = testing::internal::GetCapturedStderr();
    EXPECT_NE(console.find("FEHLER BEI DER AUFNAHME !\n"), std::string::npos) << console;
    EXPECT_EQ(editor.recording_active, 0);
}

// Both failures must be found before the first pointer poll and before the old buffer is touched.
// The message code tells them apart.
TEST_F(RecordingTest, NothingRecordedLeavesTheBufferAsItWas) {
    make_buffer(3, {1, 2, 3});
    editor.record_buffer = 3;
    const struct {
        const char* name;
        bool heard;
        bool file_blocked;
    } cases[] = {{"the capture device does not open", false, false},
                 {"the recording file cannot be made", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without the input file the capture device can't open, so removing it sets up the first
        // case; the second case writes it again.
        std::filesystem::remove(in_path);
        if (c.heard) write_file_bytes(in_path, heard_sound(100));
        // A directory under the recording's name makes creating the file fail while the device
        // itself works.
        if (c.file_blocked) std::filesystem::create_directory(recording_file);
        use_scripted_pointer({});  // a poll would end the program
        record_into_buffer();
        EXPECT_EQ(buffer_samples(3), (Bytes{1, 2, 3}));
        // A directory in the way is not the editor's to remove.
        EXPECT_EQ(file_exists(recording_file), c.file_blocked);
        EXPECT_EQ(editor.message_code, c.file_blocked ? message_work_files : message_no_capture_device);
        EXPECT_EQ(editor.recording_active, 0);
    }
}

}  // namespace
