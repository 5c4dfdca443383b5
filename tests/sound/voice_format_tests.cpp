/*
 * Tests reading, judging and writing of voice files, from single fields up to whole files. Rates
 * are converted to time constants and back, then files put together block by block are walked with
 * read_voice_block, and body_format turns the blocks into sample formats. check_voice_file and
 * survey_voice_file are held against files made here and files of other tools. The last test runs
 * the other way and compares what write_sound_blocks produces with blocks built by hand. Blocks
 * depend on the ones before them, so both the reader and the format walk must be taken through a
 * file in order.
 */
#include "sound/voice_format.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/heap.h"
#include "support/scratch_dir.h"
#include "support/voice_blocks.h"
#include "support/voice_peers.h"
#include "support/work_area.h"

namespace {

class VoiceFormatTest : public ScratchDirTest {};

// The rate is 1000000 / (256 - time constant), rounded to the nearest hundred: 166 gives 11111 and
// so 11100, while 165 gives 10989 and so 11000. A 16-bit result would wrap for 233 and above, and
// 255 reaches a full million.
TEST(VoiceRates, TimeConstantToRateRoundsToHundredsWithoutWrapping) {
    const struct {
        uint8_t time_constant;
        int32_t rate_hz;
    } cases[] = {
        {131, 8000}, {166, 11100}, {165, 11000}, {0, 3900},
        {233, 43500},  // 1000000 / 23 = 43478: above what 16 bits hold
        {225, 32300}, {226, 33300}, {210, 21700}, {255, 1000000},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rate_from_time_constant(c.time_constant), c.rate_hz) << int{c.time_constant};
    }
}

// The result is 256 less the whole part of 1000000 / rate, so 23000 gives 256 - 43 = 213. This
// does not undo the conversion above: 165 becomes 11000 Hz, which comes back as 166, and 233
// becomes 43500 Hz, which comes back as 234. Code that needs the original time constant has to
// keep it.
TEST(VoiceRates, RateToTimeConstantDropsTheRemainderModulo256) {
    const struct {
        int32_t rate_hz;
        uint8_t time_constant;
    } cases[] = {
        {8000, 131}, {11000, 166}, {11100, 166}, {3900, 0}, {4000, 6}, {23000, 213},
        {43500, 234}, {44100, 234},
        {3000, 179},  // 256 - 333 taken modulo 256
    };
    for (const auto& c : cases) {
        EXPECT_EQ(time_constant_from_rate(c.rate_hz), c.time_constant) << c.rate_hz;
    }
}

TEST(VoiceHeaders, StandardHeaderAndSoundBlockHeaderBytes) {
    const VoiceHeader header = standard_voice_header();
    EXPECT_EQ(std::vector<uint8_t>(header.bytes, header.bytes + voice_header_size), standard_header_bytes());
    const uint16_t version = uint16_t(header.bytes[22] | header.bytes[23] << 8);
    const uint16_t check = uint16_t(header.bytes[24] | header.bytes[25] << 8);
    // The inversion is done in int and gives a negative number; the cast brings the sum back to
    // the 16 bits the header stores.
    EXPECT_EQ(check, uint16_t(~version + 0x1234));
}

// Reads a whole file with read_voice_block, skipping every body, through a
// buffer smaller than most files so that blocks straddle its refills.
std::vector<VoiceBlock> walk(const std::string& path, long* end_position = nullptr) {
    std::vector<VoiceBlock> blocks;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    // A file that cannot be opened gives an empty list and leaves end_position untouched.
    if (file == nullptr) return blocks;
    uint8_t buffer[64] = {};
    // Starts at 26, right behind the standard header, and does not consult the offset stored in
    // it.
    VoiceReader reader = start_voice_reader(file, 26, buffer, sizeof buffer);
    VoiceBlock block;
    // The limit of 1000 blocks ends the loop even if a faulty reader stopped advancing.
    while (read_voice_block(reader, block) && blocks.size() < 1000) {
        blocks.push_back(block);
        // read_voice_block has already consumed the type, the length and the fixed fields, so only
        // data_length bytes remain. Skipping by length would overshoot: a sound block of length 12
        // has just 10 bytes of body left.
        skip_voice_bytes(reader, block.data_length);
    }
    // The position of the next byte to be taken. The file's own position may be further on, since
    // the buffer is filled ahead.
    if (end_position != nullptr) *end_position = static_cast<long>(reader.buffer_start + reader.at);
    std::fclose(file);
    return blocks;
}

TEST_F(VoiceFormatTest, WalkReadsEveryStandardBlockTypeAndItsFields) {
    write_file_bytes("walk.voc", voice_file({
                                     text_block("hi"),
                                     sound_block(165, ramp(10)),
                                     silence_block(0x1234, 131),
                                     marker_block(7),
                                     repeat_start_block(3),
                                     continuation_block(ramp(5)),
                                     repeat_end_block(),
                                     voice_block(4, {1, 0, 9, 9, 9}),  // a marker with extra bytes
                                 }));
    const std::vector<VoiceBlock> blocks = walk("walk.voc");
    ASSERT_EQ(blocks.size(), 8u);
    // length is what the file states, data_length what is left after the fixed fields. Those take
    // two bytes in sound, marker and repeat start blocks and three in silence blocks. Text and
    // continuation blocks are all body, and the text "hi" counts its closing zero. The last marker
    // has three bytes too many, which must come out as body so that the walk can skip them.
    const struct {
        uint8_t type;
        uint32_t length;
        uint32_t data_length;
    } expected[] = {{5, 3, 3}, {1, 12, 10}, {3, 3, 0}, {4, 2, 0}, {6, 2, 0}, {2, 5, 5}, {7, 0, 0}, {4, 5, 3}};
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        EXPECT_EQ(blocks[i].type, expected[i].type) << i;
        EXPECT_EQ(blocks[i].length, expected[i].length) << i;
        EXPECT_EQ(blocks[i].data_length, expected[i].data_length) << i;
    }
    EXPECT_EQ(blocks[1].time_constant, 165);
    EXPECT_EQ(blocks[1].pack, 0);
    EXPECT_EQ(blocks[2].period, 0x1234);
    EXPECT_EQ(blocks[2].time_constant, 131);
}

TEST_F(VoiceFormatTest, WalkReadsTheExtendedAndNewerBlocksFields) {
    write_file_bytes("newer.voc", voice_file({
                                      voice_block(8, {0xA7, 0xD2, 0, 1}),
                                      sound_block(131, ramp(8)),
                                      extended_sound_block(0x0102AC44, 16, 2, ramp(12)),
                                      voice_block(9, {0x40, 0x1F, 0, 0, 8, 1, 0x00, 0x02, 9, 9, 9, 9, 5}),
                                  }));
    const std::vector<VoiceBlock> blocks = walk("newer.voc");
    ASSERT_EQ(blocks.size(), 4u);
    EXPECT_EQ(blocks[0].type, 8);
    // Stored low byte first as 0xA7, 0xD2, followed by the pack byte and the mode.
    EXPECT_EQ(blocks[0].extended_time_constant, 0xD2A7);
    EXPECT_EQ(blocks[0].channels, 2) << "mode 1 is stereo";
    EXPECT_EQ(blocks[0].data_length, 0u);
    // All four bytes of this rate are nonzero, so a reader that dropped the upper ones would be
    // caught.
    EXPECT_EQ(blocks[2].rate_hz, 0x0102AC44u);
    EXPECT_EQ(blocks[2].bits, 16);
    EXPECT_EQ(blocks[2].channels, 2);
    EXPECT_EQ(blocks[2].codec, voice_codec_signed_16);
    EXPECT_EQ(blocks[2].data_length, 12u);
    EXPECT_EQ(blocks[3].rate_hz, 8000u);
    EXPECT_EQ(blocks[3].codec, 0x0200);
    // The block is 13 bytes long: rate 4, bits 1, channels 1, codec 2 and reserved 4 make 12,
    // which leaves a single byte of sound.
    EXPECT_EQ(blocks[3].data_length, 1u) << "the four reserved bytes are no data";

    // The formats their bodies take: 11025 Hz stereo from the extended block's
    // time constant (65536 - 256000000 / (2 * 11025)), then the newer block's own.
    VoiceFormatWalk format_walk;
    VoiceSampleFormat format;
    bool packed = false;
    // An extended block has no body of its own, hence false. Its settings stay in format_walk and
    // apply to the sound block after it, so the calls must follow the order of the file and share
    // one walk.
    EXPECT_FALSE(body_format(format_walk, blocks[0], format, packed));
    ASSERT_TRUE(body_format(format_walk, blocks[1], format, packed));
    // 65536 - 0xD2A7 is 11609, and 256000000 / 11609 gives about 22051, or 11025 for each of two
    // channels. The sound block's own time constant 131, which would mean 8000 Hz, is overruled.
    EXPECT_EQ(format.rate_hz, 11025);
    EXPECT_EQ(format.channels, 2);
    EXPECT_EQ(format.sample_bytes, 1);
    ASSERT_TRUE(body_format(format_walk, blocks[2], format, packed));
    EXPECT_EQ(format.sample_bytes, 2);
    EXPECT_FALSE(packed);
    EXPECT_FALSE(body_format(format_walk, blocks[3], format, packed));
    // False alone does not say why a body has no usable format. packed was still false after the
    // previous call, so this call set it.
    EXPECT_TRUE(packed) << "codec 0x200 is packed";
}

TEST_F(VoiceFormatTest, AnExtendedBlockOfMode255IsPassedOver) {
    // Mode 255 would make 256 channels, which the byte wraps to none.
    write_file_bytes("mode.voc", voice_file({voice_block(8, {0xA7, 0xD2, 0, 0xFF}), sound_block(131, ramp(8))}));
    const std::vector<VoiceBlock> blocks = walk("mode.voc");
    ASSERT_EQ(blocks.size(), 2u);
    VoiceFormatWalk format_walk;
    VoiceSampleFormat format;
    bool packed = false;
    EXPECT_FALSE(body_format(format_walk, blocks[0], format, packed));
    ASSERT_TRUE(body_format(format_walk, blocks[1], format, packed));
    // The rejected block must leave nothing behind in the walk, neither its time constant nor its
    // channel count.
    EXPECT_EQ(format.rate_hz, true_rate_from_time_constant(131)) << "the sound block's own rate";
    EXPECT_EQ(format.channels, 1);
}

TEST_F(VoiceFormatTest, WalkEndsAtTerminatorAndAtUnknownBlocks) {
    // Type 0 is the terminator, and 10 is the first number above the known types. The well-formed
    // sound block behind them must not show up, since the walk does not try to step over a type it
    // does not know.
    for (uint8_t type : {uint8_t{0}, uint8_t{10}, uint8_t{0xFF}}) {
        write_file_bytes("ext.voc",
                         voice_file({sound_block(131, ramp(4)), voice_block(type, ramp(6)), sound_block(131, ramp(4))}));
        const std::vector<VoiceBlock> blocks = walk("ext.voc");
        ASSERT_EQ(blocks.size(), 1u) << int{type};
        EXPECT_EQ(blocks[0].type, 1);
    }
}

TEST_F(VoiceFormatTest, WalkEndsCleanlyOnCutShortFiles) {
    // Six header bytes and 100 samples. Cutting 40 bytes off the end leaves 60 samples while the
    // length field still promises 100.
    const Bytes good = sound_block(131, ramp(100));
    // A block whose body is cut short is still reported, with data_length reduced to what the file
    // holds. A block cut inside its length or its fixed fields is not reported at all, since its
    // fields would be incomplete.
    const struct {
        const char* what;
        Bytes blocks;
        std::size_t block_count;
        uint32_t last_data_length;
    } cases[] = {
        {"no terminator", good, 1, 100},
        {"length past the end", Bytes(good.begin(), good.end() - 40), 1, 60},
        {"huge length field", concat({{1, 0xFF, 0xFF, 0xFF, 131, 0}, ramp(7)}), 1, 7},
        {"cut inside the length", {1, 0x10}, 0, 0},
        {"cut inside the fixed fields", {1, 0x10, 0, 0, 131}, 0, 0},
        {"cut inside a silence block", {3, 3, 0, 0, 0x10}, 0, 0},
        {"nothing after the header", {}, 0, 0},
    };
    for (const auto& c : cases) {
        const Bytes file = voice_file({c.blocks}, false);
        write_file_bytes("cut.voc", file);
        long end_position = 0;
        const std::vector<VoiceBlock> blocks = walk("cut.voc", &end_position);
        ASSERT_EQ(blocks.size(), c.block_count) << c.what;
        // Some cases yield no block, and back() on an empty vector is undefined.
        if (c.block_count > 0) {
            EXPECT_EQ(blocks.back().data_length, c.last_data_length) << c.what;
        }
        // Skipping must not carry the reader past the end, even where the length field claims
        // 0xFFFFFF bytes.
        EXPECT_LE(end_position, static_cast<long>(file.size())) << c.what;
    }
}

TEST_F(VoiceFormatTest, CheckTellsVoiceFilesPackedFilesAndOthersApart) {
    Bytes wrong_signature = voice_file({sound_block(131, ramp(4))});
    // Index 18 is the last byte that is compared; index 19, changed below, no longer counts.
    wrong_signature[18] = 'f';
    Bytes wrong_tail = voice_file({sound_block(131, ramp(4))});
    wrong_tail[19] = 0;  // beyond the signature: not looked at
    // This breaks the check word, which the check accepts all the same, whereas driver_output
    // refuses to play a file whose check word does not fit.
    wrong_tail[24] = 0;
    const Bytes header = standard_header_bytes();
    // One packed body anywhere makes the whole file packed, even behind plain or newer blocks, so
    // the check cannot stop at the first sound. Without packing, an extended or newer block that
    // supplies sound makes the file converted, even at 8 bits and one channel. Only plain sound
    // blocks and their continuations give ok, and a file in which no sound is found is not a voice
    // file, however valid its header.
    const struct {
        const char* what;
        Bytes file;
        VoiceCheckResult result;
    } cases[] = {
        {"one plain block", voice_file({sound_block(131, ramp(4))}), VoiceCheckResult::ok},
        {"text, silence and continuation around plain blocks",
         voice_file({text_block("x"), sound_block(131, ramp(4)), silence_block(10, 131), continuation_block(ramp(3))}),
         VoiceCheckResult::ok},
        {"bytes after the signature differ", wrong_tail, VoiceCheckResult::ok},
        {"no terminator", voice_file({sound_block(131, ramp(4))}, false), VoiceCheckResult::ok},
        {"packed after plain ones",
         voice_file({sound_block(131, ramp(4)), sound_block(131, ramp(4)), text_block("t"), sound_block(131, ramp(4), 1)}),
         VoiceCheckResult::packed},
        {"packed first", voice_file({sound_block(131, ramp(4), 3), sound_block(131, ramp(4))}), VoiceCheckResult::packed},
        {"a newer block of an unknown codec is packed",
         voice_file({sound_block(131, ramp(4)), voice_block(9, ramp(12)), sound_block(131, ramp(4))}),
         VoiceCheckResult::packed},
        {"packed after a newer block",
         voice_file({extended_sound_block(8000, 8, 1, ramp(4)), sound_block(131, ramp(4), 1)}),
         VoiceCheckResult::packed},
        {"an extended block with packing", voice_file({voice_block(8, {0, 0xD3, 2, 0}), sound_block(131, ramp(4))}),
         VoiceCheckResult::packed},
        {"stereo through the extended block", voice_file({voice_block(8, {0, 0xD3, 0, 1}), sound_block(131, ramp(4))}),
         VoiceCheckResult::converted},
        {"8-bit newer block after a plain one",
         voice_file({sound_block(131, ramp(4)), extended_sound_block(8000, 8, 1, ramp(4))}),
         VoiceCheckResult::converted},
        {"a newer block at rate 0 is no sound", voice_file({extended_sound_block(0, 16, 1, ramp(4))}),
         VoiceCheckResult::not_voice_file},
        {"a continuation after a newer block of no channels goes on with the format before",
         voice_file({extended_sound_block(8000, 8, 1, ramp(4)), extended_sound_block(8000, 8, 0, ramp(4)),
                     continuation_block(ramp(3))}),
         VoiceCheckResult::converted},
        {"signature differs", wrong_signature, VoiceCheckResult::not_voice_file},
        {"shorter than the signature", Bytes(header.begin(), header.begin() + 10),
         VoiceCheckResult::not_voice_file},
        {"empty file", {}, VoiceCheckResult::not_voice_file},
        {"no sound-data block", voice_file({text_block("only text"), silence_block(100, 131)}),
         VoiceCheckResult::not_voice_file},
        {"continuation without sound-data block", voice_file({continuation_block(ramp(9))}),
         VoiceCheckResult::not_voice_file},
        {"newer format only", voice_file({extended_sound_block(44100, 16, 2, ramp(16))}),
         VoiceCheckResult::converted},
        {"header only", standard_header_bytes(), VoiceCheckResult::not_voice_file},
    };
    for (const auto& c : cases) {
        write_file_bytes("check.voc", c.file);
        EXPECT_EQ(check_voice_file("check.voc"), c.result) << c.what;
        // The check must only read. The comparison covers refused files as well as accepted ones.
        EXPECT_EQ(read_file_bytes("check.voc"), c.file) << c.what << ": the file is left unchanged";
    }
    EXPECT_EQ(check_voice_file("missing.voc"), VoiceCheckResult::unreadable);
    // A failing read must be told apart from a file that is merely short: the empty file above is
    // not_voice_file, the directory is unreadable.
    ASSERT_TRUE(std::filesystem::create_directory("ordner.voc"));
    EXPECT_EQ(check_voice_file("ordner.voc"), VoiceCheckResult::unreadable) << "opens, but every read fails";
}

TEST_F(VoiceFormatTest, CheckAcceptsTheSharedRealVoiceFile) {
    const std::string monkey = shared_fixture("monkey.voc");
    if (monkey.empty()) GTEST_SKIP() << "monkey.voc is absent from ../shared/fixtures beside the checkout";
    EXPECT_EQ(check_voice_file(monkey), VoiceCheckResult::ok);
}

TEST_F(VoiceFormatTest, CheckAcceptsPlainFilesOfOtherTools) {
    if (!have_program("sox") || !have_program("ffmpeg")) GTEST_SKIP() << "sox or ffmpeg is not installed";
    // Both tools are asked here for files that the check takes as they are; ffmpeg's default
    // output is of the newer kind and has its own test below.
    ASSERT_TRUE(sox_write_voice("sox.voc", 11025, 0.5));
    ASSERT_TRUE(ffmpeg_write_voice("ffmpeg.voc", 11025, 0.5));
    EXPECT_EQ(check_voice_file("sox.voc"), VoiceCheckResult::ok);
    EXPECT_EQ(check_voice_file("ffmpeg.voc"), VoiceCheckResult::ok);
}

TEST_F(VoiceFormatTest, CheckFindsFfmpegDefaultOutputOfTheNewerFormatConverted) {
    if (!have_program("ffmpeg")) GTEST_SKIP() << "ffmpeg is not installed";
    ASSERT_TRUE(ffmpeg_write_default_voice("newer.voc", 11025, 0.2));
    const Bytes file = read_file_bytes("newer.voc");
    ASSERT_GT(file.size(), 26u);
    // Index 26 is the type of the first block. This guards the premise of the test: if ffmpeg
    // wrote another block type by default, the failure would show here and not look like a fault
    // of the check. The size is asserted first so that the index is valid.
    ASSERT_EQ(file[26], 9) << "ffmpeg's default output starts with a type 9 block";
    EXPECT_EQ(check_voice_file("newer.voc"), VoiceCheckResult::converted);
}

TEST_F(VoiceFormatTest, CheckFindsPythonsSixteenBitStereoTestFileConverted) {
    const std::string path = "/usr/lib/python3.11/test/sndhdrdata/sndhdr.voc";
    if (!file_exists(path)) GTEST_SKIP() << path << " is absent (Debian package libpython3.11-testsuite)";
    const VoiceSurvey survey = survey_voice_file(path);
    EXPECT_EQ(survey.result, VoiceCheckResult::converted);
    // The sample count is in bytes here: two channels of two bytes each make four for one frame.
    EXPECT_EQ(survey.frames * 4, survey.samples) << "16-bit stereo frames of four bytes";
}

// The play-file layout from count samples of a source file.
Bytes sound_blocks_of(const Bytes& samples, uint8_t time_constant) {
    write_file_bytes("source.raw", samples);
    std::FILE* source = std::fopen("source.raw", "rb");
    std::FILE* target = std::fopen("blocks.bin", "wb");
    HeapBlock block = take_block(40010);
    write_sound_blocks(source, target, samples.size(), time_constant, block.get());
    std::fclose(source);
    // Closing flushes the target, so the file must be closed before it is read back.
    std::fclose(target);
    return read_file_bytes("blocks.bin");
}

TEST_F(VoiceFormatTest, SoundBlocksAreFullPlayBlocksAndARemainder) {
    // A full block takes 16378 samples, which with the six header bytes makes 16384. One sample
    // more starts a second block of size 1, and no samples at all give no block. The 254 samples
    // make the length field 256, where its low byte is 0 and the second byte carries the value.
    // The last case, 49234 samples, is larger than the 40010-byte buffer, so it cannot be read in
    // one go.
    const struct {
        std::size_t samples;
        std::vector<uint32_t> block_sizes;
    } cases[] = {
        {0, {}},
        {1, {1}},
        {254, {254}},
        {16378, {16378}},
        {16379, {16378, 1}},
        {3 * 16378 + 100, {16378, 16378, 16378, 100}},
    };
    for (const auto& c : cases) {
        const Bytes samples = ramp(c.samples);
        std::vector<Bytes> blocks;
        std::size_t at = 0;
        // Cuts the expected blocks out of the same samples one after another; at marks where the
        // next one begins.
        for (uint32_t size : c.block_sizes) {
            blocks.push_back(sound_block(166, Bytes(samples.begin() + static_cast<long>(at),
                                                    samples.begin() + static_cast<long>(at + size))));
            at += size;
        }
        Bytes expected = concat(blocks);
        // write_sound_blocks adds the terminator itself, even when there is nothing to write
        // before it.
        expected.push_back(0);
        EXPECT_EQ(sound_blocks_of(samples, 166), expected) << c.samples << " samples";
    }
    const Bytes full = sound_blocks_of(ramp(16378), 166);
    // Checks the raw bytes without the sound_block helper. The length is 16378 + 2 = 16380 =
    // 0x3FFC, stored low byte first.
    EXPECT_EQ(Bytes(full.begin(), full.begin() + 6), (Bytes{0x01, 0xFC, 0x3F, 0x00, 166, 0x00}));
    // One block and the terminator: an exactly full block must not be followed by an empty one.
    EXPECT_EQ(full.size(), 16384u + 1);
}

}  // namespace
