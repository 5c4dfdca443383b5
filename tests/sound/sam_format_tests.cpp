/*
 * Checks the loading of raw ".sam" files: the conversion between signed file values and unsigned
 * samples, the work area that results, and the loads that are refused. The tests write a file into
 * the scratch directory, set the shared editor and run the loading flow, then compare the scratch
 * files and the editor's fields with what they expect.
 */
#include "platform/disk_testing.h"
#include "sound/sam_format.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "core/editor_state.h"
#include "platform/disk.h"
#include "sound/loading.h"
#include "sound/scratch_store.h"
#include "support/scratch_dir.h"
#include "support/voice_blocks.h"
#include "support/work_area.h"

namespace {

class SamFormatTest : public ScratchDirTest {
protected:
    // The format comes from load_format, not from the ending of the name, so a test can load
    // echt.voc this way too.
    bool load_sam(const std::string& path) {
        editor.load_format = 1;
        editor.file_path = path;
        return run_loading_flow();
    }
};

// Signed values as a ".sam" file holds them, from signed numbers.
Bytes signed_values(const std::vector<int>& values) {
    Bytes bytes;
    // The mask gives the two's complement byte: -128 becomes 0x80 and -1 becomes 0xFF.
    for (int value : values) bytes.push_back(static_cast<uint8_t>(value & 0xFF));
    return bytes;
}

TEST_F(SamFormatTest, ValuesAreTheSamplesMinus128) {
    struct Case {
        uint8_t sample;
        uint8_t value;
    };
    // 128 is the signed zero; 0 the most negative, 255 the most positive.
    for (const Case c : {Case{128, 0x00}, Case{0, 0x80}, Case{255, 0x7F}, Case{127, 0xFF}, Case{129, 0x01}}) {
        EXPECT_EQ(sam_value_from_sample(c.sample), c.value) << int{c.sample};
        EXPECT_EQ(sample_from_sam_value(c.value), c.sample) << int{c.value};
    }
    // The counter is an int because a uint8_t wraps from 255 to 0 and would never end the loop.
    for (int sample = 0; sample < 256; ++sample) {
        EXPECT_EQ(sample_from_sam_value(sam_value_from_sample(static_cast<uint8_t>(sample))), sample);
    }
}

TEST_F(SamFormatTest, LoadGivesAWorkAreaWithTheEditorsHeaderAndTheCurrentRate) {
    // More than one stream block, so that the conversion runs over pieces.
    Bytes values;
    // The cast keeps i * 7 modulo 256; as 7 is odd, each run of 256 values holds every byte once.
    for (std::size_t i = 0; i < 100000; ++i) values.push_back(static_cast<uint8_t>(i * 7));
    write_file_bytes("klang.sam", values);
    editor.sample_rate = 8000;
    ASSERT_TRUE(load_sam("klang.sam"));
    EXPECT_EQ(editor.message_code, message_none);

    Bytes samples;
    // The expected samples are worked out without the functions under test: 0x80 + 128 wraps to 0,
    // 0x7F + 128 is 255.
    for (uint8_t value : values) samples.push_back(static_cast<uint8_t>(value + 128));
    EXPECT_EQ(read_file_bytes("kopf.tmp"), standard_header_bytes());
    // One sound block holds all the samples and a zero byte closes the file. 131 is 256 - 1000000
    // / 8000.
    EXPECT_EQ(read_file_bytes("daten.tmp"), concat({standard_header_bytes(), sound_block(131, samples), {0}}))
        << "the time constant of 8000 Hz at offset 30";
    EXPECT_EQ(editor.sample_rate, 8000) << "a .sam file brings no rate: the editor's is kept";
    EXPECT_EQ(editor.sample_count, 100000u);
    expect_consistent_work_area();
}

TEST_F(SamFormatTest, FirstLoadWithoutARateTakes11000Hz) {
    write_file_bytes("kurz.sam", signed_values({0, -128, 127, -1, 1}));
    // The default applies only while the editor has no rate, so that is made sure of first.
    ASSERT_EQ(editor.sample_rate, 0);
    ASSERT_TRUE(load_sam("kurz.sam"));
    EXPECT_EQ(editor.sample_rate, 11000);
    // 166 is 256 - 1000000 / 11000, with the quotient 90.9 cut to 90.
    EXPECT_EQ(read_file_bytes("daten.tmp"), concat({standard_header_bytes(), sound_block(166, {128, 0, 255, 127, 129}), {0}}));
}

TEST_F(SamFormatTest, EmptyFileGivesAnEmptyWorkArea) {
    write_file_bytes("leer.sam", {});
    ASSERT_TRUE(load_sam("leer.sam"));
    // Without samples there remain 26 bytes of file header, 6 of block head and the closing zero.
    EXPECT_EQ(read_file_bytes("daten.tmp").size(), 33u);
    EXPECT_EQ(editor.sample_count, 0u);
    expect_consistent_work_area();
}

TEST_F(SamFormatTest, AVoiceFileChosenAsSamLoadsAsRawBytes) {
    // Nothing in a .sam file can be checked: every byte is a sample.
    const Bytes file = voice_file_bytes({1, 2, 3});
    write_file_bytes("echt.voc", file);
    ASSERT_TRUE(load_sam("echt.voc"));
    EXPECT_EQ(editor.sample_count, file.size());
}

TEST_F(SamFormatTest, RefusalsWriteNothing) {
    write_file_bytes("neu.sam", Bytes(1000, 0x10));
    ASSERT_EQ(mkdir("ordner.sam", 0755), 0);
    // A file just past the growth limit, sparse so that it costs no space.
    {
        std::FILE* big = std::fopen("riesig.sam", "wb");
        ASSERT_NE(big, nullptr);
        ASSERT_EQ(ftruncate(fileno(big), static_cast<off_t>(max_work_area_samples) + 1), 0);
        std::fclose(big);
    }
    struct Case {
        const char* path;
        // Ample in the last three cases, so that a full disk cannot be what refuses them.
        uint32_t free_bytes;
        uint8_t message;
    };
    const Case cases[] = {
        {"neu.sam", 1000, message_disk_full},  // free must exceed the length
        {"fehlt.sam", 1u << 30, message_unreadable},
        {"ordner.sam", 1u << 30, message_unreadable},
        {"riesig.sam", 0xFFFFFFFF, message_too_long},
    };
    for (const Case& c : cases) {
        // Each refusal meets a fresh work area of 50 samples at 8000 Hz, so that a load which
        // changed anything before failing shows up below.
        make_work_area(ramp(50), 131);
        const Bytes before = read_file_bytes("daten.tmp");
        set_free_disk_space_for_tests(c.free_bytes);
        editor.message_code = message_none;
        EXPECT_FALSE(load_sam(c.path)) << c.path;
        EXPECT_EQ(editor.message_code, c.message) << c.path;
        EXPECT_EQ(read_file_bytes("daten.tmp"), before) << c.path;
        EXPECT_EQ(editor.sample_count, 50u) << c.path;
        EXPECT_EQ(editor.sample_rate, 8000) << c.path;
    }
    set_free_disk_space_for_tests(1001);
    EXPECT_TRUE(load_sam("neu.sam")) << "one byte more than the file holds is enough";
}

TEST_F(SamFormatTest, LoadFormatZeroStillReadsVoiceFiles) {
    write_file_bytes("a.voc", voice_file_bytes({5, 6, 7}, 131));
    editor.load_format = 0;
    editor.file_path = "a.voc";
    ASSERT_TRUE(run_loading_flow());
    EXPECT_EQ(work_area_samples(), (Bytes{5, 6, 7}));
}

}  // namespace
