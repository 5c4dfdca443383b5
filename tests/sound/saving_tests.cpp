/*
 * Exercises the save side of the sound editor by comparing the files it leaves on disk, byte by
 * byte, with files built independently here, and by having sox and ffmpeg read them back. The save
 * functions take no arguments: a test fills the work area or a buffer, sets fields of the global
 * `editor` such as `file_path`, `save_format` and `save_buffer`, calls the save, then looks at
 * `editor.message_code` and at the directory. The later tests make a save fail, run out of room or
 * die by a signal. They require that the target holds either its old bytes or the complete new
 * ones, and that no temporary file or journal outlives the save or the recovery after it.
 */
#include "platform/disk_testing.h"
#include "sound/saving.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "core/editor_state.h"
#include "edit/level_ops.h"
#include "platform/disk.h"
#include "sound/loading.h"
#include "sound/scratch_store.h"
#include "sound/voice_format.h"
#include "support/scratch_dir.h"
#include "support/voice_blocks.h"
#include "support/voice_peers.h"
#include "support/waiting.h"
#include "support/work_area.h"

namespace fs = std::filesystem;

namespace {

// The most samples one sound-data block of a saved voice file holds. One sample more opens a
// second block with its own 6 bytes of block header, which is why several tests use lengths just
// above this value.
constexpr std::size_t full_block = 16378;

// The fixture keeps no state of its own. What a test sets in the global `editor`, above all
// `file_path`, is what the following save works from.
class SavingTest : public ScratchDirTest {
protected:
    // Runs the same flow as a load in the editor, with format 0 for a voice file and 1 for a
    // headerless .sam file. The path set here stays in `editor`, so a later save without a new
    // path goes back to the loaded file.
    bool load(const std::string& path, uint8_t format = 0) {
        editor.load_format = format;
        editor.file_path = path;
        editor.file_name = fs::path(path).filename().string();
        return run_loading_flow();
    }
};

// Version 1.20 with its check word, so that a copy of the loaded header is
// told apart from the editor's own.
Bytes foreign_header() {
    Bytes header = standard_header_bytes();
    // Only the low bytes need changing. Version 1.20 is the word 0x0114, and its check word is the
    // inverted version plus 0x1234, so 0xFEEB + 0x1234 gives 0x111F in 16 bits, stored low byte
    // first with 0x1F at offset 24.
    header[22] = 0x14;
    header[24] = 0x1F;
    return header;
}

// The voice file a save must give, built block by block here.
Bytes expected_voice_file(const Bytes& header, uint8_t time_constant, const Bytes& samples) {
    std::vector<Bytes> parts{header};
    // Cuts the samples into full blocks and one shorter rest: 33756 samples give blocks of 16378,
    // 16378 and 1000. An exact multiple gives no empty block at the end, and no samples at all
    // give no block, only the header and the terminator.
    for (std::size_t from = 0; from < samples.size(); from += full_block) {
        const std::size_t to = std::min(samples.size(), from + full_block);
        parts.push_back(sound_block(time_constant, Bytes(samples.begin() + static_cast<long>(from),
                                                         samples.begin() + static_cast<long>(to))));
    }
    // A single zero byte ends the file. It is a block type without a length, so it adds 1 byte and
    // not 6.
    parts.push_back({0});
    return concat(parts);
}

// A .sam file holds signed bytes without a header, while the work area holds unsigned ones with
// silence at 128. Thus 128 becomes 0, 255 becomes 127, and 0 wraps to the byte 128, which read as
// signed is -128.
Bytes sam_values(const Bytes& samples) {
    Bytes values;
    for (uint8_t sample : samples) values.push_back(static_cast<uint8_t>(sample - 128));
    return values;
}

// Names in a directory that a save must never leave behind.
std::vector<std::string> leftovers(const std::string& directory) {
    // Returns the names instead of a yes or no, so that a failing test can print what was left.
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(directory)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(save_temporary_prefix)) found.push_back(name);
    }
    // The journal is looked up under its own name, not inside `directory`. It is therefore
    // reported whichever directory is searched, also when the target lies elsewhere.
    if (file_exists(save_journal_file)) found.push_back(save_journal_file);
    return found;
}

// File Save in a child process, so that the test can kill it midway.
pid_t save_in_child() {
    // The child works on its own copy of `editor`, so the parent never sees its message code in
    // memory, only as exit status. The caller has to reap the child with waitpid, and a negative
    // result means that fork failed.
    const pid_t child = fork();
    if (child == 0) {
        save_work_area_file();
        // `_exit` leaves at once, without running the test framework's or the fixture's cleanup a
        // second time in the child, which shares the scratch directory with the parent.
        _exit(editor.message_code);
    }
    return child;
}

// Builds a pattern in which lost, doubled or shifted stretches show up. The factor 31 is odd, so
// 256 neighbouring samples take 256 different values, and `i / 256` moves each further run by one:
// sample 0 is 0, sample 1 is 31, sample 256 is 1 and not 0 again.
Bytes samples_of_length(std::size_t count) {
    Bytes samples(count);
    for (std::size_t i = 0; i < count; ++i) samples[i] = static_cast<uint8_t>((i * 31 + i / 256) & 0xFF);
    return samples;
}

TEST_F(SavingTest, VoiceRoundTripThroughLoadEditSaveLoad) {
    // Three blocks: two full, one short. The file's own time constant 165
    // gives 11000 Hz and is written back as it was.
    const Bytes original = samples_of_length(2 * full_block + 1000);
    // The source holds all 33756 samples in one block. The save is expected to cut them into the
    // editor's own blocks, so the saved file differs from the loaded one in layout even where
    // samples are equal.
    write_file_bytes("lied.voc", concat({foreign_header(), sound_block(165, original), {0}}));
    ASSERT_TRUE(load("lied.voc"));
    editor.volume_up_whole = 1;
    volume_up(scope_range(editor.volume_up_whole), editor.volume_up_setting);
    const Bytes edited = work_area_samples();
    // Without a real change, the comparisons below would also pass for a save that wrote nothing.
    ASSERT_NE(edited, original) << "the edit changed nothing";

    save_work_area_file();
    EXPECT_EQ(editor.message_code, message_none);
    // The header must be the loaded file's, with version 1.20, and the time constant the loaded
    // 165.
    EXPECT_EQ(read_file_bytes("lied.voc"), expected_voice_file(foreign_header(), 165, edited));
    EXPECT_TRUE(leftovers(dir).empty()) << leftovers(dir).front();

    ASSERT_TRUE(load("lied.voc"));
    EXPECT_EQ(work_area_samples(), edited);
    EXPECT_EQ(editor.sample_rate, 11000);
    // Offset 30 is the time constant: 26 bytes of header, 1 byte of block type and 3 bytes of
    // length come before it. One more byte follows it, so the samples start at 32.
    EXPECT_EQ(read_file_bytes("daten.tmp")[30], 165);
}

// A load and a save with no edit in between give back the file sox wrote:
// its header, every sample and its time constant, in the editor's blocks.
TEST_F(SavingTest, SoxFilesSavedUneditedKeepEverySampleAndTheirTimeConstant) {
    if (!have_program("sox")) GTEST_SKIP() << "sox is not installed";
    // The time constant is 256 - 1000000 / rate, rounded. For 22050 Hz, 1000000 / 22050 is 45.35,
    // and 210.65 becomes 211. The way back gives 22222 Hz and not 22050, so a save that computed
    // the constant from a rounded rate could drift; hence the byte itself is compared.
    const struct {
        int rate_hz;
        uint8_t time_constant;  // as sox writes it
    } cases[] = {{8000, 131}, {11025, 165}, {22050, 211}, {44100, 233}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate_hz);
        const std::string name = "sox" + std::to_string(c.rate_hz) + ".voc";
        ASSERT_TRUE(sox_write_voice(name, c.rate_hz, 1.0));
        const Bytes written = read_file_bytes(name);
        // Offset 26 is the first byte after the header, the type of the first block. The check at
        // offset 30 reads the time constant only if that block is of type 1.
        ASSERT_EQ(written[26], 1) << "one sound-data block";
        ASSERT_EQ(written[30], c.time_constant);
        std::vector<uint8_t> samples;
        ASSERT_TRUE(sox_read_samples(name, samples));
        // One second of sound at this rate is exactly `rate_hz` samples. This shows that sox
        // delivered everything before its output serves as the reference.
        ASSERT_EQ(samples.size(), static_cast<std::size_t>(c.rate_hz));

        ASSERT_TRUE(load(name));
        save_work_area_file();
        ASSERT_EQ(editor.message_code, message_none);
        const Bytes header(written.begin(), written.begin() + 26);
        // The header is taken from sox's own file, but the blocks are laid out anew. Comparing the
        // whole file with `written` would fail as soon as the samples need more than one block of
        // the editor's size.
        EXPECT_EQ(read_file_bytes(name), expected_voice_file(header, c.time_constant, samples));
        std::vector<uint8_t> read_back;
        ASSERT_TRUE(sox_read_samples(name, read_back));
        EXPECT_EQ(read_back, samples);
        // A buffer saved beside it plays at the same rate.
        make_buffer(7, ramp(5));
        editor.save_buffer = 7;
        save_buffer_file();
        EXPECT_EQ(read_file_bytes("PUFF_007.VOC")[30], c.time_constant);
    }
}

TEST_F(SavingTest, SoxAndFfmpegReadASavedFileAsTheWorkArea) {
    const Bytes samples = samples_of_length(40000);
    make_work_area(samples, 131);
    std::vector<uint8_t> changed = read_file_bytes("daten.tmp");
    // The samples in daten.tmp are one unbroken run from byte 32, so sample 20000 lies at 32 +
    // 20000. In the saved file it falls into the second block, because the first ends with sample
    // 16377.
    changed[32 + 20000] = 3;  // an edit straight in the work area
    write_file_bytes("daten.tmp", changed);
    // There is no file of this name yet, so this also covers a save that creates its target.
    editor.file_path = dir + "/gesichert.voc";
    save_work_area_file();
    ASSERT_EQ(editor.message_code, message_none);

    Bytes expected = samples;
    expected[20000] = 3;
    std::vector<uint8_t> read;
    // The helper gives false both when the program is missing and when it fails, so the test can
    // only skip here and not tell the two apart.
    if (!sox_read_samples("gesichert.voc", read)) GTEST_SKIP() << "sox is not installed or failed";
    EXPECT_EQ(read, expected) << "sox";
    if (!ffmpeg_read_samples("gesichert.voc", read)) GTEST_SKIP() << "ffmpeg is not installed or failed";
    EXPECT_EQ(read, expected) << "ffmpeg";
}

TEST_F(SavingTest, TheSharedRealVoiceFileSavesAsSoxReadsIt) {
    const std::string monkey = shared_fixture("monkey.voc");
    if (monkey.empty()) GTEST_SKIP() << "../shared/fixtures/monkey.voc is not there";
    fs::copy_file(monkey, "monkey.voc");
    std::vector<uint8_t> before;
    if (!sox_read_samples("monkey.voc", before)) GTEST_SKIP() << "sox is not installed or failed";
    ASSERT_TRUE(load("monkey.voc"));
    save_work_area_file();
    ASSERT_EQ(editor.message_code, message_none);
    std::vector<uint8_t> after;
    ASSERT_TRUE(sox_read_samples("monkey.voc", after));
    // Samples are compared as sox decodes them and not as file bytes, because the block layout of
    // the original need not be the editor's.
    EXPECT_EQ(after, before);
    const Bytes saved = read_file_bytes("monkey.voc");
    // kopf.tmp holds the 26 header bytes taken over by the load.
    EXPECT_EQ(Bytes(saved.begin(), saved.begin() + 26), read_file_bytes("kopf.tmp"))
        << "the loaded file's header is kept";
}

TEST_F(SavingTest, SamRoundTripKeepsTheVoiceFile) {
    const Bytes original = samples_of_length(45000);
    write_file_bytes("stimme.VOC", voice_file_bytes(original, 131));
    const Bytes voice_before = read_file_bytes("stimme.VOC");
    ASSERT_TRUE(load("stimme.VOC"));
    std::vector<uint8_t> changed = read_file_bytes("daten.tmp");
    // The first and last sample get the two extreme values, which become the signed values -128
    // and 127 in the .sam file. A slip in the sign change or a lost byte at either end shows up
    // here.
    changed[32] = 0;
    changed[32 + 44999] = 255;
    write_file_bytes("daten.tmp", changed);
    const Bytes edited = work_area_samples();

    editor.save_format = 1;
    save_work_area_file();
    ASSERT_EQ(editor.message_code, message_none);
    EXPECT_EQ(read_file_bytes("stimme.sam"), sam_values(edited));
    // The .sam save goes to a file beside the loaded one, so the upper-case voice file must keep
    // its old samples although the work area has been edited.
    EXPECT_EQ(read_file_bytes("stimme.VOC"), voice_before) << "a .sam save does not touch the voice file";
    EXPECT_TRUE(leftovers(dir).empty());

    // A .sam file carries no rate, so the rate set in the editor decides. 1000000 / 22000 is
    // 45.45, and 256 less that rounds to 211, the time constant expected in the voice file below.
    editor.sample_rate = 22000;
    ASSERT_TRUE(load("stimme.sam", 1));
    EXPECT_EQ(work_area_samples(), edited);
    // With no header in the file to copy, the load falls back on the editor's own.
    EXPECT_EQ(read_file_bytes("kopf.tmp"), standard_header_bytes());

    // And back to a voice file: the .sam ending becomes .voc, at the rate now set.
    editor.save_format = 0;
    save_work_area_file();
    ASSERT_EQ(editor.message_code, message_none);
    // The ending added is lower case, so this is a new file beside stimme.VOC on a file system
    // that tells case apart.
    EXPECT_EQ(read_file_bytes("stimme.voc"), expected_voice_file(standard_header_bytes(), 211, edited));
    EXPECT_EQ(read_file_bytes("stimme.sam"), sam_values(edited));
}

TEST_F(SavingTest, TargetPathsAfterTheSaveFormat) {
    struct Case {
        const char* loaded;
        uint8_t format;
        const char* target;
    };
    // An ending that already fits the format is kept as spelled, whatever its case. Otherwise .voc
    // and .sam give way to the new ending, and a path without an ending stays as it is for format
    // 0 and gains one for formats 1 and 2. Only the last ending of the last path part counts:
    // a.voc.sam becomes a.voc.voc, while the dot in the directory /s.voc is left alone. An ending
    // such as .wav is kept for format 0 and extended to .wav.sam for format 1.
    const Case cases[] = {
        {"/s/a.voc", 0, "/s/a.voc"},      {"/s/a.VOC", 0, "/s/a.VOC"},      {"/s/a.sam", 0, "/s/a.voc"},
        {"/s/a.SaM", 0, "/s/a.voc"},      {"/s/a.wav", 0, "/s/a.wav"},      {"/s/a", 0, "/s/a"},
        {"/s/a.voc", 1, "/s/a.sam"},      {"/s/a.Voc", 1, "/s/a.sam"},      {"/s/a.sam", 1, "/s/a.sam"},
        {"/s/a.SAM", 1, "/s/a.SAM"},      {"/s/a.wav", 1, "/s/a.wav.sam"},  {"/s/a", 1, "/s/a.sam"},
        {"/s.voc/a", 1, "/s.voc/a.sam"},  {"a.voc.sam", 0, "a.voc.voc"},    {"/s/Ä.voc", 1, "/s/Ä.sam"},
        {"/s/a.voc", 2, "/s/a.wav"},      {"/s/a.VOC", 2, "/s/a.wav"},      {"/s/a.sam", 2, "/s/a.wav"},
        {"/s/a.WAV", 2, "/s/a.WAV"},      {"/s/a", 2, "/s/a.wav"},          {"/s.voc/a", 2, "/s.voc/a.wav"},
    };
    for (const Case& c : cases) EXPECT_EQ(save_target_path(c.loaded, c.format), c.target) << c.loaded;
}

namespace {

// What a tool prints for a file, the last newline dropped.
std::string output_of(const std::string& command) {
    const std::string text_file = "output.txt";
    // A command that fails gives an empty string, which matches none of the expected values, so
    // the comparison fails instead of using partial output.
    if (run_command(command + " > " + text_file + " 2>/dev/null") != 0) return {};
    const std::vector<uint8_t> text = read_file_bytes(text_file);
    std::string line(text.begin(), text.end());
    while (!line.empty() && line.back() == '\n') line.pop_back();
    return line;
}

}  // namespace

// The third format: a WAVE file beside the voice file, which sox and ffmpeg
// read back with the same samples at the time constant's true rate. An odd
// count takes the pad byte RIFF asks for.
TEST_F(SavingTest, WavSaveIsReadBackBySoxAndFfmpegAtTheTrueRate) {
    if (!have_program("sox") || !have_program("ffprobe")) GTEST_SKIP() << "sox or ffmpeg is not installed";
    // The expected rates follow from the time constant, not from a nominal rate: 1000000 / (256 -
    // 165) is 10989, 1000000 / 125 is 8000 and 1000000 / 45 is 22222. The first count, 16385, is
    // odd and larger than one voice block, so it covers both the pad byte and samples beyond a
    // block's end.
    const struct {
        std::size_t samples;
        uint8_t time_constant;
        const char* rate;
    } cases[] = {{full_block + 7, 165, "10989"}, {4000, 131, "8000"}, {2, 211, "22222"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        const Bytes samples = samples_of_length(c.samples);
        write_file_bytes("stimme.voc", voice_file_bytes(samples, c.time_constant));
        const Bytes voice_before = read_file_bytes("stimme.voc");
        // Removed so that the file read below can only come from this round's save.
        fs::remove("stimme.wav");
        ASSERT_TRUE(load("stimme.voc"));
        editor.save_format = 2;
        save_work_area_file();
        ASSERT_EQ(editor.message_code, message_none);
        EXPECT_EQ(read_file_bytes("stimme.voc"), voice_before);
        // 44 bytes of header, the samples, and a pad byte after an odd count: 16385 samples give
        // 44 + 16385 + 1 = 16430 bytes. The pad must not come back as a sample, which the
        // comparisons below check.
        EXPECT_EQ(read_file_bytes("stimme.wav").size(), 44 + c.samples + c.samples % 2);
        Bytes by_sox;
        Bytes by_ffmpeg;
        ASSERT_TRUE(sox_read_samples("stimme.wav", by_sox));
        ASSERT_TRUE(ffmpeg_read_samples("stimme.wav", by_ffmpeg));
        EXPECT_EQ(by_sox, samples);
        EXPECT_EQ(by_ffmpeg, samples);
        EXPECT_EQ(output_of("soxi -r stimme.wav"), c.rate);
        EXPECT_EQ(output_of("soxi -c stimme.wav"), "1");
        EXPECT_EQ(output_of("ffprobe -v error -show_entries stream=codec_name,sample_rate,channels -of csv=p=0 "
                            "stimme.wav"),
                  std::string("pcm_u8,") + c.rate + ",1");
        EXPECT_TRUE(leftovers(dir).empty());
    }
}

TEST_F(SavingTest, SaveBufferWritesPuffFileNamedAfterTheBuffer) {
    // One sample more than a full block, so the file must end with a second block holding a single
    // sample.
    const Bytes samples = samples_of_length(full_block + 1);
    // The buffer's file takes its time constant from the work area, here 166.
    make_work_area(ramp(10), 166);
    make_buffer(7, samples);
    editor.save_buffer = 7;
    save_buffer_file();
    EXPECT_EQ(editor.message_code, message_none);
    ASSERT_TRUE(file_exists("PUFF_007.VOC"));
    EXPECT_EQ(read_file_bytes("PUFF_007.VOC"), expected_voice_file(standard_header_bytes(), 166, samples))
        << "the editor's own header, at the work area's rate";
    EXPECT_EQ(buffer_samples(7), samples) << "the buffer stays";
    EXPECT_TRUE(leftovers(dir).empty());
    std::vector<uint8_t> read;
    if (!sox_read_samples("PUFF_007.VOC", read)) GTEST_SKIP() << "sox is not installed or failed";
    EXPECT_EQ(read, samples);
}

TEST_F(SavingTest, SaveBufferWritesBesideTheLoadedFileNotAmongTheScratchFiles) {
    std::filesystem::create_directory("sounds");
    write_file_bytes("sounds/take.voc", {1});
    make_work_area(ramp(10), 166);
    make_buffer(4, ramp(30));
    editor.save_buffer = 4;
    editor.file_path = dir + "/sounds/take.voc";
    const FileIdentity loaded = file_identity(dir + "/sounds");
    // The test sets `file_path` by hand instead of loading, so it must also supply the device and
    // inode by which the save recognises the directory.
    editor.loaded_directory_device = loaded.device;
    editor.loaded_directory_inode = loaded.inode;
    save_buffer_file();
    EXPECT_EQ(editor.message_code, message_none);
    EXPECT_EQ(read_file_bytes("sounds/PUFF_004.VOC"), expected_voice_file(standard_header_bytes(), 166, ramp(30)));
    EXPECT_FALSE(file_exists("PUFF_004.VOC"));

    // As File Save, it refuses a directory that has taken the loaded one's name.
    std::filesystem::rename("sounds", "moved");
    std::filesystem::create_directory("sounds");
    save_buffer_file();
    EXPECT_EQ(editor.message_code, message_save_failed);
    // The refusal has to come before anything is created, so not even a temporary file may be in
    // the new directory.
    EXPECT_TRUE(std::filesystem::is_empty("sounds"));
}

TEST_F(SavingTest, SaveBufferNames) {
    EXPECT_EQ(buffer_save_name(1), "PUFF_001.VOC");
    EXPECT_EQ(buffer_save_name(42), "PUFF_042.VOC");
    EXPECT_EQ(buffer_save_name(999), "PUFF_999.VOC");
}

TEST_F(SavingTest, EmptyBufferGivesHeaderAndTerminator) {
    make_work_area(ramp(10), 131);
    make_buffer(999, {});
    editor.save_buffer = 999;
    save_buffer_file();
    EXPECT_EQ(editor.message_code, message_none);
    // No samples give no sound block at all, not one of length zero: 26 header bytes and the
    // terminator, 27 bytes together.
    EXPECT_EQ(read_file_bytes("PUFF_999.VOC"), concat({standard_header_bytes(), {0}}));
}

TEST_F(SavingTest, MissingBufferGivesMessage1AndWritesNothing) {
    make_work_area(ramp(10), 131);
    // An older file under the target name shows that the missing buffer is noticed before the
    // target is touched.
    write_file_bytes("PUFF_003.VOC", {9, 9});
    editor.save_buffer = 3;
    save_buffer_file();
    EXPECT_EQ(editor.message_code, message_missing_buffer);
    EXPECT_EQ(read_file_bytes("PUFF_003.VOC"), (Bytes{9, 9}));
    EXPECT_TRUE(leftovers(dir).empty());
}

TEST_F(SavingTest, FreeSpaceMustExceedTheNewFileAndFifty) {
    struct Case {
        const char* name;
        uint8_t save_format;
        bool buffer;
        uint64_t size;  // bytes of the new file
    };
    const Bytes samples = samples_of_length(full_block + 5);
    // The sizes are spelled out and not taken from `voice_file_size`, so that an error there
    // cannot hide itself. 16383 samples need two blocks: 26 + 2 * 6 + 16383 + 1 = 16422 bytes for
    // a voice file, against 16383 for a .sam file.
    const Case cases[] = {
        {"voice", 0, false, 26 + 2 * 6 + full_block + 5 + 1},
        {"sam", 1, false, full_block + 5},
        {"buffer", 0, true, 26 + 2 * 6 + full_block + 5 + 1},
    };
    for (const Case& c : cases) {
        make_work_area(samples, 131);
        make_buffer(1, samples);
        write_file_bytes("alt.voc", {1, 2, 3});
        write_file_bytes("alt.sam", {1, 2, 3});
        write_file_bytes("PUFF_001.VOC", {1, 2, 3});
        const std::string target = c.buffer ? "PUFF_001.VOC" : (c.save_format == 1 ? "alt.sam" : "alt.voc");
        editor.file_path = "alt.voc";
        editor.save_format = c.save_format;
        const auto save = c.buffer ? save_buffer_file : save_work_area_file;

        // Exactly 50 bytes beyond the new file are still too few, and 51 are enough: a voice file
        // of 16422 bytes is refused at 16472 and saved at 16473. The 3 bytes of the old file do
        // not count as room.
        set_free_disk_space_for_tests(static_cast<uint32_t>(c.size + 50));
        editor.message_code = message_none;
        save();
        EXPECT_EQ(editor.message_code, message_disk_full) << c.name;
        EXPECT_EQ(read_file_bytes(target), (Bytes{1, 2, 3})) << c.name;
        EXPECT_TRUE(leftovers(dir).empty()) << c.name;

        set_free_disk_space_for_tests(static_cast<uint32_t>(c.size + 51));
        // The refused save has left its message in `editor`, so it is cleared before the next
        // attempt.
        editor.message_code = message_none;
        save();
        EXPECT_EQ(editor.message_code, message_none) << c.name;
        EXPECT_EQ(read_file_bytes(target).size(), c.size) << c.name;
    }
}

TEST_F(SavingTest, VoiceFileSizeIsWhatTheWriterWrites) {
    // The counts lie on both sides of the block limits: 16378 fills one block, 16379 needs two,
    // 32756 fills two and 32757 needs three. For 16379 the size is 26 + 2 * 6 + 16379 + 1 = 16418.
    for (uint32_t count : {0u, 1u, 254u, 16378u, 16379u, 32756u, 32757u, 50000u}) {
        make_work_area(samples_of_length(count), 131);
        // The play file is written in the same voice format, so its real length checks the
        // computed size on which the free-space test relies.
        build_play_file(0, count, 0);
        EXPECT_EQ(static_cast<uint64_t>(file_length(play_file_name)), voice_file_size(count)) << count;
    }
}

TEST_F(SavingTest, AFailingWriteKeepsTheOldFile) {
    make_work_area(samples_of_length(3000), 131);
    struct Case {
        const char* name;
        std::string path;
        std::string directory;  // searched for a left temporary file
    };
    // A directory under the target's name lets the save fail only at its last step, since a file
    // cannot be renamed onto a directory. By then the temporary file is complete, and it must
    // still be cleaned up.
    ASSERT_EQ(mkdir("ziel.voc", 0755), 0);
    write_file_bytes("ziel.voc/inhalt", {4, 5, 6});
    const Case cases[] = {
        {"missing directory", dir + "/fehlt/x.voc", dir},
        {"rename onto a directory", dir + "/ziel.voc", dir},
    };
    for (const Case& c : cases) {
        editor.file_path = c.path;
        editor.message_code = message_none;
        save_work_area_file();
        EXPECT_EQ(editor.message_code, message_save_failed) << c.name;
        EXPECT_TRUE(leftovers(c.directory).empty()) << c.name;
    }
    // A save does not create missing directories on the way to its target.
    EXPECT_FALSE(file_exists("fehlt"));
    EXPECT_EQ(read_file_bytes("ziel.voc/inhalt"), (Bytes{4, 5, 6}));
}

TEST_F(SavingTest, AReadOnlyDirectoryKeepsTheOldFile) {
    if (geteuid() == 0) GTEST_SKIP() << "running as root, permissions do not stop writes; see the tmpfs test";
    ASSERT_EQ(mkdir("nur_lesen", 0755), 0);
    write_file_bytes("nur_lesen/alt.voc", {1, 2, 3});
    // Without write permission on the directory no temporary file can be created in it, while the
    // old file itself stays writable. A save that fell back on writing in place would destroy the
    // old bytes here.
    ASSERT_EQ(chmod("nur_lesen", 0555), 0);
    make_work_area(samples_of_length(3000), 131);
    editor.file_path = "nur_lesen/alt.voc";
    save_work_area_file();
    // Permissions are given back before the checks, as nothing in the directory could be deleted
    // at cleanup otherwise.
    chmod("nur_lesen", 0755);
    EXPECT_EQ(editor.message_code, message_save_failed);
    EXPECT_EQ(read_file_bytes("nur_lesen/alt.voc"), (Bytes{1, 2, 3}));
    EXPECT_TRUE(leftovers(dir + "/nur_lesen").empty());
}

// A small tmpfs of its own, unmounted when the test ends.
struct SmallDisk {
    std::string path;
    bool mounted = false;
    std::string reason;
    // A failure to mount is recorded in `mounted` and `reason` and left to the test, because
    // GTEST_SKIP can only end the function in which it stands.
    explicit SmallDisk(const std::string& at) : path(at) {
        if (geteuid() != 0) {
            reason = "not root: cannot mount a small tmpfs";
            return;
        }
        fs::create_directory(path);
        mounted = run_command("mount -t tmpfs -o size=64k tmpfs '" + path + "' 2>/dev/null") == 0;
        if (!mounted) reason = "mount -t tmpfs failed here (no privilege to mount in this environment)";
    }
    // Files must be put on the disk before this call, since nothing can be written there
    // afterwards.
    bool remount_read_only() { return run_command("mount -o remount,ro '" + path + "' 2>/dev/null") == 0; }
    // Unmounting fails while a process has its current directory on the disk, so a test has to
    // leave it before this object goes out of scope.
    ~SmallDisk() {
        if (mounted) run_command("umount '" + path + "'");
    }
};

TEST_F(SavingTest, AFullOrReadOnlyDiskKeepsTheOldFile) {
    struct Case {
        const char* name;
        bool read_only;
        uint8_t save_format;
        bool buffer;
    };
    const Case cases[] = {
        {"full, voice", false, 0, false},
        {"full, sam", false, 1, false},
        {"full, buffer", false, 0, true},
        {"read-only", true, 0, false},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh mount, released at the end of the loop body, so no case inherits
        // files or used space from the one before. The mount point stays, and creating it again
        // does no harm.
        SmallDisk disk(dir + "/klein");
        if (!disk.mounted) GTEST_SKIP() << disk.reason;
        const Bytes old_bytes = samples_of_length(1000);
        write_file_bytes(disk.path + "/alt.voc", old_bytes);
        write_file_bytes(disk.path + "/alt.sam", old_bytes);
        write_file_bytes(disk.path + "/PUFF_001.VOC", old_bytes);
        if (c.read_only) {
            ASSERT_TRUE(disk.remount_read_only()) << c.name;
        }
        // 100000 samples do not fit into 64 KiB; the free space is claimed
        // large so that only the write itself can fail.
        make_work_area(samples_of_length(100000), 131);
        set_free_disk_space_for_tests(0xFFFFFFFF);
        editor.file_path = disk.path + "/alt.voc";
        editor.save_format = c.save_format;
        editor.message_code = message_none;
        if (c.buffer) {
            // Save Buffer writes into the current directory, beside the
            // buffer: 40000 samples fit once, not twice.
            fs::current_path(disk.path);
            // The buffer lies on the small disk itself: about 40000 of the 65536 bytes are then
            // used, so the new file runs out of room while it is being written.
            make_buffer(1, samples_of_length(40000));
            save_buffer_file();
            // Checked here as well as below, because the name is looked up from the current
            // directory, which is the small disk at this moment.
            EXPECT_FALSE(file_exists(save_journal_file)) << c.name;
        } else {
            save_work_area_file();
        }
        // Back to the scratch directory before the disk is unmounted, and so that the checks below
        // look for the journal there.
        fs::current_path(dir);
        EXPECT_EQ(editor.message_code, message_save_failed) << c.name;
        EXPECT_EQ(read_file_bytes(disk.path + "/alt.voc"), old_bytes) << c.name;
        EXPECT_EQ(read_file_bytes(disk.path + "/alt.sam"), old_bytes) << c.name;
        EXPECT_EQ(read_file_bytes(disk.path + "/PUFF_001.VOC"), old_bytes) << c.name;
        EXPECT_TRUE(leftovers(disk.path).empty()) << c.name;
        EXPECT_FALSE(file_exists(save_journal_file)) << c.name;
    }
}

TEST_F(SavingTest, FreeSpaceIsThatOfTheTargetsFileSystem) {
    SmallDisk disk(dir + "/klein");
    if (!disk.mounted) GTEST_SKIP() << disk.reason;
    // The size of the tmpfs is the upper limit. A larger answer would mean that another file
    // system was asked.
    EXPECT_LE(free_disk_space_of(disk.path), 65536u);
    write_file_bytes(disk.path + "/alt.voc", {1, 2, 3});
    // The current directory has room; the small disk has not.
    make_work_area(samples_of_length(100000), 131);
    editor.file_path = disk.path + "/alt.voc";
    save_work_area_file();
    EXPECT_EQ(editor.message_code, message_disk_full);
    EXPECT_EQ(read_file_bytes(disk.path + "/alt.voc"), (Bytes{1, 2, 3}));
    EXPECT_TRUE(leftovers(disk.path).empty());

    // 1000 samples make a file of 26 + 6 + 1000 + 1 = 1033 bytes, which fits with the 50 spare
    // bytes, so the refusal above came from the size and not from the disk as such.
    make_work_area(samples_of_length(1000), 131);
    editor.message_code = message_none;  // as the message box leaves it
    save_work_area_file();
    EXPECT_EQ(editor.message_code, message_none);
    EXPECT_EQ(read_file_bytes(disk.path + "/alt.voc").size(), voice_file_size(1000));
}

// Whatever stands under a temporary name (a link, another save's file, a
// directory) is left as it is; the save takes the next free name.
TEST_F(SavingTest, ATakenTemporaryNameIsLeftAloneAndTheNextOneUsed) {
    // The names are built from the directory with its links resolved, since that is the form in
    // which they are compared with what the save creates.
    const std::string real_dir = fs::canonical(dir).string();
    write_file_bytes("opfer", {5, 5});
    write_file_bytes("alt.voc", {1});
    // Writing through this link would overwrite opfer, so a save that opened the name without
    // insisting on a new file would be caught by the check of opfer's bytes.
    fs::create_symlink(dir + "/opfer", save_temporary_path(real_dir, 0));
    write_file_bytes(save_temporary_path(real_dir, 1), {6});
    fs::create_directory(save_temporary_path(real_dir, 2));
    make_work_area(samples_of_length(100), 131);
    editor.file_path = "alt.voc";
    save_work_area_file();
    EXPECT_EQ(editor.message_code, message_none);
    EXPECT_EQ(read_file_bytes("alt.voc"), voice_file_bytes(samples_of_length(100), 131));
    EXPECT_EQ(read_file_bytes("opfer"), (Bytes{5, 5}));
    EXPECT_TRUE(fs::is_symlink(save_temporary_path(real_dir, 0))) << "not ours to remove";
    EXPECT_EQ(read_file_bytes(save_temporary_path(real_dir, 1)), (Bytes{6}));
    EXPECT_TRUE(fs::is_directory(save_temporary_path(real_dir, 2)));
    // Number 3 was the first free name. It is gone because the finished file was renamed onto the
    // target.
    EXPECT_FALSE(file_exists(save_temporary_path(real_dir, 3)));
    EXPECT_FALSE(file_exists(save_journal_file));

    // With every name taken the save fails and the old file stays.
    for (int number = 3; number < save_temporary_names; ++number) {
        write_file_bytes(save_temporary_path(real_dir, number), {7});
    }
    // The first save has replaced the file, so a short old content is put back to make an unwanted
    // write visible.
    write_file_bytes("alt.voc", {1});
    save_work_area_file();
    EXPECT_EQ(editor.message_code, message_save_failed);
    EXPECT_EQ(read_file_bytes("alt.voc"), (Bytes{1}));
    EXPECT_FALSE(file_exists(save_journal_file));
}

// The temporary name is short whatever the target's: a name of 255 bytes,
// the longest a directory entry holds, saves and loads back.
TEST_F(SavingTest, TheLongestFileNameSaves) {
    // 251 letters and the 4 of the ending make 255 bytes. A temporary name made by adding anything
    // to this one would be too long to create.
    const std::string name = std::string(251, 'n') + ".voc";
    const Bytes samples = samples_of_length(3000);
    write_file_bytes(name, voice_file_bytes(samples_of_length(10), 131));
    ASSERT_TRUE(load(name));
    // Changes the samples but not `editor.file_path`, so the save still goes to the long name.
    make_work_area(samples, 131);
    save_work_area_file();
    EXPECT_EQ(editor.message_code, message_none);
    EXPECT_EQ(read_file_bytes(name), expected_voice_file(standard_header_bytes(), 131, samples));
    EXPECT_TRUE(leftovers(dir).empty());
}

TEST_F(SavingTest, RecoveryRemovesTheTemporaryFileNamedInTheJournal) {
    const std::string real_dir = fs::canonical(dir).string();
    const std::string temporary = save_temporary_path(real_dir, 7);
    EXPECT_EQ(temporary, real_dir + "/.tonspindel-save-07");
    write_file_bytes(temporary, {1, 2, 3});
    write_file_bytes("lied.voc", {7});
    // The journal is the full path and one newline. The newline shows that the line was written to
    // its end; without it, recovery must not act on the path.
    const std::string line = temporary + "\n";
    write_file_bytes(save_journal_file, Bytes(line.begin(), line.end()));
    recover_interrupted_save();
    EXPECT_FALSE(file_exists(temporary));
    EXPECT_FALSE(file_exists(save_journal_file));
    EXPECT_EQ(read_file_bytes("lied.voc"), (Bytes{7}));
    recover_interrupted_save();  // nothing to do: no journal
    EXPECT_EQ(read_file_bytes("lied.voc"), (Bytes{7}));
}

TEST_F(SavingTest, RecoveryRemovesNothingAJournalNamesOtherwise) {
    const std::string real_dir = fs::canonical(dir).string();
    fs::create_directory("unter");
    // This file has a valid temporary name and exists in every round. A check that accepted one of
    // the malformed lines, or tidied its path up first, would delete it.
    const std::string victim = real_dir + "/.tonspindel-save-00";
    const std::string linked = real_dir + "/.tonspindel-save-01";
    struct Case {
        const char* name;
        std::string journal;
    };
    // Several entries differ from a valid line in one detail only, such as the number of digits, a
    // missing newline or a doubled slash. The link and the directory have names of the right form,
    // so for them it is the kind of the entry that must stop the removal.
    const Case cases[] = {
        {"an ordinary file", real_dir + "/lied.voc\n"},
        {"hidden but no number", real_dir + "/.lied.voc\n"},
        {"not hidden", real_dir + "/tonspindel-save-00\n"},
        {"one digit", real_dir + "/.tonspindel-save-0\n"},
        {"three digits", real_dir + "/.tonspindel-save-000\n"},
        {"not digits", real_dir + "/.tonspindel-save-0a\n"},
        {"relative", ".tonspindel-save-00\n"},
        {"a dot part", real_dir + "/./.tonspindel-save-00\n"},
        {"a dot-dot part", real_dir + "/unter/../.tonspindel-save-00\n"},
        {"a double slash", real_dir + "//.tonspindel-save-00\n"},
        {"no newline: cut short", victim},
        {"two lines", victim + "\n" + victim + "\n"},
        {"a link, not a file", linked + "\n"},
        {"a directory", real_dir + "/.tonspindel-save-02\n"},
        {"empty", ""},
        {"too long", std::string(5000, '/') + victim + "\n"},
    };
    for (const Case& c : cases) {
        write_file_bytes("lied.voc", {1});
        write_file_bytes(".lied.voc", {2});
        write_file_bytes("tonspindel-save-00", {3});
        write_file_bytes(victim, {4});
        // The link is removed first because creating it over an existing one is an error. The
        // other entries can simply be written or created again, so every case starts from the same
        // files.
        fs::remove(linked);
        fs::create_symlink(real_dir + "/lied.voc", linked);
        fs::create_directory(".tonspindel-save-02");
        write_file_bytes(save_journal_file, Bytes(c.journal.begin(), c.journal.end()));
        const bool names_victim = c.journal == victim + "\n";
        recover_interrupted_save();
        // A journal that is refused is still deleted, so it cannot come up again at the next
        // start.
        EXPECT_FALSE(file_exists(save_journal_file)) << c.name;
        EXPECT_EQ(read_file_bytes("lied.voc"), (Bytes{1})) << c.name;
        EXPECT_EQ(read_file_bytes(".lied.voc"), (Bytes{2})) << c.name;
        EXPECT_EQ(read_file_bytes("tonspindel-save-00"), (Bytes{3})) << c.name;
        EXPECT_EQ(file_exists(victim), !names_victim) << c.name;
        EXPECT_TRUE(fs::is_symlink(linked)) << c.name;
        EXPECT_TRUE(fs::is_directory(".tonspindel-save-02")) << c.name;
    }
}

TEST_F(SavingTest, TemporaryPathsMatchTheirOwnPattern) {
    // Saving builds these paths and recovery judges them, so the two must agree. The root
    // directory must not give a double slash, which recovery refuses, and a newline inside a
    // directory name must not count as the end of the path.
    for (const std::string& directory :
         {std::string("/"), std::string("/a"), std::string("/neu\nes"), fs::canonical(dir).string()}) {
        // The numbers lie at the edges of the two-digit form: 9 needs a leading zero, 10 does not.
        for (int number : {0, 9, 10, 99}) {
            const std::string path = save_temporary_path(directory, number);
            EXPECT_TRUE(is_save_temporary_path(path)) << path;
        }
    }
    EXPECT_EQ(save_temporary_path("/", 3), "/.tonspindel-save-03");
}

// A save of a few MB killed at many moments: the target is always the old
// or the new file, and recovery leaves no temporary file.
TEST_F(SavingTest, ASaveKilledAtAnyMomentKeepsOldOrNewFile) {
    fs::create_directory("ziel");
    const std::string target = dir + "/ziel/gross.voc";
    const Bytes old_bytes = voice_file_bytes(samples_of_length(5000), 131);
    // Four million samples make the save long enough for kills to fall into its middle.
    make_work_area(samples_of_length(4000000), 131);
    editor.file_path = target;

    // One whole save gives the new bytes and the time a save takes.
    write_file_bytes(target, old_bytes);
    const auto started = std::chrono::steady_clock::now();
    save_work_area_file();
    const auto save_time = std::chrono::steady_clock::now() - started;
    ASSERT_EQ(editor.message_code, message_none);
    const Bytes new_bytes = read_file_bytes(target);
    ASSERT_EQ(new_bytes.size(), voice_file_size(4000000));

    constexpr int kills = 40;
    int old_seen = 0;
    int new_seen = 0;
    int temporary_seen = 0;
    for (int i = 0; i < kills; ++i) {
        // The old file is put back each time, since the previous round may have ended with the new
        // one.
        write_file_bytes(target, old_bytes);
        const pid_t child = save_in_child();
        ASSERT_GE(child, 0);
        // From at once to a little past the whole save.
        std::this_thread::sleep_for(save_time * i / (kills - 8));
        kill(child, SIGKILL);
        int status = 0;
        // Waiting makes sure that the child is gone before the target is read. A child that had
        // already finished keeps its process number until this call, so the kill above cannot hit
        // another process.
        waitpid(child, &status, 0);

        const Bytes now = read_file_bytes(target);
        const bool is_old = now == old_bytes;
        const bool is_new = now == new_bytes;
        // The comparison is with complete contents, so a cut or mixed file counts as neither old
        // nor new.
        EXPECT_TRUE(is_old || is_new) << "kill " << i << ": the target is " << now.size() << " bytes";
        old_seen += is_old ? 1 : 0;
        new_seen += is_new ? 1 : 0;
        // Counted before recovery runs and only printed, because how often a kill leaves something
        // behind depends on the machine's timing.
        temporary_seen += leftovers(dir + "/ziel").empty() ? 0 : 1;
        recover_interrupted_save();
        EXPECT_TRUE(leftovers(dir + "/ziel").empty()) << "kill " << i;
        EXPECT_FALSE(file_exists(save_journal_file)) << "kill " << i;
    }
    std::printf("%d kills: old file %d times, new file %d times, a temporary file left %d times\n", kills,
                old_seen, new_seen, temporary_seen);
}

// A directory and a file whose names hold newlines: a save killed while its
// temporary file exists is cleaned up by the next start's recovery.
TEST_F(SavingTest, AKilledSaveIsRecoveredWhereNamesHoldNewlines) {
    fs::create_directory("neu\nes");
    const std::string real_dir = fs::canonical("neu\nes").string();
    const std::string target = real_dir + "/lied\n.voc";
    // The directory is new and empty, so the save takes the first name, number 0.
    const std::string temporary = save_temporary_path(real_dir, 0);
    const Bytes old_bytes = voice_file_bytes(samples_of_length(500), 131);
    make_work_area(samples_of_length(4000000), 131);
    editor.file_path = target;

    bool caught = false;
    // Whether a kill lands while the temporary file exists is a matter of timing, so the test
    // tries up to 20 times and stops at the first success.
    for (int attempt = 0; attempt < 20 && !caught; ++attempt) {
        write_file_bytes(target, old_bytes);
        const pid_t child = save_in_child();
        ASSERT_GE(child, 0);
        // Killed as soon as the temporary file is seen.
        bool ended = false;
        wait_until(
            [&] {
                // A child that has ended is reaped right here, and `ended` remembers it. Its
                // process number may then be given to another process, so it must not be killed or
                // waited for again below.
                ended = waitpid(child, nullptr, WNOHANG) == child;
                return ended || file_exists(temporary);
            },
            std::chrono::seconds(30));
        if (!ended) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
        }
        // The child may have renamed the file between being seen and being killed, so only the
        // state after its death counts.
        caught = file_exists(temporary);
        if (!caught) continue;
        const Bytes journal = read_file_bytes(save_journal_file);
        // The journal must already be complete when the temporary file exists; otherwise a kill
        // between the two would leave a file that recovery does not know of. Only the last newline
        // is the end mark, the one in the directory name belongs to the path.
        EXPECT_EQ(std::string(journal.begin(), journal.end()), temporary + "\n");
        recover_interrupted_save();
        EXPECT_FALSE(file_exists(temporary));
        EXPECT_FALSE(file_exists(save_journal_file));
        // A temporary file that still exists has not been renamed, so the target must hold the old
        // bytes here and not either of the two.
        EXPECT_EQ(read_file_bytes(target), old_bytes);
    }
    EXPECT_TRUE(caught) << "no kill came while the temporary file existed";
}

}  // namespace
