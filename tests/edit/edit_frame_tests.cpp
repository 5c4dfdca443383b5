/*
 * Tests the steps that edits share: turning mark columns into sample ranges, walking a range of
 * the work area in blocks, appending silence and swapping in a rebuilt file. The mark test only
 * sets fields of the global editor state, while the others write real files in a scratch directory
 * and read the samples back.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/editor_state.h"
#include "edit/edit_frame.h"
#include "edit/sample_rules.h"
#include "support/scratch_dir.h"
#include "support/work_area.h"

namespace {

struct MarkCase {
    float view_step;
    uint32_t view_start;
    int column;
    uint32_t expected;
};

TEST(EditFrame, MarkSampleWidensTheStepAndTruncates) {
    // The expected sample is view_start plus column times view_step, cut to a whole number: 10 + 3
    // * 1.5 = 14.5 gives 14.
    const MarkCase cases[] = {
        {1.0f, 0, 0, 0},
        {1.0f, 0, 639, 639},
        {1.5f, 10, 3, 14},                   // 14.5 truncated
        {2.75f, 0, 639, 1757},               // 1757.25
        // Near 16 million a float sum would round 16000001.75 up to 16000002.
        {1.75f, 16000000, 1, 16000001},
        // The step is the float nearest to 16777213 / 639, widened exactly.
        {static_cast<float>(16777213 / 639.0), 0, 639,
         static_cast<uint32_t>(639.0 * static_cast<double>(static_cast<float>(16777213 / 639.0)))},
    };
    for (const MarkCase& c : cases) {
        editor.view_step = c.view_step;
        editor.view_start = c.view_start;
        EXPECT_EQ(mark_sample(c.column), c.expected)
            << "step " << c.view_step << " start " << c.view_start << " column " << c.column;
    }
}

class EditFrameFiles : public ScratchDirTest {};

TEST_F(EditFrameFiles, MarkedPartAndScopeRange) {
    make_work_area(std::vector<uint8_t>(6390, 127));  // view_step 10
    // With 10 samples to a column, 12 becomes 120 and 300 becomes 3000. The end is exclusive, so
    // the length is their difference.
    set_marks(12, 300);
    const SampleRange part = marked_part();
    EXPECT_EQ(part.start, 120u);
    EXPECT_EQ(part.end, 3000u);
    EXPECT_EQ(part.length(), 2880u);
    const SampleRange marked = scope_range(0);
    EXPECT_EQ(marked.start, 120u);
    EXPECT_EQ(marked.end, 3000u);
    // A toggle of 1 takes the whole work area although the marks are still set.
    const SampleRange whole = scope_range(1);
    EXPECT_EQ(whole.start, 0u);
    EXPECT_EQ(whole.end, 6390u);
}

TEST_F(EditFrameFiles, InPlacePassVisitsFullBlocksThenTheRemainder) {
    struct PassCase {
        uint32_t start;
        uint32_t length;
        uint32_t block_size;
        std::vector<uint32_t> blocks;
    };
    // Seven samples in blocks of three arrive as 3, 3 and 1. A length below block_size comes in
    // one piece, and a length of zero never calls the function.
    const PassCase cases[] = {
        {2, 7, 3, {3, 3, 1}},
        {0, 6, 3, {3, 3}},  // the last full block is the remainder
        {4, 2, 40000, {2}},
        {5, 0, 3, {}},
        {0, 10, 10, {10}},
    };
    for (const PassCase& c : cases) {
        make_work_area(ramp(10));
        std::vector<uint8_t> block(c.block_size + 10, 0);
        std::vector<uint32_t> seen;
        in_place_pass(in_place_change(c.start, c.length), block.data(), c.block_size, [&](uint8_t* samples, uint32_t count) {
            seen.push_back(count);
            // Adding 100 shows that each block is written back to its own place and that samples
            // outside the range stay as they were.
            for (uint32_t i = 0; i < count; ++i) samples[i] = static_cast<uint8_t>(samples[i] + 100);
            return true;
        });
        EXPECT_EQ(seen, c.blocks) << "start " << c.start << " length " << c.length;
        std::vector<uint8_t> expected = ramp(10);
        for (uint32_t i = c.start; i < c.start + c.length; ++i) expected[i] = static_cast<uint8_t>(expected[i] + 100);
        EXPECT_EQ(work_area_samples(), expected) << "start " << c.start << " length " << c.length;
    }
}

TEST_F(EditFrameFiles, InPlacePassSeesTheSamplesInOrder) {
    const std::vector<uint8_t> samples = ramp(100000);
    make_work_area(samples);
    std::vector<uint8_t> block(40010, 0);
    std::vector<uint8_t> seen;
    // The 99990 samples arrive as 40000, 40000 and 19990. Seven samples before the range and three
    // after it must not be seen.
    in_place_pass(in_place_change(7, 99990), block.data(), 40000, [&](uint8_t* data, uint32_t count) {
        seen.insert(seen.end(), data, data + count);
        return true;
    });
    EXPECT_EQ(seen, std::vector<uint8_t>(samples.begin() + 7, samples.begin() + 99997));
    EXPECT_EQ(work_area_samples(), samples);
}

TEST_F(EditFrameFiles, PadWithSilenceGrowsByExactlyKSilentSamples) {
    // Zero is a valid amount and leaves the three samples alone.
    for (uint32_t k : {0u, 1u, 3200u, 10000u}) {
        make_work_area({1, 2, 255});
        pad_with_silence(k);
        std::vector<uint8_t> expected = {1, 2, 255};
        expected.resize(3 + k, silence_value);
        EXPECT_EQ(work_area_samples(), expected) << "k " << k;
        EXPECT_EQ(editor.sample_count, 3 + k);
    }
}

TEST_F(EditFrameFiles, PadWithSilenceOnAnEmptyWorkArea) {
    make_work_area({});
    pad_with_silence(4);
    EXPECT_EQ(work_area_samples(), std::vector<uint8_t>(4, silence_value));
}

TEST_F(EditFrameFiles, ReplaceWorkAreaTakesTheNewFileAndSealsIt) {
    make_work_area(ramp(50));
    // A rebuilt file whose length field is still a placeholder.
    std::vector<uint8_t> rebuilt = voice_file_bytes({9, 8, 7, 6});
    rebuilt[27] = rebuilt[28] = rebuilt[29] = 0;
    write_file_bytes("netad.tmp", rebuilt);
    // Append mode keeps the bytes just written, where "wb" would empty the file. The stream is
    // handed over open and is not closed here.
    EXPECT_TRUE(replace_work_area(std::fopen("netad.tmp", "ab"), "netad.tmp", true));
    EXPECT_FALSE(file_exists("netad.tmp"));
    EXPECT_EQ(work_area_samples(), (std::vector<uint8_t>{9, 8, 7, 6}));
    EXPECT_EQ(editor.sample_count, 4u);
}

}  // namespace
