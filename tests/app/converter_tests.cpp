// tonspindel --convert, the real binary, against sox on the same inputs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/scratch_dir.h"
#include "support/signal_checks.h"
#include "support/voice_peers.h"

namespace fs = std::filesystem;

namespace {

std::string quoted(const std::string& text) { return "'" + text + "'"; }

// The binary runs in an empty directory of its own, "run", with TMPDIR the
// empty "tmp", so that whatever it leaves behind shows; the files it is
// given lie in the test's directory above.
class ConverterTest : public ScratchDirTest {
protected:
    void SetUp() override {
        ScratchDirTest::SetUp();
        if (!have_program("sox") || !have_program("ffmpeg")) GTEST_SKIP() << "sox or ffmpeg is not installed";
        fs::create_directory("run");
        fs::create_directory("tmp");
    }
    // The exit status of the converter on these arguments, its standard
    // error in err.txt.
    int convert(const std::string& arguments, const std::string& shell_before = "") {
        return run_command("cd run && " + shell_before + " TMPDIR=" + quoted(dir + "/tmp") + " " +
                           quoted(TONSPINDEL_BINARY) + " --convert " + arguments + " 2>../err.txt >/dev/null");
    }
    std::string error_text() {
        const std::vector<uint8_t> bytes = read_file_bytes("err.txt");
        return std::string(bytes.begin(), bytes.end());
    }
    // Nothing of a run is left where it ran nor in the temporary directory.
    void expect_nothing_left() {
        EXPECT_TRUE(fs::is_empty("run")) << fs::directory_iterator("run")->path();
        EXPECT_TRUE(fs::is_empty("tmp")) << fs::directory_iterator("tmp")->path();
    }
};

std::string sox_source(const std::string& path, int rate_hz, const std::string& format, int channels) {
    return "sox -D -n -r " + std::to_string(rate_hz) + " " + format + " -c " + std::to_string(channels) + " " +
           quoted(path) + " synth 1.2 sine 300-2500 pinknoise sine 200 sine 700 vol 0.7 2>/dev/null";
}

std::string output_of(const std::string& command) {
    if (run_command(command + " > output.txt 2>/dev/null") != 0) return {};
    const std::vector<uint8_t> text = read_file_bytes("output.txt");
    return std::string(text.begin(), text.end());
}

// The input as ffmpeg decodes it, in float: its frames and sox's own
// conversion of it to 8-bit unsigned mono at the rate.
struct Reference {
    long frames = -1;
    std::vector<uint8_t> samples;
};

Reference sox_reference(const std::string& input, int rate_hz) {
    Reference reference;
    if (run_command("ffmpeg -nostdin -loglevel error -y -i " + quoted(input) + " -c:a pcm_f32le decoded.wav") != 0) {
        return reference;
    }
    const std::string frames = output_of("soxi -s decoded.wav");
    reference.frames = frames.empty() ? -1 : std::stol(frames);
    if (run_command("sox decoded.wav -t raw -r " + std::to_string(rate_hz) +
                    " -b 8 -e unsigned -c 1 reference.u8 2>/dev/null") == 0) {
        reference.samples = read_file_bytes("reference.u8");
    }
    return reference;
}

// The samples of a converted file: a voice or WAVE file as sox reads it, a
// ".sam" file's signed values back to unsigned.
std::vector<uint8_t> samples_of(const std::string& path) {
    std::vector<uint8_t> samples;
    if (path.ends_with(".sam")) {
        samples = read_file_bytes(path);
        for (uint8_t& sample : samples) sample = static_cast<uint8_t>(sample + 128);
    } else {
        sox_read_samples(path, samples);
    }
    return samples;
}

// The true rate of the time constant a rate gives.
int true_rate(int rate_hz) { return 1000000 / (1000000 / rate_hz); }

}  // namespace

TEST_F(ConverterTest, ConvertsLikeSoxToEachFormat) {
    const auto encoded = [](const std::string& path, const std::string& codec) {
        return sox_source("source.wav", 44100, "-b 16", 2) + " && ffmpeg -nostdin -loglevel error -y -i source.wav " +
               codec + " " + quoted(path);
    };
    const struct {
        const char* input;
        std::string command;
        const char* output;
        const char* rate_option;
        int rate_hz;  // of the output's time constant, before its true rate
        int input_rate_hz;
    } cases[] = {
        {"take.wav", sox_source("take.wav", 44100, "-b 16 -e signed", 2), "out.voc", "", 11000, 44100},
        {"take.flac", sox_source("take.flac", 48000, "-b 24", 1), "out.wav", "--rate 22050", 22050, 48000},
        {"take.ogg", encoded("take.ogg", "-c:a libvorbis"), "out.sam", "--rate 8000", 8000, 44100},
        {"ffmpeg_9.voc", encoded("ffmpeg_9.voc", "-f voc"), "out.wav", "", 11000, 44100},
        // sox gives 22050 Hz the time constant of 22222 Hz.
        {"plain.voc", sox_source("plain.voc", 22050, "-b 8 -e unsigned", 1), "out.wav", "", 22050, 22222},
        {"plain.voc", sox_source("plain.voc", 22050, "-b 8 -e unsigned", 1), "out.voc", "--rate 11000", 11000,
         22222},
        {"drum.sam", sox_source("drum.raw", 16000, "-t raw -b 8 -e signed", 1) + " && mv drum.raw drum.sam",
         "out.wav", "--rate 16000", 16000, 16000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.input) + " to " + c.output + " " + c.rate_option);
        ASSERT_EQ(run_command(c.command), 0);
        fs::remove(c.output);
        const std::vector<uint8_t> input = read_file_bytes(c.input);
        ASSERT_EQ(convert(std::string("../") + c.input + " ../" + c.output + " " + c.rate_option), 0) << error_text();
        EXPECT_EQ(error_text(), "");
        EXPECT_EQ(read_file_bytes(c.input), input);
        const int rate_hz = true_rate(c.rate_hz);
        const std::vector<uint8_t> samples = samples_of(c.output);
        if (std::string(c.input).ends_with(".sam")) {
            std::vector<uint8_t> expected = input;
            for (uint8_t& sample : expected) sample = static_cast<uint8_t>(sample + 128);
            EXPECT_EQ(samples, expected) << "a .sam file at its own rate is taken as it is";
        } else {
            const Reference reference = sox_reference(c.input, rate_hz);
            ASSERT_GT(reference.frames, 0);
            const double expected_length = static_cast<double>(reference.frames) * rate_hz / c.input_rate_hz;
            EXPECT_NEAR(static_cast<double>(samples.size()), expected_length, 1.0);
            EXPECT_GT(correlation(samples, reference.samples), 0.99);
        }
        if (!std::string(c.output).ends_with(".sam")) {
            EXPECT_NEAR(std::atof(output_of("soxi -r " + std::string(c.output)).c_str()), rate_hz, 0.5);
        }
        expect_nothing_left();
    }
    // A plain voice file at its own rate keeps every sample.
    std::vector<uint8_t> plain;
    ASSERT_TRUE(sox_read_samples("plain.voc", plain));
    ASSERT_EQ(convert("../plain.voc ../same.voc"), 0);
    EXPECT_EQ(samples_of("same.voc"), plain);
}

// Each refusal: exit 1, a message that names the file, OUT as it was and
// nothing left anywhere.
TEST_F(ConverterTest, ARefusalLeavesOutAsItWas) {
    ASSERT_EQ(run_command(sox_source("take.wav", 44100, "-b 16 -e signed", 2)), 0);
    write_file_bytes("text.voc", {'h', 'e', 'l', 'l', 'o'});
    std::vector<uint8_t> cut = read_file_bytes("take.wav");
    cut.resize(30);
    write_file_bytes("cut.wav", cut);
    fs::create_directory("readonly");
    const struct {
        const char* what;
        std::string arguments;
        std::string out;
        const char* message;
        std::string shell_before = "";
    } cases[] = {
        {"a missing input", "../none.wav ../out.voc", "out.voc", "none.wav: File not found !"},
        {"no sound at all", "../text.voc ../out.voc", "out.voc", "text.voc: File is not org. Voc File !"},
        {"a damaged sound", "../cut.wav ../out.wav", "out.wav", "cut.wav: File cannot be decoded !"},
        {"an ending of no format", "../take.wav ../out.mp3", "out.mp3", "OUT must end in .voc, .sam or .wav"},
        {"a directory that is not there", "../take.wav ../gone/out.voc", "gone/out.voc",
         "out.voc: File could not be saved !"},
        {"a full disk", "../take.wav ../out.wav", "out.wav", "Not enough Memory on HD !", "ulimit -f 4 &&"},
        {"two names", "../take.wav", "out.voc", "two files"},
        {"a bad rate", "../take.wav ../out.voc --rate 1", "out.voc", "--rate"},
    };
    const std::vector<uint8_t> kept{'k', 'e', 'e', 'p'};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const bool out_there = fs::path(c.out).parent_path().empty();
        if (out_there) write_file_bytes(c.out, kept);
        EXPECT_EQ(convert(c.arguments, c.shell_before), 1);
        EXPECT_NE(error_text().find(c.message), std::string::npos) << error_text();
        EXPECT_EQ(error_text().rfind("tonspindel: ", 0), 0u) << error_text();
        if (out_there) {
            EXPECT_EQ(read_file_bytes(c.out), kept);
        }
        EXPECT_FALSE(fs::exists("gone"));
        expect_nothing_left();
    }
}

// Many conversions at once, in one directory, disturb none of the others:
// each gives what it gives alone.
TEST_F(ConverterTest, ManyRunAtOnce) {
    std::string names;
    for (int i = 0; i < 12; ++i) {
        const std::string name = "take" + std::to_string(i) + ".wav";
        ASSERT_EQ(run_command(sox_source(name, 8000 + 3000 * i, "-b 16 -e signed", 1 + i % 2)), 0);
        ASSERT_EQ(convert("../" + name + " ../alone" + std::to_string(i) + ".voc"), 0) << error_text();
        names += name + "\n";
    }
    write_file_bytes("names.txt", std::vector<uint8_t>(names.begin(), names.end()));
    ASSERT_EQ(run_command("cd run && TMPDIR=" + quoted(dir + "/tmp") + " xargs -P 8 -I{} " +
                          quoted(TONSPINDEL_BINARY) + " --convert ../{} ../{}.voc < ../names.txt"),
              0);
    for (int i = 0; i < 12; ++i) {
        const std::string name = "take" + std::to_string(i) + ".wav";
        EXPECT_EQ(read_file_bytes(name + ".voc"), read_file_bytes("alone" + std::to_string(i) + ".voc")) << name;
    }
    expect_nothing_left();
}
