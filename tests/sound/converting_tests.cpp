#include "platform/disk_testing.h"
#include "sound/converting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/editor_state.h"
#include "core/screen_hooks.h"
#include "platform/disk.h"
#include "sound/loading.h"
#include "sound/saving.h"
#include "sound/scratch_store.h"
#include "sound/voice_format.h"
#include "sound/wav_format.h"
#include "support/disk_faults.h"
#include "support/scratch_dir.h"
#include "support/signal_checks.h"
#include "support/voice_blocks.h"
#include "support/voice_peers.h"
#include "support/work_area.h"

namespace {

class ConvertingTest : public ScratchDirTest {
protected:
    void SetUp() override {
        ScratchDirTest::SetUp();
        if (!have_program("sox") || !have_program("ffmpeg")) GTEST_SKIP() << "sox or ffmpeg is not installed";
    }
    bool load(const std::string& path) {
        editor.file_path = path;
        editor.file_name = path;
        return run_loading_flow();
    }
};

std::string quoted(const std::string& text) { return "'" + text + "'"; }

// Two channels that differ, so that a mix of the wrong channel shows: a
// rising tone left, noise and a low tone right.
std::string sox_source(const std::string& path, int rate_hz, const std::string& format, int channels,
                       double seconds) {
    const std::string length = std::to_string(seconds);
    return "sox -D -n -r " + std::to_string(rate_hz) + " " + format + " -c " + std::to_string(channels) + " " +
           quoted(path) + " synth " + length + " sine 300-2500 pinknoise sine 200 sine 700 vol 0.7 2>/dev/null";
}

// The file as ffmpeg decodes it, in 32-bit float: sox reads that, whatever
// the container, and counts its frames.
bool decode_with_ffmpeg(const std::string& path, const std::string& wav) {
    return run_command("ffmpeg -nostdin -loglevel error -y -i " + quoted(path) + " -c:a pcm_f32le " + wav) == 0;
}

long frames_of(const std::string& wav) {
    const std::string count = "frames.txt";
    if (run_command("soxi -s " + wav + " > " + count) != 0) return -1;
    const std::vector<uint8_t> text = read_file_bytes(count);
    return std::stol(std::string(text.begin(), text.end()));
}

// sox's own conversion of the same sound to 8-bit unsigned mono at the rate,
// as raw bytes.
std::vector<uint8_t> sox_conversion(const std::string& wav, int rate_hz) {
    const std::string raw = "sox_reference.u8";
    if (run_command("sox " + wav + " -t raw -r " + std::to_string(rate_hz) + " -b 8 -e unsigned -c 1 " + raw +
                    " 2>/dev/null") != 0) {
        return {};
    }
    return read_file_bytes(raw);
}

struct Source {
    const char* name;
    std::string command;  // makes the file
    int rate_hz;
};

// Each container once, with a rate, a sample format and a channel count of
// its own; and the voice file kinds that are converted.
std::vector<Source> sources() {
    const auto from_wav = [](const std::string& path, const std::string& encode) {
        return "ffmpeg -nostdin -loglevel error -y -i source.wav " + encode + " " + quoted(path);
    };
    return {
        {"take.wav", sox_source("take.wav", 44100, "-b 16 -e signed", 2, 1.5), 44100},
        {"take.WAVE", sox_source("take.wav", 8000, "-b 8 -e unsigned", 1, 1.5) + " && mv take.wav take.WAVE", 8000},
        {"take.aiff", sox_source("take.aiff", 22050, "-b 24 -e signed", 2, 1.0), 22050},
        {"take.aif", sox_source("take.aif", 32000, "-b 16 -e signed", 1, 1.0), 32000},
        {"take.aifc", sox_source("take.aifc", 48000, "-e floating-point -b 32", 2, 1.0), 48000},
        {"take.flac", sox_source("take.flac", 96000 / 2, "-b 24", 3, 1.0), 48000},
        {"take.ogg", sox_source("source.wav", 44100, "-b 16", 2, 1.0) + " && " + from_wav("take.ogg", "-c:a libvorbis"), 44100},
        {"take.oga", sox_source("source.wav", 16000, "-b 16", 1, 1.0) + " && " + from_wav("take.oga", "-c:a libvorbis -f ogg"), 16000},
        {"take.opus", sox_source("source.wav", 48000, "-b 16", 2, 1.0) + " && " + from_wav("take.opus", "-c:a libopus"), 48000},
        {"take.MP3", sox_source("source.wav", 44100, "-b 16", 2, 1.0) + " && " + from_wav("take.MP3", "-c:a libmp3lame -f mp3"), 44100},
        {"type1_16k.voc", sox_source("type1_16k.voc", 16000, "-b 8 -e unsigned", 1, 1.0), 16000},
        {"stereo_8_1.voc", sox_source("stereo_8_1.voc", 22050, "-b 8 -e unsigned", 2, 1.0), 22050},
        {"ffmpeg_9.voc", sox_source("source.wav", 44100, "-b 16", 2, 1.0) + " && " + from_wav("ffmpeg_9.voc", "-f voc"), 44100},
    };
}

}  // namespace

TEST_F(ConvertingTest, EveryKindLoadsAtTheReadoutsRateCloseToSoxsConversion) {
    for (const int32_t readout_rate : {0, 22200}) {
        for (const Source& source : sources()) {
            SCOPED_TRACE(std::string(source.name) + " at readout " + std::to_string(readout_rate));
            ASSERT_EQ(run_command(source.command), 0);
            editor.sample_rate = readout_rate;
            editor.file_time_constant_rate_hz = 0;
            const uint8_t time_constant = time_constant_from_rate(readout_rate == 0 ? 11000 : readout_rate);
            const int32_t true_rate = true_rate_from_time_constant(time_constant);
            // A voice file of plain 8-bit mono blocks is loaded as it is.
            const bool plain = std::string(source.name) == "type1_16k.voc";
            ASSERT_TRUE(load(source.name)) << int{editor.message_code};
            EXPECT_EQ(editor.message_code, message_none);
            const std::vector<uint8_t> first = work_area_samples();
            if (plain) {
                EXPECT_EQ(editor.sample_rate, rate_from_time_constant(time_constant_from_rate(16000)));
                continue;
            }
            EXPECT_EQ(read_file_bytes("daten.tmp")[work_area_time_constant_offset], time_constant);
            EXPECT_EQ(current_time_constant(), time_constant);
            EXPECT_EQ(editor.sample_rate, readout_rate == 0 ? 11000 : readout_rate);
            ASSERT_TRUE(decode_with_ffmpeg(source.name, "decoded.wav"));
            const double frames = static_cast<double>(frames_of("decoded.wav"));
            EXPECT_NEAR(static_cast<double>(first.size()), frames * true_rate / source.rate_hz, 1.0);
            const std::vector<uint8_t> reference = sox_conversion("decoded.wav", true_rate);
            ASSERT_FALSE(reference.empty());
            EXPECT_GT(correlation(first, reference), 0.99);

            ASSERT_TRUE(load(source.name));
            EXPECT_EQ(work_area_samples(), first) << "the same file gives the same bytes";
        }
    }
}

TEST_F(ConvertingTest, CutShortOrDamagedFilesAreRefusedWithEveryFileUnchanged) {
    make_work_area(ramp(777), 131);
    const std::vector<uint8_t> work_area = read_file_bytes("daten.tmp");
    const std::vector<uint8_t> header = read_file_bytes("kopf.tmp");
    for (const Source& source : sources()) {
        if (std::string(source.name) == "type1_16k.voc") continue;
        ASSERT_EQ(run_command(source.command), 0);
        const std::vector<uint8_t> whole = read_file_bytes(source.name);
        const bool voice = std::string(source.name).ends_with(".voc");
        // Cut inside the header (a voice file inside its first block's fields),
        // and with its first bytes overwritten.
        std::vector<uint8_t> cut(whole.begin(), whole.begin() + (voice ? 30 : 20));
        std::vector<uint8_t> damaged = whole;
        std::fill(damaged.begin(), damaged.begin() + 16, uint8_t{'x'});
        for (const auto& [what, bytes] : {std::pair{"cut short", cut}, std::pair{"damaged", damaged}}) {
            SCOPED_TRACE(std::string(source.name) + " " + what);
            write_file_bytes(source.name, bytes);
            editor.message_code = message_none;
            EXPECT_FALSE(load(source.name));
            EXPECT_EQ(editor.message_code, voice ? message_not_voice_file : message_undecodable);
            EXPECT_EQ(read_file_bytes(source.name), bytes);
            EXPECT_EQ(read_file_bytes("daten.tmp"), work_area);
            EXPECT_EQ(read_file_bytes("kopf.tmp"), header);
            EXPECT_EQ(editor.sample_count, 777u);
            EXPECT_EQ(editor.sample_rate, 8000);
            EXPECT_FALSE(file_exists("netad.tmp"));
            EXPECT_FALSE(file_exists("fpok.tmp"));
        }
    }
}

// A read error midway in a converted voice file or in a decoded take, and a
// write error in the new work area, leave everything as it was with their
// messages; reads that come in short pieces load as on a sound disk.
TEST_F(ConvertingTest, AFaultMidwayLeavesEveryFileAsItWas) {
    write_file_bytes("newer.voc", voice_file({extended_sound_block(22050, 16, 2, ramp(40000))}));
    ASSERT_EQ(run_command(sox_source("take.wav", 22050, "-b 16 -e signed", 2, 1.0)), 0);
    ASSERT_EQ(run_command(sox_source("take.flac", 44100, "-b 16", 1, 1.0)), 0);
    make_work_area(ramp(777), 131);
    const std::vector<uint8_t> work_area = read_file_bytes("daten.tmp");
    const std::vector<uint8_t> header = read_file_bytes("kopf.tmp");
    const struct {
        const char* what;
        DiskFault fault;
        uint8_t message;
    } cases[] = {
        {"a read error in the file", {"newer.voc", 30000, DiskFaultKind::read_error}, message_unreadable},
        {"the file ends early", {"newer.voc", 30000, DiskFaultKind::early_end}, message_unreadable},
        {"a write error in the new work area", {"netad.tmp", 3000, DiskFaultKind::write_error}, message_disk_full},
        {"a read error in a WAV take", {"take.wav", 30000, DiskFaultKind::read_error}, message_unreadable},
        {"a WAV take ends early", {"take.wav", 30000, DiskFaultKind::early_end}, message_unreadable},
        {"a read error in a FLAC take", {"take.flac", 20000, DiskFaultKind::read_error}, message_unreadable},
        {"a FLAC take ends early", {"take.flac", 20000, DiskFaultKind::early_end}, message_unreadable},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string source = c.fault.name == "netad.tmp" ? "newer.voc" : c.fault.name;
        editor.message_code = message_none;
        {
            const DiskFaults faults({c.fault});
            EXPECT_FALSE(load(source));
            EXPECT_GT(faults.hits(), 0);
        }
        EXPECT_EQ(editor.message_code, c.message);
        EXPECT_EQ(read_file_bytes("daten.tmp"), work_area);
        EXPECT_EQ(read_file_bytes("kopf.tmp"), header);
        EXPECT_EQ(editor.sample_count, 777u);
        EXPECT_FALSE(file_exists("netad.tmp"));
        EXPECT_FALSE(file_exists("fpok.tmp"));
    }
}

std::vector<int> progress_shown;

// The strip shows that a file is loaded while it is checked, and that it
// converts when it does; a plain voice file shows only the first. Each text
// is cleared before the next, as each hides the pointer until it is.
TEST_F(ConvertingTest, TheProgressTextSaysWhenAFileConverts) {
    ASSERT_EQ(run_command(sox_source("take.wav", 22050, "-b 16 -e signed", 2, 1.0)), 0);
    write_file_bytes("newer.voc", voice_file({extended_sound_block(22050, 16, 2, ramp(4000))}));
    write_file_bytes("plain.voc", voice_file_bytes(ramp(4000)));
    set_screen_hooks({[](MessageCode code) { progress_shown.push_back(code); }, [] { progress_shown.push_back(0); }});
    const struct {
        const char* name;
        std::vector<int> shown;
    } cases[] = {
        {"take.wav", {progress_loading, 0, progress_converting, 0}},
        {"newer.voc", {progress_loading, 0, progress_converting, 0}},
        {"plain.voc", {progress_loading, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        progress_shown.clear();
        EXPECT_TRUE(load(c.name));
        EXPECT_EQ(progress_shown, c.shown);
    }
    set_screen_hooks({});
}

// A float take whose values are no numbers (a damaged file) loads as
// silence, with the dither's one step either way, and so does the part of
// a take around them; infinities are held to the ends of the scale.
TEST_F(ConvertingTest, ValuesThatAreNoNumbersLoadAsSilence) {
    const float nan = std::nanf("");
    const float inf = HUGE_VALF;
    std::vector<float> frames(20000, nan);
    for (std::size_t i = 10000; i < 20000; ++i) frames[i] = i % 2 == 0 ? inf : -inf;
    std::FILE* file = std::fopen("broken.wav", "wb");
    ASSERT_NE(file, nullptr);
    write_wav_header(file, frames.size(), 11111, WavSamples::float_32);
    std::fwrite(frames.data(), sizeof(float), frames.size(), file);
    std::fclose(file);
    editor.sample_rate = 0;
    ASSERT_TRUE(load("broken.wav")) << int{editor.message_code};
    const std::vector<uint8_t> samples = work_area_samples();
    ASSERT_EQ(samples.size(), frames.size());
    for (std::size_t i = 0; i < 9000; ++i) {
        ASSERT_GE(samples[i], 127) << i;
        ASSERT_LE(samples[i], 129) << i;
    }
}

// Reads that come in short pieces are no fault: each take loads as it does
// from a sound disk.
TEST_F(ConvertingTest, ShortReadsLoadAsOnASoundDisk) {
    ASSERT_EQ(run_command(sox_source("take.wav", 22050, "-b 16 -e signed", 2, 1.0)), 0);
    ASSERT_EQ(run_command(sox_source("take.flac", 44100, "-b 16", 1, 1.0)), 0);
    write_file_bytes("newer.voc", voice_file({extended_sound_block(22050, 16, 2, ramp(40000))}));
    for (const std::string source : {"take.wav", "take.flac", "newer.voc"}) {
        SCOPED_TRACE(source);
        ASSERT_TRUE(load(source));
        const std::vector<uint8_t> sound_disk = read_file_bytes("daten.tmp");
        {
            const DiskFaults faults({{source, 1000, DiskFaultKind::short_read}});
            ASSERT_TRUE(load(source)) << int{editor.message_code};
            EXPECT_GT(faults.hits(), 0);
        }
        EXPECT_EQ(read_file_bytes("daten.tmp"), sound_disk);
    }
}

// A conversion longer than the largest work area is refused before anything
// is written, and the free-space rule measures the converted length.
TEST_F(ConvertingTest, TheConvertedLengthMeetsTheLimitAndTheFreeSpaceRule) {
    // 2 s at 8000 Hz: 16000 frames give 22222 at 11111 Hz.
    ASSERT_EQ(run_command(sox_source("short.wav", 8000, "-b 16", 1, 2)), 0);
    make_work_area(ramp(777), 131);
    editor.sample_rate = 11000;
    const std::vector<uint8_t> work_area = read_file_bytes("daten.tmp");
    set_free_disk_space_for_tests(static_cast<uint32_t>(26 + 22222 + 33));
    editor.message_code = message_none;
    EXPECT_FALSE(load("short.wav"));
    EXPECT_EQ(editor.message_code, message_disk_full);
    set_free_disk_space_for_tests(static_cast<uint32_t>(26 + 22222 + 33 + 1));
    EXPECT_TRUE(load("short.wav")) << "the file's own 32 KB are not what is measured";
    set_free_disk_space_for_tests(std::nullopt);

    // 1600 s at 8000 Hz give 17,777,600 samples at 11111 Hz, past the largest
    // work area: refused before a byte is written.
    ASSERT_EQ(run_command("sox -n -r 8000 -b 8 -c 1 long.wav synth 1600 sine 440"), 0);
    make_work_area(ramp(777), 131);
    editor.sample_rate = 11000;
    editor.message_code = message_none;
    EXPECT_FALSE(load("long.wav"));
    EXPECT_EQ(editor.message_code, message_too_long);
    EXPECT_EQ(read_file_bytes("daten.tmp"), work_area);
    EXPECT_FALSE(file_exists("netad.tmp"));
}

// File Save after a decoded load never writes over the source, nor over a
// file this run did not load or save: NAME.VOC, else NAME-2.VOC, ...
TEST_F(ConvertingTest, FileSaveWritesAVoiceFileBesideTheDecodedSource) {
    ASSERT_EQ(run_command(sox_source("take.wav", 44100, "-b 16", 2, 0.5)), 0);
    const std::vector<uint8_t> source = read_file_bytes("take.wav");
    const std::vector<uint8_t> stranger{'k', 'e', 'e', 'p'};
    const struct {
        const char* what;
        std::vector<std::string> present;  // made before the load, not this run's
        std::string saved;
    } cases[] = {
        {"the name is free", {}, "take.VOC"},
        {"a stranger's file has the name", {"take.VOC"}, "take-2.VOC"},
        {"and the next", {"take.VOC", "take-2.VOC"}, "take-3.VOC"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* name : {"take.VOC", "take-2.VOC", "take-3.VOC"}) std::filesystem::remove(name);
        for (const std::string& name : c.present) write_file_bytes(name, stranger);
        editor.paths_of_this_run.clear();
        editor.sample_rate = 0;
        editor.save_format = 0;
        ASSERT_TRUE(load("take.wav"));
        const std::vector<uint8_t> samples = work_area_samples();
        for (int save = 0; save < 2; ++save) {
            editor.message_code = message_none;
            save_work_area_file();
            EXPECT_EQ(editor.message_code, message_none);
        }
        EXPECT_EQ(read_file_bytes("take.wav"), source);
        for (const std::string& name : c.present) EXPECT_EQ(read_file_bytes(name), stranger) << name;
        std::vector<uint8_t> written;
        ASSERT_TRUE(sox_read_samples(c.saved, written)) << "a second save goes to the same file";
        EXPECT_EQ(written, samples);
    }

    // A file this run loaded may be written over by the save of a decoded one.
    write_file_bytes("take.VOC", voice_file({sound_block(166, ramp(100))}));
    std::filesystem::remove("take-2.VOC");
    ASSERT_TRUE(load("take.VOC"));
    ASSERT_TRUE(load("take.wav"));
    save_work_area_file();
    EXPECT_EQ(editor.message_code, message_none);
    EXPECT_FALSE(file_exists("take-2.VOC"));
    EXPECT_EQ(read_file_bytes("take.VOC").size(), voice_file_size(editor.sample_count));
    EXPECT_EQ(converted_save_path("/x/a.b/take", 1), "/x/a.b/take.SAM") << "a name without an ending";
    EXPECT_EQ(converted_save_path("/x/a.b/take.flac", 2), "/x/a.b/take.WAV");
}

// A voice file of stereo or newer blocks is converted too, so File Save
// writes beside it as well, never over it: also where the source's own name
// is NAME.VOC.
TEST_F(ConvertingTest, FileSaveNeverWritesOverAConvertedVoiceFile) {
    const auto from_wav = [](const std::string& path) {
        return sox_source("source.wav", 44100, "-b 16", 2, 0.5) +
               " && ffmpeg -nostdin -loglevel error -y -i source.wav -f voc " + quoted(path);
    };
    const struct {
        const char* source;
        std::string command;
        const char* saved;
    } cases[] = {
        {"stereo.voc", sox_source("stereo.voc", 22050, "-b 8 -e unsigned", 2, 0.5), "stereo.VOC"},
        {"block9.voc", from_wav("block9.voc"), "block9.VOC"},
        {"BLOCK9.VOC", from_wav("BLOCK9.VOC"), "BLOCK9-2.VOC"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        ASSERT_EQ(run_command(c.command), 0);
        const std::vector<uint8_t> source = read_file_bytes(c.source);
        editor.sample_rate = 0;
        editor.save_format = 0;
        ASSERT_TRUE(load(c.source));
        editor.message_code = message_none;
        save_work_area_file();
        EXPECT_EQ(editor.message_code, message_none);
        EXPECT_EQ(read_file_bytes(c.source), source);
        EXPECT_EQ(editor.file_name, c.saved);
        std::vector<uint8_t> written;
        ASSERT_TRUE(sox_read_samples(c.saved, written));
        EXPECT_EQ(written, work_area_samples());
    }
}

namespace {

std::vector<float> read_floats(const std::string& path) {
    const std::vector<uint8_t> bytes = read_file_bytes(path);
    std::vector<float> values(bytes.size() / sizeof(float));
    std::memcpy(values.data(), bytes.data(), values.size() * sizeof(float));
    return values;
}

// Signal over the difference from the ideal conversion, in dB, of 8-bit
// unsigned samples read as -1 to 1.
double snr_db(const std::vector<uint8_t>& samples, const std::vector<float>& ideal) {
    const std::size_t n = std::min(samples.size(), ideal.size());
    double signal = 0;
    double noise = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double error = (samples[i] - 128.0) / 128.0 - ideal[i];
        signal += double{ideal[i]} * ideal[i];
        noise += error * error;
    }
    return 10 * std::log10(signal / noise);
}

}  // namespace

// The conversion against sox's own of the same take to the same rate, both
// measured against a float conversion of sox's best quality: within 0.5 dB
// or better, from a WAV and a FLAC of it, at the rates nearest 11025 and
// 22050 Hz. The figures are in the README.
TEST_F(ConvertingTest, SignalToNoiseIsWithinHalfADecibelOfSoxs) {
    ASSERT_EQ(run_command(sox_source("take.wav", 44100, "-b 16 -e signed", 2, 30)), 0);
    ASSERT_EQ(run_command("sox take.wav take.flac"), 0);
    for (const int32_t readout_rate : {10900, 22200}) {
        const int32_t true_rate = true_rate_from_time_constant(time_constant_from_rate(readout_rate));
        ASSERT_EQ(run_command("sox take.wav -t raw -e floating-point -b 32 -c 1 ideal.f32 rate -v -b 95 " +
                              std::to_string(true_rate)),
                  0);
        const std::vector<float> ideal = read_floats("ideal.f32");
        for (const std::string source : {"take.wav", "take.flac"}) {
            editor.sample_rate = readout_rate;
            ASSERT_TRUE(load(source));
            const double ours = snr_db(work_area_samples(), ideal);
            ASSERT_EQ(run_command("sox " + source + " -t raw -r " + std::to_string(true_rate) +
                                  " -b 8 -e unsigned -c 1 sox.u8 2>/dev/null"),
                      0);
            const double sox = snr_db(read_file_bytes("sox.u8"), ideal);
            std::printf("%s to %d Hz: %.2f dB, sox %.2f dB\n", source.c_str(), true_rate, ours, sox);
            EXPECT_GT(ours, sox - 0.5) << source << " at " << true_rate << " Hz";
        }
    }
}
