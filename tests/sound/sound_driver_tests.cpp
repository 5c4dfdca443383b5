/*
 * Tests the driver from both ends: voice files are played into a device that writes what it
 * receives to out_path, and recordings are taken from a device that reads its input from in_path.
 * driver_output and driver_input return while the sound is still running, and driver_status stays
 * nonzero until it ends. A test therefore waits with driver_finishes before it closes the file
 * handle it lent to the driver. Only then are the bytes compared, either those the device received
 * or those in the recorded file.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/audio_device.h"
#include "sound/sound_driver.h"
#include "support/disk_audio.h"
#include "support/voice_blocks.h"
#include "support/voice_peers.h"
#include "support/waiting.h"
#include "support/work_area.h"

namespace {

// Shared playback path for the output tests. play_to_end initialises the driver anew on each call,
// so one test can play several files in a row.
class SoundDriverTest : public DiskAudioTest {
protected:
    // Plays the file to its end and gives what the device received.
    std::vector<uint8_t> play_to_end(const std::string& name) {
        EXPECT_EQ(driver_init(0x220, driver_scan_irq(0x220), 16), 0);
        std::FILE* file = std::fopen(name.c_str(), "rb");
        EXPECT_NE(file, nullptr);
        // Leaves with an empty result, since the ASSERT macros can only be used in functions that
        // return void.
        if (file == nullptr) return {};
        EXPECT_EQ(driver_output(file), 0);
        // The driver goes on reading the file after driver_output has returned, as a long file
        // does not fit into its ring. Closing the handle before this wait would cut the sound off.
        EXPECT_TRUE(driver_finishes());
        std::fclose(file);
        return read_file_bytes(out_path);
    }
};

Bytes samples_from(int first, std::size_t count) {
    Bytes samples;
    // Values run from 1 to 250 and then repeat, so 0 never occurs. The first argument shifts the
    // start: 0 begins with 1, 7 with 8 and 50 with 51, which makes a lost, doubled or swapped
    // stretch visible where blocks meet.
    for (std::size_t i = 0; i < count; ++i) samples.push_back(static_cast<uint8_t>(1 + (first + i) % 250));
    return samples;
}

TEST_F(SoundDriverTest, CardAddressesPickDefaultAndListedDevices) {
    // The disk driver lists one device: 0x210 is it, 0x220 the default.
    const struct {
        uint16_t io_base;
        int answer;
    } cases[] = {{0x220, 4}, {0x210, 4}, {0x230, 0}, {0x240, 0}, {0x250, 0}, {0x260, 0}, {0x200, 0}, {0x270, 0}};
    for (const auto& c : cases) {
        // Only the bit of value 4 is compared; other bits of the answer may be set without failing
        // the test.
        EXPECT_EQ(driver_detect_card(c.io_base) & 4, c.answer) << std::hex << c.io_base;
    }
}

// The rate is the one the device really ran at: time constant 165 gives 1000000 / 91 = 10989, not
// the rounded 11000.
struct PlayCase {
    const char* name;
    Bytes file;
    Bytes expected;
    int32_t rate_hz;
};

TEST_F(SoundDriverTest, PlaysEveryBlockKindExactly) {
    const Bytes a = samples_from(0, 1000);
    const Bytes b = samples_from(7, 16378);
    const Bytes c = samples_from(50, 300);
    const Bytes long_run = samples_from(3, 150000);  // more than the driver's ring holds
    // A silence block holds its length less one, so the block of 100 below lasts 101 samples. The
    // driver fills them with 127.
    const Bytes quiet(101, 127);
    // The repeat case expects the enclosed block once, although its start block carries a count of
    // 2: the driver passes over repeat markers without looping.
    const PlayCase cases[] = {
        // The device runs at the time constant's true rate, 1000000 / (256 - tc),
        // not at the rounded rate the editor shows.
        {"one block", voice_file({sound_block(165, a)}), a, 10989},
        {"several blocks", voice_file({sound_block(131, a), sound_block(131, b), sound_block(131, c)}),
         concat({a, b, c}), 8000},
        {"continuation blocks", voice_file({sound_block(166, a), continuation_block(b), continuation_block(c)}),
         concat({a, b, c}), 11111},
        {"silence block", voice_file({sound_block(165, a), silence_block(100, 165), sound_block(165, c)}),
         concat({a, quiet, c}), 10989},
        {"44100 Hz as sox writes it", voice_file({sound_block(233, a)}), a, 43478},
        {"text, marker and repeat blocks add nothing",
         voice_file({text_block("hallo"), sound_block(131, a), marker_block(3), repeat_start_block(2),
                     continuation_block(c), repeat_end_block()}),
         concat({a, c}), 8000},
        {"a long file", voice_file({sound_block(131, long_run)}), long_run, 8000},
    };
    for (const PlayCase& pc : cases) {
        SCOPED_TRACE(pc.name);
        write_file_bytes("play.voc", pc.file);
        EXPECT_TRUE(played_exactly(play_to_end("play.voc"), pc.expected));
        EXPECT_EQ(audio_last_output_rate_hz(), pc.rate_hz);
        EXPECT_EQ(driver_error(), 0);
    }
}

TEST_F(SoundDriverTest, SilenceKeepsItsLengthAtTheRateAlreadyPlaying) {
    // 51 samples of silence at 5000 Hz last as long as 102 at 10000 Hz.
    const Bytes a = samples_from(0, 500);
    // Time constant 156 means 1000000 / 100 = 10000 Hz and 56 means 1000000 / 200 = 5000 Hz. The
    // device keeps its rate, so the driver has to convert the number of silent samples.
    write_file_bytes("play.voc", voice_file({sound_block(156, a), silence_block(50, 56), sound_block(156, a)}));
    EXPECT_TRUE(played_exactly(play_to_end("play.voc"), concat({a, Bytes(102, 127), a})));
}

TEST_F(SoundDriverTest, ContinuesFromTheBlockOffsetOfTheHeader) {
    Bytes file = voice_file({sound_block(131, samples_from(0, 40))});
    // Four bytes of padding after the header, and the offset saying so.
    file.insert(file.begin() + 26, {9, 9, 9, 9});
    // Byte 20 is the low byte of the offset to the first block, now 26 + 4 = 30. A driver that
    // started at 26 regardless would take the padding byte 9 for a block type.
    file[20] = 30;
    write_file_bytes("play.voc", file);
    EXPECT_TRUE(played_exactly(play_to_end("play.voc"), samples_from(0, 40)));
}

TEST_F(SoundDriverTest, WrongCheckWordPlaysNothing) {
    const Bytes a = samples_from(0, 1000);
    Bytes file = voice_file({sound_block(131, a)});
    // The check word is the inverted version plus 0x1234 in 16 bits: 0xFEF5 + 0x1234 gives 0x1129
    // for version 0x010A. One changed bit pattern in the low byte is enough for a refusal.
    file[24] = 0x2A;  // 0x112A does not fit version 0x010A
    write_file_bytes("play.voc", file);
    ASSERT_EQ(driver_init(0x220, 5, 16), 0);
    std::FILE* handle = std::fopen("play.voc", "rb");
    ASSERT_NE(handle, nullptr);
    EXPECT_NE(driver_output(handle), 0);
    // The refusal comes from driver_output itself, so nothing is running and no wait is needed
    // before the handle is closed.
    EXPECT_EQ(driver_status(), 0);
    std::fclose(handle);
    driver_terminate();
    EXPECT_FALSE(file_exists(out_path)) << "no device was opened";
}

TEST_F(SoundDriverTest, CheckWordOfOtherVersionsIsAccepted) {
    // Version 0x0114, as ffmpeg writes it: check word 0x111F.
    const Bytes a = samples_from(0, 200);
    Bytes file = voice_file({sound_block(131, a)});
    // Both words are stored low byte first. For version 0x0114 the sum is 0xFEEB + 0x1234, which
    // leaves 0x111F in 16 bits, so the driver must compute the word and not compare it with a
    // constant.
    file[22] = 0x14;
    file[23] = 0x01;
    file[24] = 0x1F;
    file[25] = 0x11;
    write_file_bytes("play.voc", file);
    EXPECT_TRUE(played_exactly(play_to_end("play.voc"), a));
}

TEST_F(SoundDriverTest, PlaysRealFilesAsTheirOwnToolsDecodeThem) {
    const std::string monkey = shared_fixture("monkey.voc");
    if (monkey.empty()) GTEST_SKIP() << "the shared fixture monkey.voc is not beside the checkout";
    Bytes decoded;
    // A skip ends the test at once, so without sox the ffmpeg half below does not run either.
    if (!sox_read_samples(monkey, decoded)) GTEST_SKIP() << "sox is not installed";
    // The file is one sound block: 1685 bytes less the header, the six bytes of block header and
    // the terminator leave 1652 samples.
    ASSERT_EQ(decoded.size(), 1685u - 26 - 6 - 1);
    EXPECT_TRUE(played_exactly(play_to_end(monkey), decoded));

    // ffmpeg writes a sound-data block followed by continuation blocks.
    if (!ffmpeg_write_voice("sine.voc", 11025, 0.5)) GTEST_SKIP() << "ffmpeg is not installed";
    ASSERT_TRUE(ffmpeg_read_samples("sine.voc", decoded));
    EXPECT_TRUE(played_exactly(play_to_end("sine.voc"), decoded));
}

TEST_F(SoundDriverTest, StopEndsPlaybackEarly) {
    use_disk_audio(false);  // real time: ten seconds if nothing stops it
    const Bytes a = samples_from(0, 80000);
    write_file_bytes("play.voc", voice_file({sound_block(131, a)}));
    ASSERT_EQ(driver_init(0x220, 5, 16), 0);
    std::FILE* handle = std::fopen("play.voc", "rb");
    ASSERT_NE(handle, nullptr);
    // Read before playback starts, so that the wait below notices even the first samples handed
    // over.
    const uint64_t handed_before = audio_samples_handed();
    ASSERT_EQ(driver_output(handle), 0);
    EXPECT_NE(driver_status(), 0);
    EXPECT_NE(driver_output(handle), 0) << "a second output while one plays";
    // Stopping before anything has reached the device would leave no samples to search for.
    EXPECT_TRUE(wait_until([&] { return audio_samples_handed() != handed_before; })) << "nothing reached the device";
    driver_stop();
    EXPECT_TRUE(driver_finishes());
    std::fclose(handle);
    driver_terminate();
    const Bytes device = read_file_bytes(out_path);
    const Bytes first(a.begin(), a.begin() + 100);
    // The start of the sound is searched for, not expected at offset 0, so the device may receive
    // other bytes before it.
    EXPECT_NE(std::search(device.begin(), device.end(), first.begin(), first.end()), device.end());
    // Half of the data is 40000 bytes, or five seconds at 8000 Hz, which leaves a slow machine
    // ample time to act on the stop.
    EXPECT_LT(device.size(), a.size() / 2) << "stopped long before the end";
}

TEST_F(SoundDriverTest, SpeakerOffPlaysSilence) {
    const Bytes a = samples_from(0, 3000);
    write_file_bytes("play.voc", voice_file({sound_block(131, a)}));
    // Set before play_to_end initialises the driver, so the setting has to outlast driver_init.
    driver_speaker(0);
    const Bytes device = play_to_end("play.voc");
    EXPECT_FALSE(device.empty());
    // 128 is the middle of unsigned 8-bit sound. The file is still played to its end, but each
    // byte the device gets is silence.
    EXPECT_EQ(std::count(device.begin(), device.end(), uint8_t{128}), static_cast<long>(device.size()));
    driver_speaker(1);
    EXPECT_TRUE(played_exactly(play_to_end("play.voc"), a));
}

class SoundDriverInputTest : public DiskAudioTest {};

TEST_F(SoundDriverInputTest, RecordsACompleteVoiceFile) {
    const Bytes heard = samples_from(11, 5000);
    write_file_bytes(in_path, heard);
    ASSERT_EQ(driver_init(0x220, 5, 16), 0);
    std::FILE* file = std::fopen("rec.voc", "wb");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(driver_input(file, 11000), 0);
    EXPECT_NE(driver_status(), 0);
    // Waiting for this many bytes makes the recording spill into a second block, which is checked
    // below.
    ASSERT_TRUE(captured_at_least(40000));  // the heard bytes, then the device's silence
    driver_stop();
    // The recording must be complete before the handle is closed, and closing flushes the last
    // bytes before the file is read back.
    ASSERT_TRUE(driver_finishes());
    EXPECT_EQ(driver_error(), 0);
    std::fclose(file);

    RecordedVoice recorded;
    ASSERT_TRUE(parse_recording(read_file_bytes("rec.voc"), recorded));
    EXPECT_EQ(recorded.header, standard_header_bytes());
    ASSERT_GE(recorded.time_constants.size(), 2u) << "more than one block's worth";
    // 1000000 / 11000 is 90 with the remainder dropped, and 256 - 90 = 166. The capture device
    // still runs at the requested 11000 Hz.
    for (uint8_t tc : recorded.time_constants) EXPECT_EQ(tc, 166);
    ASSERT_GE(recorded.samples.size(), 40000u);
    EXPECT_EQ(Bytes(recorded.samples.begin(), recorded.samples.begin() + 5000), heard);
    EXPECT_EQ(std::count(recorded.samples.begin() + 5000, recorded.samples.end(), uint8_t{128}),
              static_cast<long>(recorded.samples.size() - 5000));
    EXPECT_EQ(audio_last_capture_rate_hz(), 11000);

    Bytes sox_samples;
    if (!sox_read_samples("rec.voc", sox_samples)) GTEST_SKIP() << "sox is not installed";
    EXPECT_EQ(sox_samples, recorded.samples) << "sox reads the recording as the editor does";
}

TEST_F(SoundDriverInputTest, StopAtOnceStillGivesAWholeFile) {
    write_file_bytes(in_path, samples_from(0, 100));
    std::FILE* file = std::fopen("rec.voc", "wb");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(driver_input(file, 8000), 0);
    // No wait for captured bytes here, so the recording may hold no block at all. The loop over
    // the time constants then checks nothing, and the valid file structure is what counts.
    driver_stop();
    ASSERT_TRUE(driver_finishes());
    std::fclose(file);
    RecordedVoice recorded;
    EXPECT_TRUE(parse_recording(read_file_bytes("rec.voc"), recorded));
    for (uint8_t tc : recorded.time_constants) EXPECT_EQ(tc, 131);
}

TEST_F(SoundDriverInputTest, FullDiskEndsTheRecordingWithAnError) {
    write_file_bytes(in_path, samples_from(0, 100));
    // On Linux this device opens for writing but fails each write as if the disk were full. Nobody
    // calls driver_stop, so the driver has to end the recording by itself.
    std::FILE* full = std::fopen("/dev/full", "wb");
    if (full == nullptr) GTEST_SKIP() << "/dev/full is not there";
    ASSERT_EQ(driver_input(full, 8000), 0);
    ASSERT_TRUE(driver_finishes()) << "the first block that cannot be written ends the recording";
    EXPECT_NE(driver_error(), 0);
    std::fclose(full);
}

TEST_F(SoundDriverInputTest, NoCaptureDeviceStartsNothing) {
    // The disk driver's capture device does not open without its input file.
    std::FILE* file = std::fopen("rec.voc", "wb");
    ASSERT_NE(file, nullptr);
    EXPECT_NE(driver_input(file, 8000), 0);
    EXPECT_EQ(driver_status(), 0);
    std::fclose(file);
    // The refusal must come before the header is written, or the file would not be empty.
    EXPECT_TRUE(read_file_bytes("rec.voc").empty());
}

}  // namespace
