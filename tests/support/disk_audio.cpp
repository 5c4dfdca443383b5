/*
 * Points SDL's audio at files in the test's directory, so a test can feed the capture device known
 * samples and afterwards check the bytes the output device received. SetUp chooses the paths and
 * the environment before a test opens the driver; TearDown ends the driver before the scratch
 * directory's own teardown. The free functions wait for the driver, check its output and
 * recordings, and script pointer polls.
 */
#include "support/disk_audio.h"

#include <algorithm>
#include <cstdlib>

#include "platform/audio_device.h"
#include "platform/graphics.h"
#include "platform/process.h"
#include "platform/pointer.h"
#include "platform/quit.h"
#include "sound/sound_driver.h"
#include "support/screen_compare.h"
#include "support/waiting.h"
#include "ui/play_box.h"
#include "ui/play_box_testing.h"

void DiskAudioTest::SetUp() {
    ScratchDirTest::SetUp();
    out_path = dir + "/out.raw";
    in_path = dir + "/in.raw";
    use_disk_audio(true);
}

void DiskAudioTest::TearDown() {
    driver_terminate();
    set_quit_handler(nullptr);
    ScratchDirTest::TearDown();
}

// SDL reads these variables when audio is opened, so a change of speed must come before that. With
// fast off the delay variable is removed, since the one set by SetUp would still apply.
void DiskAudioTest::use_disk_audio(bool fast) {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", out_path.c_str(), 1);
    setenv("SDL_DISKAUDIOFILEIN", in_path.c_str(), 1);
    if (fast) {
        setenv("SDL_DISKAUDIODELAY", "1", 1);
    } else {
        unsetenv("SDL_DISKAUDIODELAY");
    }
}

bool driver_finishes() {
    return wait_until([] { return driver_status() == 0; });
}

bool captured_at_least(uint64_t samples) {
    // The count is taken from here on, so samples delivered before the call do not satisfy the
    // wait.
    const uint64_t start = audio_samples_captured();
    return wait_until([&] { return audio_samples_captured() - start >= samples; });
}

::testing::AssertionResult played_exactly(const std::vector<uint8_t>& device_bytes,
                                          const std::vector<uint8_t>& samples) {
    const auto run = std::search(device_bytes.begin(), device_bytes.end(), samples.begin(), samples.end());
    if (run == device_bytes.end()) {
        return ::testing::AssertionFailure() << "the " << samples.size() << " samples are not one run in the "
                                             << device_bytes.size() << " bytes the device received";
    }
    const auto sdl_silence = [](uint8_t b) { return b == 128; };
    const auto after = run + static_cast<std::ptrdiff_t>(samples.size());
    if (!std::all_of(device_bytes.begin(), run, sdl_silence)) {
        return ::testing::AssertionFailure() << "something other than silence before the run";
    }
    if (!std::all_of(after, device_bytes.end(), sdl_silence)) {
        return ::testing::AssertionFailure() << "something other than silence after the run, at byte "
                                             << (std::find_if_not(after, device_bytes.end(), sdl_silence) -
                                                 device_bytes.begin());
    }
    return ::testing::AssertionSuccess();
}

bool parse_recording(const std::vector<uint8_t>& file, RecordedVoice& recorded) {
    recorded = RecordedVoice{};
    if (file.size() < 27) {
        ADD_FAILURE() << "a recording of " << file.size() << " bytes";
        return false;
    }
    recorded.header.assign(file.begin(), file.begin() + 26);
    // Each block is a type byte 1, a three-byte length with the low byte first, a time constant, a
    // zero byte and the samples. The length counts from the time constant, so length 5 means 3
    // samples and the next block starts 9 bytes on.
    std::size_t at = 26;
    while (at < file.size() && file[at] == 1) {
        // A block head cut short leaves the loop and fails the terminator check, since file[at] is
        // still 1.
        if (at + 6 > file.size()) break;
        const std::size_t length = file[at + 1] | file[at + 2] << 8 | file[at + 3] << 16;
        if (length < 2 || file[at + 5] != 0 || at + 4 + length > file.size()) {
            ADD_FAILURE() << "a broken sound-data block at " << at;
            return false;
        }
        recorded.time_constants.push_back(file[at + 4]);
        recorded.samples.insert(recorded.samples.end(), file.begin() + static_cast<std::ptrdiff_t>(at + 6),
                                file.begin() + static_cast<std::ptrdiff_t>(at + 4 + length));
        at += 4 + length;
    }
    if (at + 1 != file.size() || file[at] != 0) {
        ADD_FAILURE() << "the recording does not end with its terminator right after its blocks (at " << at
                      << " of " << file.size() << ")";
        return false;
    }
    return true;
}

std::vector<uint8_t> screen_at_quit;

void stop_and_end() {
    screen_at_quit = whole_screen();
    driver_stop();
    // A failed expectation does not stop here, so end_process is still reached.
    EXPECT_TRUE(driver_finishes()) << "the driver did not stop";
    end_process(0);
}

std::vector<PointerPoll> polls(int count, int buttons) {
    return std::vector<PointerPoll>(static_cast<std::size_t>(count), PointerPoll{buttons, 320, 240});
}

std::vector<PointerPoll> operator+(std::vector<PointerPoll> a, const std::vector<PointerPoll>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

void DiskAudioTest::ready_card_for_clicks() {
    write_file_bytes(in_path, std::vector<uint8_t>(20000, 90));
    write_file_bytes(out_path, {});
    set_pass_pacing_for_tests(false);
    graphics_mode();
    // A failed ASSERT leaves only this function, with the speaker not turned on; the calling test
    // goes on.
    ASSERT_EQ(driver_init(0x220, driver_scan_irq(0x220), 16), 0);
    driver_speaker(1);
}
