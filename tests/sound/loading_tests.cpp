/*
 * Builds voice files byte by byte, sends them through the loading flow and compares what is then
 * on disk. The global editor state holds the inputs (path, format) and the outcome (rate, sample
 * count, message), while "kopf.tmp" holds the loaded file's header and "daten.tmp" the work area
 * as one sound block. Play files are made from these and written to "14041212.tmp". A load first
 * surveys its source and then copies what the survey found, so several tests change the file
 * between the two steps. The refusal tests start from a known work area and require it unchanged
 * afterwards.
 */
#include "platform/disk_testing.h"
#include "platform/process_testing.h"
#include "sound/loading.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/editor_state.h"
#include "platform/disk.h"
#include "platform/graphics.h"
#include "platform/process.h"
#include "platform/quit.h"
#include "sound/scratch_store.h"
#include "sound/voice_format.h"
#include "support/scratch_dir.h"
#include "support/screen_compare.h"
#include "support/voice_blocks.h"
#include "support/voice_peers.h"
#include "support/work_area.h"
#include "ui/main_screen_layout.h"

namespace {

class LoadingTest : public ScratchDirTest {
protected:
    // Load through the whole flow, as start-up and the load command do.
    bool load(const std::string& path) {
        // The format is left as it is, so a test that sets load_format keeps it for its later
        // loads as well.
        editor.file_path = path;
        return run_loading_flow();
    }
};

constexpr std::size_t full_block_samples = 16378;

// Takes the half-open range from `from` up to but without `to`. Nothing is checked, so from <= to
// <= size must hold.
Bytes slice(const Bytes& bytes, std::size_t from, std::size_t to) {
    return Bytes(bytes.begin() + static_cast<long>(from), bytes.begin() + static_cast<long>(to));
}

// A header that differs from the editor's own, so that a copy is told apart.
Bytes foreign_header() {
    Bytes header = standard_header_bytes();
    // The check word is 0x1234 plus the inverted version word. For 0x0114 that is 0xFEEB + 0x1234,
    // cut to 16 bits 0x111F. The high bytes 0x01 and 0x11 are those of the standard header
    // already, so only two bytes change.
    header[22] = 0x14;  // version 1.20, with its check word
    header[24] = 0x1F;
    return header;
}

// Puts another header in place of the first 26 bytes. The file must be at least that long.
Bytes with_header(const Bytes& header, const Bytes& file) {
    Bytes result = header;
    result.insert(result.end(), file.begin() + 26, file.end());
    return result;
}

// The work area a load must give: the file's header, one sound block with
// the first block's time constant, the samples, the terminator.
Bytes expected_work_area(const Bytes& header, uint8_t time_constant, const Bytes& samples) {
    return concat({header, sound_block(time_constant, samples), {0}});
}

TEST_F(LoadingTest, WalkKeepsSoundAndContinuationSamplesAndDropsTheRest) {
    const Bytes first = ramp(300);
    const Bytes second(40, 200);
    const Bytes third(5, 7);
    // Of these blocks only the three with samples may remain, 300 + 40 + 5 = 345 of them. The last
    // one has another time constant, which must neither end the load nor replace the first.
    const Bytes file = with_header(foreign_header(), voice_file({
                                                         text_block("Kommentar"),
                                                         sound_block(165, first),
                                                         silence_block(500, 165),
                                                         marker_block(1),
                                                         repeat_start_block(4),
                                                         continuation_block(second),
                                                         repeat_end_block(),
                                                         text_block("zwischen"),
                                                         sound_block(131, third),
                                                     }));
    write_file_bytes("walk.voc", file);
    ASSERT_TRUE(load("walk.voc"));
    EXPECT_EQ(editor.message_code, message_none);
    EXPECT_EQ(read_file_bytes("kopf.tmp"), foreign_header());
    EXPECT_EQ(read_file_bytes("daten.tmp"), expected_work_area(foreign_header(), 165, concat({first, second, third})));
    EXPECT_EQ(editor.sample_count, 345u);
    EXPECT_EQ(editor.sample_rate, 11000) << "the first block's rate; the later one is not used";
    expect_consistent_work_area();
}

TEST_F(LoadingTest, SoundAfterAnExtendedBlockIsConvertedWithTheRest) {
    // The extended block gives the next block 11111 Hz mono; the file's
    // first sound, at 8000 Hz, sets the rate the whole of it converts from.
    write_file_bytes("ext.voc", voice_file({sound_block(131, Bytes(2000, 200)), voice_block(8, {0x00, 0xA6, 0, 0}),
                                            sound_block(131, Bytes(3000, 60))}));
    ASSERT_TRUE(load("ext.voc"));
    const Bytes samples = work_area_samples();
    // 5000 samples taken as 8000 Hz become 5000 * 11111 / 8000, about 6944. The first 2778 come
    // from the block of 200s, so sample 1000 and the one 1000 before the end both lie well inside
    // their blocks.
    EXPECT_NEAR(static_cast<double>(samples.size()), 5000.0 * 11111 / 8000, 1.0);
    EXPECT_NEAR(samples[1000], 200, 2);
    EXPECT_NEAR(samples[samples.size() - 1000], 60, 2);
    // The readout moves in round hundreds. 11000 Hz stands for time constant 166, which is the
    // 11111 Hz of the samples.
    EXPECT_EQ(editor.sample_rate, 11000);
}

TEST_F(LoadingTest, CutShortFilesLoadTheBytesThatAreThere) {
    // The file has 26 + 106 + 54 = 186 bytes and no terminator, and the cuts below are counted
    // from these parts.
    const Bytes full = voice_file({sound_block(131, ramp(100)), continuation_block(ramp(50))}, false);
    // A block's length field is only an upper limit, and the end of the file decides. Twenty bytes
    // less leave 30 of the last 50 samples, while a block whose length field is itself cut gives
    // nothing. The last case announces almost 16 MB and has nine samples.
    const struct {
        const char* what;
        Bytes file;
        Bytes samples;
    } cases[] = {
        {"no terminator", full, concat({ramp(100), ramp(50)})},
        {"last block cut short", slice(full, 0, full.size() - 20), concat({ramp(100), ramp(30)})},
        {"cut inside the second block's length", slice(full, 0, 26 + 106 + 2), ramp(100)},
        {"first block cut short", slice(full, 0, 26 + 6 + 10), ramp(10)},
        {"length field far past the end", voice_file({concat({{1, 0xF0, 0xFF, 0xFF, 131, 0}, ramp(9)})}, false),
         ramp(9)},
    };
    for (const auto& c : cases) {
        write_file_bytes("cut.voc", c.file);
        ASSERT_TRUE(load("cut.voc")) << c.what;
        // The work area is whole again whatever was missing in the source: its length field counts
        // the samples found, and a terminator follows.
        EXPECT_EQ(read_file_bytes("daten.tmp"), expected_work_area(standard_header_bytes(), 131, c.samples)) << c.what;
        EXPECT_EQ(editor.sample_count, c.samples.size()) << c.what;
    }
}

TEST_F(LoadingTest, BytesAheadOfTheFirstSoundBlockFollowItsHeader) {
    // The three continuation samples come before any time constant is known. They are kept in
    // their place, and the block's start takes its 131 from the sound block that follows them.
    write_file_bytes("lead.voc", voice_file({continuation_block(Bytes(3, 9)), sound_block(131, ramp(4))}));
    ASSERT_TRUE(load("lead.voc"));
    EXPECT_EQ(read_file_bytes("daten.tmp"),
              expected_work_area(standard_header_bytes(), 131, concat({Bytes(3, 9), ramp(4)})));
}

// The rounded rate alone would give 166 for 165 and 234 for 233: a play
// file keeps the loaded file's own time constant, so its pitch.
TEST_F(LoadingTest, RatesOfLoadedFilesAndTheTimeConstantOfTheNextPlayFile) {
    // The shown rate is rounded to the nearest hundred: 165 gives 1000000 / 91 = 10989 and so
    // 11000, 233 gives 43478 and so 43500, 0 gives 3906 and so 3900.
    const struct {
        uint8_t time_constant;
        int32_t rate_hz;
    } cases[] = {{165, 11000}, {131, 8000}, {233, 43500}, {0, 3900}, {166, 11100}};
    for (const auto& c : cases) {
        write_file_bytes("rate.voc", voice_file({sound_block(c.time_constant, ramp(10))}));
        ASSERT_TRUE(load("rate.voc"));
        EXPECT_EQ(editor.sample_rate, c.rate_hz);
        // Byte 30 is the time constant of the first block, after 26 bytes of header, the type and
        // three bytes of length.
        EXPECT_EQ(read_file_bytes("daten.tmp")[30], c.time_constant) << "the file's own time constant stays";
        EXPECT_EQ(current_time_constant(), c.time_constant);
        // The third argument 0 takes the samples from the work area, other values take them from
        // the buffer of that number.
        build_play_file(0, 10, 0);
        EXPECT_EQ(read_file_bytes("14041212.tmp")[30], c.time_constant) << int{c.time_constant};
    }
}

// The rate stepper moves sample_rate in steps of 100 and 1000 Hz.
TEST_F(LoadingTest, ARateSetAwayFromTheFilesGivesItsOwnTimeConstantAndBackTheFiles) {
    write_file_bytes("rate.voc", voice_file({sound_block(165, ramp(10))}));
    ASSERT_TRUE(load("rate.voc"));
    const struct {
        int32_t rate_hz;
        uint8_t time_constant;
    } steps[] = {{11100, 166}, {12000, 173}, {11000, 165}, {10900, 165}, {11000, 165}};
    // Away from the file's 11000 Hz the constant is 256 minus the cut quotient: 1000000 / 12000
    // gives 83, so 173. At 11000 Hz this would give 166, so the 165 in the third and fifth steps
    // can only be the remembered one.
    for (const auto& step : steps) {
        editor.sample_rate = step.rate_hz;
        EXPECT_EQ(current_time_constant(), step.time_constant) << step.rate_hz;
    }
    // A load that is refused keeps the loaded file's constant.
    editor.message_code = message_none;
    EXPECT_FALSE(load("missing.voc"));
    EXPECT_EQ(current_time_constant(), 165);
    // A ".sam" file has none of its own: the rate's applies, also at 11000.
    write_file_bytes("roh.sam", Bytes(20, 3));
    // Samples without a header are loaded with format 1.
    editor.load_format = 1;
    ASSERT_TRUE(load("roh.sam"));
    EXPECT_EQ(editor.sample_rate, 11000);
    // The rate is 11000 again, the same as for the file before, so a constant left over from that
    // file would show here as 165.
    EXPECT_EQ(current_time_constant(), 166);
    EXPECT_EQ(read_file_bytes("daten.tmp")[30], 166);
}

// Loads the file and compares the work area with what sox reads from it.
void expect_loads_as_sox_reads(const std::string& path) {
    // The assertions end only this function, not the test that calls it, so a caller goes on after
    // a failure here.
    std::vector<uint8_t> sox_samples;
    ASSERT_TRUE(sox_read_samples(path, sox_samples)) << "sox cannot read " << path;
    // Two empty sample lists would be equal and prove nothing.
    ASSERT_FALSE(sox_samples.empty());
    editor.file_path = path;
    ASSERT_TRUE(run_loading_flow()) << path;
    EXPECT_EQ(work_area_samples(), sox_samples) << path;
    EXPECT_EQ(read_file_bytes("kopf.tmp"), slice(read_file_bytes(path), 0, 26));
}

TEST_F(LoadingTest, TheSharedRealVoiceFileLoadsAsSoxReadsIt) {
    const std::string monkey = shared_fixture("monkey.voc");
    if (monkey.empty()) GTEST_SKIP() << "monkey.voc is absent from ../shared/fixtures beside the checkout";
    if (!have_program("sox")) GTEST_SKIP() << "sox is not installed";
    expect_loads_as_sox_reads(monkey);
    // 33 bytes are not samples: 26 of header, 6 at the block's start and the terminator.
    EXPECT_EQ(editor.sample_count, 1685u - 33u);
    // 1000000 / (256 - 133) is 8130, shown as 8100.
    EXPECT_EQ(editor.sample_rate, 8100) << "time constant 133";
}

TEST_F(LoadingTest, FilesWrittenBySoxAndFfmpegLoadAsSoxReadsThem) {
    if (!have_program("sox") || !have_program("ffmpeg")) GTEST_SKIP() << "sox or ffmpeg is not installed";
    ASSERT_TRUE(sox_write_voice("sox11025.voc", 11025, 1.0));
    ASSERT_TRUE(sox_write_voice("sox44100.voc", 44100, 0.5));
    ASSERT_TRUE(ffmpeg_write_voice("ffmpeg.voc", 11025, 1.0));
    expect_loads_as_sox_reads("sox11025.voc");
    expect_loads_as_sox_reads("sox44100.voc");
    // 1000000 / 44100 is 22.7. sox rounds this to 23, so the file itself says 43478 Hz and the
    // readout 43500.
    EXPECT_EQ(editor.sample_rate, 43500) << "sox writes time constant 233 for 44100 Hz";
    expect_loads_as_sox_reads("ffmpeg.voc");
    EXPECT_EQ(editor.sample_count, 11025u) << "ffmpeg's sound-data block and all its continuation blocks";
}

TEST_F(LoadingTest, SpokenGermanLoadsAsSoxReadsIt) {
    if (!have_program("sox") || !have_program("espeak-ng")) GTEST_SKIP() << "sox or espeak-ng is not installed";
    ASSERT_EQ(run_command("espeak-ng -v de -w de.wav 'Guten Tag, hier spricht der Editor.' 2>/dev/null"), 0);
    ASSERT_EQ(run_command("sox de.wav -D -r 11025 -b 8 -e unsigned -c 1 de.voc 2>/dev/null"), 0);
    expect_loads_as_sox_reads("de.voc");
    EXPECT_GT(editor.sample_count, 11025u) << "more than a second of speech";
}

TEST_F(LoadingTest, EnoughSpaceMeansMoreFreeBytesThanTheFileHolds) {
    const Bytes file = voice_file({sound_block(131, ramp(1000))});
    write_file_bytes("space.voc", file);
    // One byte more than the file's length is just enough. The refusal test sets the free space to
    // exactly the length and expects a full disk, so together they fix the limit.
    set_free_disk_space_for_tests(static_cast<uint32_t>(file.size()) + 1);
    EXPECT_TRUE(load("space.voc"));
    EXPECT_EQ(work_area_samples(), ramp(1000));
}

// A file with more samples than a work area holds: a full sound block and a
// continuation block, the bulk of it a hole in a sparse file.
void write_long_voice_file(const std::string& path, uint32_t samples) {
    // The three length bytes also count the time constant and the packing byte, so a block of
    // length 0xFFFFFF holds 16777213 samples, the most a single-block work area can take.
    const uint32_t first = max_work_area_samples;
    Bytes start = concat({standard_header_bytes(), {1, 0xFF, 0xFF, 0xFF, 131, 0}});
    std::FILE* file = std::fopen(path.c_str(), "wb");
    std::fwrite(start.data(), 1, start.size(), file);
    // The skipped part takes hardly any disk space where the file system supports holes, and reads
    // as zero bytes, which serve as the samples.
    std::fseek(file, static_cast<long>(start.size() + first), SEEK_SET);
    if (samples > first) {
        const uint32_t rest = samples - first;
        // A continuation block has no time constant, so its length is just the number of samples,
        // low byte first. One sample too many gives 2, 1, 0, 0.
        const Bytes more = {2, uint8_t(rest), uint8_t(rest >> 8), uint8_t(rest >> 16)};
        std::fwrite(more.data(), 1, more.size(), file);
        std::fseek(file, static_cast<long>(rest), SEEK_CUR);
    }
    // Besides ending the voice file this byte gives it its length, as seeking past the end alone
    // does not extend a file.
    std::fputc(0, file);
    std::fclose(file);
}

// 5 GB of sound blocks, each as long as a block can be, all but their
// headers a hole.
void write_five_gigabyte_voice_file(const std::string& path) {
    constexpr uint32_t block_length = 0xFFFFFF;
    constexpr int blocks = 300;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    const Bytes header = standard_header_bytes();
    std::fwrite(header.data(), 1, header.size(), file);
    for (int i = 0; i < blocks; ++i) {
        // Only the first block is a sound block with its time constant and packing byte, the
        // others are continuation blocks whose body begins right after the length.
        const Bytes start = i == 0 ? Bytes{1, 0xFF, 0xFF, 0xFF, 131, 0} : Bytes{2, 0xFF, 0xFF, 0xFF};
        std::fwrite(start.data(), 1, start.size(), file);
        // The four bytes of type and length are not part of the body, and the first block has
        // already written two bytes of its body. Every block thus takes 4 + 0xFFFFFF bytes, and
        // 300 of them make about 5.03 GB.
        fseeko(file, static_cast<off_t>(block_length - (start.size() - 4)), SEEK_CUR);
    }
    std::fputc(0, file);
    std::fclose(file);
    ASSERT_GT(file_length(path), int64_t{5} * 1000 * 1000 * 1000);
}

// A file of many tiny blocks, as a long walk sees it.
Bytes tiny_blocks_voice_file(int blocks) {
    std::vector<Bytes> parts{sound_block(131, ramp(2))};
    for (int i = 0; i < blocks; ++i) parts.push_back(continuation_block(ramp(2)));
    return voice_file(parts);
}

// Tiny blocks between long ones: the samples are gathered for the work area
// and written a buffer at a time, long bodies as they are, and every byte
// lands where the walk found it, wherever the buffer happens to fill.
TEST_F(LoadingTest, ManyTinyBlocksAmongLongOnesLoadByteForByte) {
    std::vector<Bytes> blocks{sound_block(131, ramp(3))};
    Bytes samples = ramp(3);
    const auto tiny_run = [&](int count, int seed) {
        for (int i = 0; i < count; ++i) {
            // The lengths go round through 1, 2 and 3 (seed 1 begins with 2, 3, 1), so the fill
            // level of a buffer does not stay in step with the blocks. The value changes from
            // block to block, so lost or exchanged blocks show.
            const Bytes body(static_cast<std::size_t>(1 + (i + seed) % 3), static_cast<uint8_t>(i * 7 + seed));
            blocks.push_back(continuation_block(body));
            samples.insert(samples.end(), body.begin(), body.end());
            // A text block now and then breaks the run and must leave no byte among the samples.
            if (i % 997 == 0) blocks.push_back(text_block("x"));
        }
    };
    const auto long_block = [&](std::size_t length, uint8_t value) {
        const Bytes body(length, value);
        blocks.push_back(continuation_block(body));
        samples.insert(samples.end(), body.begin(), body.end());
    };
    tiny_run(30000, 1);
    // The long bodies are one byte short of a stream block, exactly one, and three and a bit. The
    // short runs between them leave a few gathered samples waiting, which must be written ahead of
    // the long body.
    long_block(stream_block - 1, 11);
    tiny_run(5, 2);
    long_block(stream_block, 22);
    tiny_run(7, 3);
    long_block(3 * stream_block + 17, 33);
    tiny_run(20000, 4);
    write_file_bytes("klein.voc", voice_file(blocks));
    ASSERT_TRUE(load("klein.voc"));
    EXPECT_EQ(read_file_bytes("daten.tmp"), expected_work_area(standard_header_bytes(), 131, samples));
    EXPECT_EQ(editor.sample_count, samples.size());
}

// The quit handler takes no arguments and returns nothing, so it leaves what it saw of the screen
// here.
std::vector<uint8_t> strip_at_quit;
void keep_strip_and_end() {
    // The strip has to be read first, as end_process does not return: in the tests it throws
    // ProcessEnded.
    strip_at_quit = screen_area(progress_strip.x1, progress_strip.y1, progress_strip.x2, progress_strip.y2);
    end_process(0);
}

// A load of many blocks shows its progress text, and a request to end (the
// window closed, SIGTERM) is acted on during the walk, not after it.
TEST_F(LoadingTest, ALongWalkShowsItsProgressAndHonoursARequestToEnd) {
    graphics_mode();
    make_work_area(ramp(777), 131);
    const Bytes work_area = read_file_bytes("daten.tmp");
    // With three times as many blocks as lie between two hooks, the hook comes round while the
    // file is still being walked.
    write_file_bytes("viele.voc", tiny_blocks_voice_file(3 * blocks_between_hooks));
    set_quit_handler(keep_strip_and_end);
    // The request is already there when the load begins, so the first hook acts on it.
    request_quit();
    editor.english = 1;
    strip_at_quit.clear();
    EXPECT_THROW(load("viele.voc"), ProcessEnded);
    // Handler and request are both taken back, as the second load below would otherwise be ended
    // in the same way.
    set_quit_handler(nullptr);
    clear_quit_request();
    ASSERT_FALSE(strip_at_quit.empty()) << "the quit handler did not run";
    EXPECT_GT(std::count(strip_at_quit.begin(), strip_at_quit.end(), uint8_t{3}), 1000)
        << "the progress strip's face";
    EXPECT_GT(std::count(strip_at_quit.begin(), strip_at_quit.end(), uint8_t{8}), 50) << "its text";
    // The end came during the check, before anything was written, so the earlier work area is
    // still whole.
    EXPECT_EQ(read_file_bytes("daten.tmp"), work_area);

    // Without the request the same file loads whole, and the strip is cleared.
    EXPECT_TRUE(load("viele.voc"));
    // Two samples from the sound block and two from each continuation block.
    EXPECT_EQ(editor.sample_count, 2u * (3 * blocks_between_hooks + 1));
    const std::vector<uint8_t> strip =
        screen_area(progress_strip.x1, progress_strip.y1, progress_strip.x2, progress_strip.y2);
    EXPECT_EQ(std::count(strip.begin(), strip.end(), uint8_t{0}), static_cast<long>(strip.size()));
}

// A voice file being written while it loads: many small blocks, then a
// sound block whose length field already counts samples not yet there.
constexpr uint32_t samples_there = 50000;
constexpr uint32_t samples_to_come = 30000;
Bytes growing_voice_file() {
    std::vector<Bytes> parts{sound_block(131, ramp(2))};
    // Ten blocks more than lie between two hooks, so that a hook has run before the walk reaches
    // the long last block.
    for (uint32_t i = 0; i < blocks_between_hooks + 10; ++i) parts.push_back(continuation_block(ramp(2)));
    Bytes file = voice_file(parts);
    file.pop_back();  // no terminator yet
    // The length field says 80000, which is 0x013880 and so the bytes 0x80, 0x38, 0x01, though
    // only 50000 samples follow as yet.
    const uint32_t length = samples_there + samples_to_come;
    const Bytes block_start = {2, static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8),
                               static_cast<uint8_t>(length >> 16)};
    // The samples there are 99 and those added later 55, so that any late one can be recognised.
    const Bytes there(samples_there, 99);
    return concat({file, block_start, there});
}
// The first sound block and blocks_between_hooks + 10 continuation blocks have two samples each,
// and then come the 50000 that are there.
constexpr uint32_t growing_file_samples = 2 * (blocks_between_hooks + 11) + samples_there;

void grow_the_file() {
    // Run as the quit handler, this has to withdraw the request, or later hooks would call it
    // again and append the samples more than once. As it returns, the load goes on.
    clear_quit_request();
    std::FILE* file = std::fopen("wachsend.voc", "ab");
    const Bytes more(samples_to_come, 55);
    // Exactly the missing 30000 samples are added, so afterwards the length field is true and
    // would no longer hold a careless load back.
    std::fwrite(more.data(), 1, more.size(), file);
    std::fclose(file);
}

TEST_F(LoadingTest, AFileThatGrowsWhileItLoadsIsLoadedAsItWasChecked) {
    graphics_mode();
    write_file_bytes("wachsend.voc", growing_voice_file());
    // The walk's now-and-then hook grows the file in the middle of the check.
    set_quit_handler(grow_the_file);
    // No one wants to quit here. The request only serves to have the handler called at the next
    // hook.
    request_quit();
    EXPECT_TRUE(load("wachsend.voc"));
    set_quit_handler(nullptr);
    // The walk reaches the last block after the file has grown, but must still count to the length
    // the file had at the start.
    EXPECT_EQ(editor.sample_count, growing_file_samples);
    expect_consistent_work_area();
    const Bytes samples = work_area_samples();
    EXPECT_EQ(std::count(samples.begin(), samples.end(), uint8_t{55}), 0) << "no sample that came later";
}

TEST_F(LoadingTest, ALoadTakesNoMoreThanItsSurveyWalked) {
    write_file_bytes("wachsend.voc", growing_voice_file());
    editor.file_path = "wachsend.voc";
    const VoiceSurvey survey = survey_voice_file(editor.file_path);
    // The file grows after the survey and before the load, which the whole flow would not allow a
    // test to arrange.
    grow_the_file();
    EXPECT_TRUE(load_voice_file(survey));
    EXPECT_EQ(editor.sample_count, growing_file_samples);
    expect_consistent_work_area();

    // A file that shrank since cannot be read as it was checked.
    make_work_area(ramp(777), 131);
    const Bytes work_area = read_file_bytes("daten.tmp");
    // 1000 bytes are far less than the survey counted. The same survey is used again on purpose,
    // to stand for a file that was cut after its check.
    write_file_bytes("wachsend.voc", slice(growing_voice_file(), 0, 1000));
    EXPECT_FALSE(load_voice_file(survey));
    EXPECT_EQ(editor.message_code, message_unreadable);
    EXPECT_EQ(read_file_bytes("daten.tmp"), work_area);
}

TEST_F(LoadingTest, ASamFileIsLoadedAtTheLengthItWasChecked) {
    write_file_bytes("roh.sam", Bytes(1000, 3));
    editor.file_path = "roh.sam";
    write_file_bytes("roh.sam", Bytes(1500, 3));
    // The argument is the length found by the check. The file has 500 bytes more by now, and these
    // must not be loaded.
    EXPECT_TRUE(load_sam_file(1000));
    EXPECT_EQ(editor.sample_count, 1000u);
    expect_consistent_work_area();

    const Bytes work_area = read_file_bytes("daten.tmp");
    write_file_bytes("roh.sam", Bytes(10, 3));
    // Ten bytes cannot give the 1000 promised. The load must find this out before it replaces the
    // work area of the successful load above.
    EXPECT_FALSE(load_sam_file(1000));
    EXPECT_EQ(editor.message_code, message_unreadable);
    EXPECT_EQ(read_file_bytes("daten.tmp"), work_area);
}

// The expected message also chooses the disk space for the case: only message_disk_full gets a
// disk that is too small.
struct Refusal {
    const char* what;
    std::string path;
    uint8_t message_code;
};

TEST_F(LoadingTest, EveryRefusalLeavesTheWorkAreaAsItWas) {
    Bytes wrong_signature = voice_file({sound_block(131, ramp(10))});
    wrong_signature[0] = 'c';
    write_file_bytes("signature.voc", wrong_signature);
    write_file_bytes("text.txt", Bytes(400, 'x'));
    // The first block is plain and only the second is packed. The whole file is refused all the
    // same, and not loaded up to that point.
    write_file_bytes("packed.voc", voice_file({sound_block(131, ramp(10)), sound_block(131, ramp(10), 1)}));
    // The block's own fields come before its data: the rate 0x2B11, which is 11025 Hz, then 4 bits
    // per sample, one channel and the format code 1.
    write_file_bytes("adpcm.voc", voice_file({voice_block(9, concat({{0x11, 0x2B, 0, 0, 4, 1, 1, 0, 0, 0, 0, 0}, ramp(40)}))}));
    write_file_bytes("packed_stereo.voc", voice_file({voice_block(8, {0x00, 0xD3, 1, 1}), sound_block(131, ramp(40))}));
    // The format chunk announces 16 bytes, and the file ends right there.
    write_file_bytes("cut.wav", Bytes{'R', 'I', 'F', 'F', 0x24, 0x08, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0});
    write_file_bytes("text.flac", Bytes(400, 'x'));
    const Bytes space_file = voice_file({sound_block(131, ramp(500))});
    write_file_bytes("space.voc", space_file);
    // One sample over the limit, the counterpart to the largest work area that still loads.
    write_long_voice_file("long.voc", max_work_area_samples + 1);
    write_five_gigabyte_voice_file("5gb.voc");
    ASSERT_TRUE(std::filesystem::create_directory("ordner.voc"));

    std::vector<Refusal> refusals = {
        {"too little space", "space.voc", message_disk_full},
        {"signature", "signature.voc", message_not_voice_file},
        {"not a voice file at all", "text.txt", message_not_voice_file},
        {"no such file", "missing.voc", message_unreadable},
        {"a directory: opens, but cannot be read", "ordner.voc", message_unreadable},
        {"packed", "packed.voc", message_packed_file},
        {"newer format, packed samples", "adpcm.voc", message_packed_file},
        {"extended block, packed samples", "packed_stereo.voc", message_packed_file},
        {"a sound file cut inside its header", "cut.wav", message_undecodable},
        {"no sound at all under a sound file's ending", "text.flac", message_undecodable},
        {"longer than a work area", "long.voc", message_too_long},
        {"longer than the free-space number reaches (5 GB, sparse)", "5gb.voc", message_too_long},
    };

    make_work_area(ramp(777), 131);
    const Bytes work_area = read_file_bytes("daten.tmp");
    const Bytes header = read_file_bytes("kopf.tmp");
    for (const Refusal& r : refusals) {
        // Cleared each time, so that the code seen below belongs to this refusal and not to the
        // one before.
        editor.message_code = message_none;
        // Free space equal to the file's length is one byte too little.
        set_free_disk_space_for_tests(r.message_code == message_disk_full ? static_cast<uint32_t>(space_file.size())
                                                                          : 0xFFFFFFFFu);
        EXPECT_FALSE(load(r.path)) << r.what;
        EXPECT_EQ(editor.message_code, r.message_code) << r.what;
        EXPECT_EQ(read_file_bytes("daten.tmp"), work_area) << r.what;
        EXPECT_EQ(read_file_bytes("kopf.tmp"), header) << r.what;
        EXPECT_EQ(editor.sample_count, 777u) << r.what;
        // The rate is still that of time constant 131, 1000000 / 125.
        EXPECT_EQ(editor.sample_rate, 8000) << r.what;
    }
}

TEST_F(LoadingTest, TheLargestWorkAreaStillLoads) {
    write_long_voice_file("limit.voc", max_work_area_samples);
    ASSERT_TRUE(load("limit.voc"));
    // These six bytes are the start of the block, and its length field is at the highest value
    // three bytes can hold.
    const Bytes start = slice(read_file_bytes("daten.tmp"), 26, 32);
    EXPECT_EQ(start, (Bytes{1, 0xFF, 0xFF, 0xFF, 131, 0}));
    EXPECT_EQ(editor.sample_count, max_work_area_samples);
    EXPECT_EQ(file_length("daten.tmp"), int64_t{max_work_area_samples} + 33);
}

// The play file a range of samples must give: the header of "kopf.tmp",
// blocks of 16378 samples and a last one, the terminator.
Bytes expected_play_file(const Bytes& header, uint8_t time_constant, const Bytes& samples) {
    std::vector<Bytes> parts = {header};
    // An empty range never enters the loop, so its play file is only the header and the
    // terminator, 27 bytes.
    for (std::size_t at = 0; at < samples.size(); at += full_block_samples) {
        const std::size_t end = std::min<std::size_t>(at + full_block_samples, samples.size());
        parts.push_back(sound_block(time_constant, slice(samples, at, end)));
    }
    parts.push_back({0});
    return concat(parts);
}

TEST_F(LoadingTest, PlayFilesOfWorkAreaRanges) {
    const Bytes samples = ramp(40000);
    make_work_area(samples, 165);
    // The work area has the standard header, so the foreign one in the play file shows that it was
    // taken from "kopf.tmp".
    write_file_bytes("kopf.tmp", foreign_header());
    const struct {
        uint32_t start;
        uint32_t end;
        std::size_t block_count;
    } cases[] = {{0, 16378, 1}, {5, 16384, 2}, {100, 354, 1}, {1234, 1234, 0}, {0, 40000, 3}, {39999, 40000, 1}};
    for (const auto& c : cases) {
        build_play_file(c.start, c.end, 0);
        const Bytes play = read_file_bytes("14041212.tmp");
        // The work area says 165, but it was not loaded from a file, so the constant comes from
        // the rate of 11000 Hz, which gives 166.
        EXPECT_EQ(play, expected_play_file(foreign_header(), 166, slice(samples, c.start, c.end)))
            << c.start << ".." << c.end;
        // Counts the length without the helper: 5 to 16384 needs 26 + 1 + 16379 + 12 = 16418
        // bytes.
        EXPECT_EQ(play.size(), 26 + 1 + (c.end - c.start) + 6 * c.block_count);
    }
    EXPECT_EQ(read_file_bytes("daten.tmp"), expected_work_area(standard_header_bytes(), 165, samples));
}

TEST_F(LoadingTest, PlayFilesOfWholeBuffers) {
    make_work_area(ramp(10), 131);
    // Nothing at all, less than a block, and one sample more than a block.
    for (std::size_t size : {std::size_t{0}, std::size_t{254}, std::size_t{16379}}) {
        const Bytes samples(size, 42);
        make_buffer(17, samples);
        build_play_file(0, 3, 17);  // the end is the buffer's length, whatever is passed
        EXPECT_EQ(read_file_bytes("14041212.tmp"), expected_play_file(standard_header_bytes(), 131, samples)) << size;
    }
}

TEST_F(LoadingTest, SoxAndFfmpegReadAPlayFileAsExactlyTheRange) {
    if (!have_program("sox") || !have_program("ffmpeg")) GTEST_SKIP() << "sox or ffmpeg is not installed";
    Bytes samples(50000);
    // The high part of the index is mixed in so that neighbouring stretches of 256 samples differ,
    // and a range that is off by such a stretch cannot pass.
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<uint8_t>((i * 7) ^ (i >> 8));
    make_work_area(samples, 166);
    // The range begins and ends away from the work area's borders and has 32833 samples, so three
    // blocks. A block start read as sound would put extra samples into the result.
    build_play_file(1001, 1001 + 2 * full_block_samples + 77, 0);
    const Bytes range = slice(samples, 1001, 1001 + 2 * full_block_samples + 77);
    std::vector<uint8_t> read_back;
    ASSERT_TRUE(sox_read_samples("14041212.tmp", read_back));
    EXPECT_EQ(read_back, range) << "sox";
    ASSERT_TRUE(ffmpeg_read_samples("14041212.tmp", read_back));
    EXPECT_EQ(read_back, range) << "ffmpeg";
}

}  // namespace
