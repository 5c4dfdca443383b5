/*
 * Checks the path from decoded float frames to an 8-bit voice file and back through the editor.
 * Frames come from a callable that hands them out in pieces, the writer turns them into dithered
 * samples in blocks, and the result is compared with what sox reads, with the loading flow and
 * with the save command. The expected bytes are built from sox's reading, because the dithered
 * values cannot be written down beforehand. Relative names and the fixture's directory are used
 * side by side, so the scratch directory has to be the current one. The last test goes the other
 * way, from a voice file to a WAVE file of floats.
 */
#include "sound/decoded_voice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/editor_state.h"
#include "sound/loading.h"
#include "sound/saving.h"
#include "sound/voice_format.h"
#include "support/scratch_dir.h"
#include "support/voice_blocks.h"
#include "support/voice_peers.h"
#include "support/work_area.h"

namespace fs = std::filesystem;

namespace {

// With the six bytes of a sound block's start (type, three length bytes, time constant, packing)
// this makes 16384 bytes.
constexpr std::size_t full_block = 16378;
// A time constant t stands for 1000000 / (256 - t) Hz, here 1000000 / 90 = 11111.
constexpr int32_t rate_11111 = 11111;  // time constant 166
constexpr uint8_t time_constant_166 = 166;

class DecodedVoiceTest : public ScratchDirTest {
protected:
    // Sets the path, the name and the format afresh, so that a test can load more than once. When
    // this gives false, the reason is in editor.message_code.
    bool load(const std::string& name) {
        editor.load_format = 0;
        editor.file_path = dir + "/" + name;
        editor.file_name = name;
        return run_loading_flow();
    }
};

// A tone and a slow swell, from -1 to 1 and a little past both ends.
std::vector<float> tone(std::size_t count) {
    std::vector<float> frames(count);
    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i);
        // The factor 1.05 takes the peaks out of range on purpose: 1.05 * 128 + 128 is 262.4,
        // which has to end at 255 and not wrap round to a small value.
        frames[i] = static_cast<float>(1.05 * std::sin(t * 0.031) * std::sin(t * 0.0004));
    }
    return frames;
}

// The first `given` of the frames, as many as asked each time until they end.
FrameSource first_of(const std::vector<float>& frames, std::size_t given) {
    // The position is behind a shared pointer so that copies of the callable go on from one place.
    // The frames are held by reference and must outlive the callable, and `given` must not be more
    // than their number.
    auto at = std::make_shared<std::size_t>(0);
    return [&frames, given, at](float* mono, std::size_t most) {
        // With 10 frames given and 4 asked for each time, the calls return 4, 4, 2 and then 0,
        // which is the end of the source.
        const std::size_t count = std::min(most, given - *at);
        std::memcpy(mono, frames.data() + *at, count * sizeof(float));
        *at += count;
        return count;
    };
}

// Announces exactly as many frames as the source will give. The result is the name of the new file
// without its directory, or an empty string when none was written.
std::string write(const std::vector<float>& frames, const std::string& source_name = "take.wav",
                  int32_t rate_hz = rate_11111) {
    return write_decoded_voice_file(fs::current_path().string(), source_name, rate_hz, frames.size(),
                                    first_of(frames, frames.size()));
}

std::vector<std::string> names_in(const std::string& directory) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory)) names.push_back(entry.path().filename().string());
    // A directory iterator promises no order, so the names are sorted.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

TEST_F(DecodedVoiceTest, TheFramesBecomeAPlainVoiceFileInFileSavesBlocksThatSoxReads) {
    // 33756 frames fill two whole blocks and a last one of 1000 samples.
    const std::vector<float> frames = tone(2 * full_block + 1000);
    ASSERT_EQ(write(frames), "take.VOC");

    std::vector<uint8_t> samples;
    if (!sox_read_samples("take.VOC", samples)) GTEST_SKIP() << "sox is not installed";
    ASSERT_EQ(samples.size(), frames.size());
    // Dither moves a sample at most one step from where rounding puts it.
    double error_sum = 0.0;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const double level = std::clamp(frames[i] * 128.0 + 128.0, 0.0, 255.0);
        // Half a step for the rounding and one for the dither make 1.5. A frame beyond the range
        // is measured against the clamped level, 0 or 255.
        ASSERT_LE(std::abs(samples[i] - level), 1.5) << "sample " << i;
        error_sum += samples[i] - level;
    }
    // The single limits would let a steady shift through. Cutting the fraction off instead of
    // rounding, for example, would move the mean by about half a step.
    EXPECT_LT(std::abs(error_sum / static_cast<double>(frames.size())), 0.05);

    std::vector<Bytes> blocks{standard_header_bytes()};
    // Blocks begin at samples 0, 16378 and 32756. As the samples are those sox has read, this
    // comparison settles the headers and block lengths, while the levels were checked above.
    for (std::size_t from = 0; from < samples.size(); from += full_block) {
        const std::size_t to = std::min(samples.size(), from + full_block);
        blocks.push_back(sound_block(time_constant_166, Bytes(samples.begin() + static_cast<long>(from),
                                                              samples.begin() + static_cast<long>(to))));
    }
    blocks.push_back({0});
    EXPECT_EQ(read_file_bytes("take.VOC"), concat(blocks));
}

TEST_F(DecodedVoiceTest, TheFileLoadsAsItIsAndFileSaveWritesItBackUnchanged) {
    // 77 samples more than a block holds make a second block. The work area keeps everything in
    // one block, so the save has to divide the samples at the same place again to give equal
    // bytes.
    ASSERT_EQ(write(tone(full_block + 77)), "take.VOC");
    const std::vector<uint8_t> written = read_file_bytes("take.VOC");
    ASSERT_TRUE(load("take.VOC")) << int{editor.message_code};
    EXPECT_FALSE(editor.loaded_file_converted);
    EXPECT_EQ(editor.sample_count, full_block + 77);
    EXPECT_EQ(current_time_constant(), time_constant_166);
    save_work_area_file();
    EXPECT_EQ(editor.message_code, message_none);
    EXPECT_EQ(read_file_bytes("take.VOC"), written);
}

// A float file at the conversion's own rate passes the desktop's resampler
// unchanged, so that only the dither shapes its bytes there.
TEST_F(DecodedVoiceTest, TheSameFramesGiveTheBytesOfTheConversionOnLoad) {
    if (!have_program("sox")) GTEST_SKIP() << "sox is not installed";
    // The option -D keeps sox from adding dither of its own, and the volume of 0.9 keeps the sweep
    // inside the range. The second command gives the same samples as bare floats without a header.
    ASSERT_EQ(run_command("sox -D -n -r 11111 -e floating-point -b 32 -c 1 source.wav synth 1.5 sine 300-2500 "
                          "vol 0.9 2>/dev/null && sox source.wav -t f32 source.f32"),
              0);
    const std::vector<uint8_t> raw = read_file_bytes("source.f32");
    // 1.5 seconds at 11111 Hz are about 16666 frames, so a block boundary falls inside the data.
    std::vector<float> frames(raw.size() / sizeof(float));
    std::memcpy(frames.data(), raw.data(), frames.size() * sizeof(float));
    // The rate is asked for before the load, while the editor is in the state the conversion will
    // start from. It has to be the 11111 Hz of the source, or the two paths would not see the same
    // frames.
    ASSERT_EQ(write(frames, "source.wav", decoding_rate_hz()), "source.VOC");
    ASSERT_TRUE(load("source.wav")) << int{editor.message_code};
    ASSERT_TRUE(editor.loaded_file_converted);
    std::vector<uint8_t> written;
    ASSERT_TRUE(sox_read_samples("source.VOC", written));
    // Equal samples are possible only because the dither repeats itself from run to run.
    EXPECT_EQ(work_area_samples(), written);
}

TEST_F(DecodedVoiceTest, TheNameIsTheSourcesStemWithTheFirstFreeNumber) {
    struct Case {
        const char* source;
        std::vector<std::string> there;
        const char* written;
    };
    // A gap is filled even when a higher number is taken, only the last ending is cut off, and a
    // name in other letter case does not count as taken. The case with "take.voc" therefore needs
    // a file system that tells the cases apart.
    const Case cases[] = {
        {"take.wav", {}, "take.VOC"},
        {"take.MP3", {"take.VOC"}, "take-2.VOC"},
        {"take.flac", {"take.VOC", "take-2.VOC", "take-4.VOC"}, "take-3.VOC"},
        {"take.ogg", {"take.voc"}, "take.VOC"},
        {"a.b.opus", {}, "a.b.VOC"},
        {"take", {}, "take.VOC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        // Without this the "take.VOC" of the first case would still be there and move the later
        // names on by a number.
        for (const auto& entry : fs::directory_iterator(dir)) fs::remove_all(entry.path());
        for (const std::string& name : c.there) write_file_bytes(name, {1, 2, 3});
        EXPECT_EQ(write(tone(100), c.source), c.written);
        for (const std::string& name : c.there) EXPECT_EQ(read_file_bytes(name), (std::vector<uint8_t>{1, 2, 3}));
    }
}

TEST_F(DecodedVoiceTest, ANameThatIsALinkOrADirectoryIsPassedOverAndLeftAlone) {
    // The link's target does not exist, so a check that follows links would call the name free,
    // and opening it for writing would create "nowhere.voc".
    fs::create_symlink("nowhere.voc", "take.VOC");
    fs::create_directory("take-2.VOC");
    EXPECT_EQ(write(tone(100)), "take-3.VOC");
    EXPECT_TRUE(fs::is_symlink("take.VOC"));
    EXPECT_FALSE(fs::exists("nowhere.voc"));
    EXPECT_TRUE(fs::is_empty("take-2.VOC"));
}

TEST_F(DecodedVoiceTest, NothingIsLeftWhenTheFileCannotBeWrittenAsAsked) {
    const std::vector<float> frames = tone(full_block + 10);
    // One frame more is announced than the source gives, so the shortage shows only after the last
    // frame was fetched.
    EXPECT_EQ(write_decoded_voice_file(dir, "short.wav", rate_11111, frames.size() + 1,
                                       first_of(frames, frames.size())),
              "")
        << "a source with fewer frames than it said";
    // 1000000 / 11025 is about 90.7. The neighbours 90 and 91 give 11111 and 10989 Hz, so the
    // header could not state this rate.
    EXPECT_EQ(write(frames, "cd.wav", 11025), "") << "a rate no time constant gives";
    EXPECT_EQ(write(frames, "zero.wav", 0), "");
    EXPECT_EQ(write_decoded_voice_file(dir + "/gone", "take.wav", rate_11111, frames.size(),
                                       first_of(frames, frames.size())),
              "");
    // The message is built only when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(names_in(dir).empty()) << names_in(dir).front();
}

TEST_F(DecodedVoiceTest, TheRateToDecodeAtIsTheConversionsOnLoad) {
    struct Case {
        int32_t sample_rate;
        uint8_t file_time_constant;  // 0: none
        int32_t decoding_rate;
    };
    // The quotient is cut, not rounded: 1000000 / 11000 = 90.9 gives 90, so constant 166 and 11111
    // Hz. For 22200 Hz it gives 45, so 211 and 22222 Hz.
    const Case cases[] = {
        {0, 0, 11111},      // nothing loaded: 11000 Hz, time constant 166
        {22200, 0, 22222},  // the readout's rate, time constant 211
        {11000, 165, 10989},  // a loaded file's own time constant
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sample_rate);
        editor.sample_rate = c.sample_rate;
        editor.file_time_constant = c.file_time_constant;
        // A file's own constant counts only while the shown rate is the one recorded with it, so
        // the two are set together.
        editor.file_time_constant_rate_hz = c.file_time_constant == 0 ? 0 : c.sample_rate;
        EXPECT_EQ(decoding_rate_hz(), c.decoding_rate);
    }
}

namespace {

// Samples of 16 bits, little-endian, left and right interleaved.
Bytes stereo_16(const std::vector<std::pair<int16_t, int16_t>>& frames) {
    Bytes bytes;
    for (const auto& [left, right] : frames) {
        for (const int16_t value : {left, right}) {
            // The low byte goes first. For -2, which is 0xFFFE, the bytes are 0xFE and 0xFF.
            bytes.push_back(static_cast<uint8_t>(value & 0xFF));
            bytes.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
        }
    }
    return bytes;
}

std::vector<float> floats_of(const std::vector<uint8_t>& bytes, std::size_t from) {
    // `from` must not exceed the size, as the unsigned subtraction would wrap. Bytes left over at
    // the end that make no whole float are dropped.
    std::vector<float> values((bytes.size() - from) / sizeof(float));
    std::memcpy(values.data(), bytes.data() + from, values.size() * sizeof(float));
    return values;
}

}  // namespace

// A voice file the editor loads only converted goes to the browser's
// decoder as a WAVE file of its frames, averaged to mono, at its own rate,
// which sox reads as such; any other file gives none.
TEST_F(DecodedVoiceTest, AVoiceFileOfNewerBlocksBecomesAWaveFileOfItsFrames) {
    std::vector<std::pair<int16_t, int16_t>> frames;
    for (int i = 0; i < 30000; ++i) {
        // Left runs from -30000 to 29999 and right from 0 down to -15992, so both fit 16 bits, and
        // taking one channel instead of the mean would be noticed.
        frames.emplace_back(static_cast<int16_t>((i * 37) % 60000 - 30000), static_cast<int16_t>(-(i % 2000) * 8));
    }
    write_file_bytes("newer.voc", voice_file({extended_sound_block(22050, 16, 2, stereo_16(frames))}));
    ASSERT_TRUE(write_voice_as_wave(dir, "newer.voc", "newer.wav"));
    const std::vector<uint8_t> wave = read_file_bytes("newer.wav");
    // The floats begin after 12 bytes of RIFF start, 24 of format chunk and 8 of data chunk
    // header.
    const std::vector<float> values = floats_of(wave, 44);
    ASSERT_EQ(values.size(), frames.size());
    for (std::size_t i = 0; i < frames.size(); ++i) {
        // The first frame is -30000 and 0, so its mean is about -0.4578.
        const float mean = (static_cast<float>(frames[i].first) / 32768.0f +
                            static_cast<float>(frames[i].second) / 32768.0f) / 2.0f;
        ASSERT_NEAR(values[i], mean, 1e-6) << i;
    }
    if (have_program("soxi")) {
        EXPECT_EQ(run_command("test \"$(soxi -r newer.wav) $(soxi -c newer.wav) $(soxi -s newer.wav) "
                              "$(soxi -e newer.wav)\" = '22050 1 30000 Floating Point PCM'"),
                  0);
    }

    write_file_bytes("plain.voc", voice_file_bytes(ramp(3000)));
    std::vector<uint8_t> packed = voice_file_bytes(ramp(3000));
    // Byte 31 is the packing byte of the first block: 26 bytes of file header, then type, three
    // length bytes and time constant come before it.
    packed[31] = 1;
    write_file_bytes("packed.voc", packed);
    write_file_bytes("text.voc", Bytes(100, 'x'));
    for (const char* name : {"plain.voc", "packed.voc", "text.voc", "missing.voc"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(write_voice_as_wave(dir, name, "out.wav"));
        EXPECT_FALSE(fs::exists(dir + "/out.wav"));
    }
}
