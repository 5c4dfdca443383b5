/*
 * Checks the commands that move samples between the work area and the numbered buffers: storing
 * the marked part, pasting over, appending and mixing. Each test writes a work area and usually a
 * buffer, sets the buffer number and marks in the shared editor state, runs the command, then
 * compares the outcome with samples worked out in memory. The setup has to come first, because a
 * command is given only its control and finds the rest in the editor state and the files. Limits
 * are tried right at their bounds, and a refused paste, append or mix must leave daten.tmp byte
 * for byte as it was.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "app/control_table.h"
#include "core/editor_state.h"
#include "edit/buffer_ops.h"
#include "edit/sample_rules.h"
#include "platform/disk.h"
#include "platform/disk_testing.h"
#include "sound/scratch_store.h"
#include "support/edit_checks.h"
#include "support/edit_reference.h"
#include "support/scratch_dir.h"
#include "support/work_area.h"

namespace {

class BufferOps : public ScratchDirTest {};

using Samples = std::vector<uint8_t>;

Samples joined(const Samples& a, const Samples& b) {
    Samples all = a;
    all.insert(all.end(), b.begin(), b.end());
    return all;
}

// --- Read In ---

TEST_F(BufferOps, StoringThePartWritesItsSamplesAndLeavesTheView) {
    const Samples work = reference_noise(100000, 1);
    make_work_area(work);
    editor.read_buffer = 42;
    make_buffer(42, Samples(5, 9));  // an older buffer of that number is replaced
    // Mark 2 is exclusive: samples 1000 to 91000 are stored, 90001 in all.
    mark_samples(1000, 91001);
    paint_progress_strip();
    run_command(Control::read_in);
    EXPECT_EQ(buffer_samples(42), Samples(work.begin() + 1000, work.begin() + 91001));
    EXPECT_EQ(work_area_samples(), work);
    EXPECT_EQ(editor.mark2_x, 512);  // no redraw
    EXPECT_EQ(editor.view_start, 1000u);
    EXPECT_TRUE(progress_strip_cleared());
    EXPECT_EQ(editor.message_code, message_none);
}

// An empty buffer differs from a missing one by its file alone: buffer 7 counts as existing
// because 007.tmp is there, even though it holds no samples. Merge must therefore accept it
// without the missing-buffer message.
TEST_F(BufferOps, StoringAnEmptyPartMakesAnEmptyBufferThatExists) {
    make_work_area(reference_noise(300, 2));
    editor.read_buffer = 7;
    mark_samples(100, 100);
    run_command(Control::read_in);
    ASSERT_TRUE(file_exists("007.tmp"));
    EXPECT_TRUE(buffer_samples(7).empty());
    EXPECT_TRUE(buffer_exists(7));

    // The empty buffer is then appended like any other: nothing changes.
    editor.append_buffer = 7;
    run_command(Control::merge);
    EXPECT_EQ(editor.message_code, message_none);
    EXPECT_EQ(work_area_samples(), reference_noise(300, 2));
}

TEST_F(BufferOps, StoringNeedsMoreThanThePartPlus50Free) {
    make_work_area(reference_noise(300, 3));
    mark_samples(100, 200);
    // The part has 100 samples, so the bound is 150 bytes. Exactly 150 free is still refused and
    // 151 is enough, which pins the comparison as strictly more than the bound.
    set_free_disk_space_for_tests(100 + 50);
    paint_progress_strip();
    run_command(Control::read_in);
    EXPECT_EQ(editor.message_code, message_disk_full);
    EXPECT_FALSE(file_exists("001.tmp"));
    EXPECT_TRUE(progress_strip_untouched());

    // The refusal's message is cleared by hand before the second try. That try writes buffer 1,
    // the number in force here without the test setting it.
    editor.message_code = message_none;
    set_free_disk_space_for_tests(100 + 51);
    run_command(Control::read_in);
    EXPECT_EQ(buffer_samples(1).size(), 100u);
}

// --- Paste ---

TEST_F(BufferOps, PastingOverwritesFromMark1AndGrowsPastTheEnd) {
    struct Case {
        std::size_t work_length;
        std::size_t buffer_length;
        uint32_t m1;
    };
    // Both marks are set to m1, so the buffer's length alone decides how much is overwritten. The
    // lengths around 5000 - 1000 catch an end that is off by one: from 3999 the paste covers
    // samples up to 4998 and old sample 4999 survives, from 4000 nothing old follows, and from
    // 4001 the work area grows to 5001.
    const Case cases[] = {
        {5000, 1000, 5000 - 400},    // 600 samples longer
        {5000, 1000, 5000 - 1000},   // ends at the last sample: same length
        {5000, 1000, 5000 - 1001},   // one sample of the old work area stays after it
        {5000, 1000, 5000 - 999},    // one sample longer: the terminator is written anew
        {5000, 1000, 5000},          // pasted at the very end
        {5000, 1000, 0},
        {100000, 90001, 3000},       // pieces of 40000 on all sides
        {5000, 0, 2000},             // an empty buffer
    };
    for (const Case& c : cases) {
        const Samples work = reference_noise(c.work_length, 4);
        const Samples buffer = reference_noise(c.buffer_length, 5);
        make_work_area(work);
        make_buffer(3, buffer);
        editor.overwrite_buffer = 3;
        mark_samples(c.m1, c.m1);
        editor.length_text.clear();
        paint_progress_strip();
        run_command(Control::paste);
        Samples expected(work.begin(), work.begin() + c.m1);
        expected.insert(expected.end(), buffer.begin(), buffer.end());
        // Old samples follow the pasted ones only if the paste ends before the old end. With the
        // empty buffer at 2000 this puts back everything from 2000 on, so the work area is
        // expected unchanged.
        if (c.m1 + c.buffer_length < c.work_length) {
            expected.insert(expected.end(), work.begin() + static_cast<long>(c.m1 + c.buffer_length), work.end());
        }
        // work_area_samples checks that the terminator is last and the
        // length field and sample_count match.
        EXPECT_EQ(work_area_samples(), expected) << "m1 " << c.m1 << " buffer " << c.buffer_length;
        expect_whole_view_shown();
        EXPECT_TRUE(progress_strip_cleared());
        EXPECT_FALSE(file_exists("2616.tmp"));
        EXPECT_EQ(buffer_samples(3), buffer);
    }
}

// --- Merge ---

TEST_F(BufferOps, AppendingABuffer) {
    for (const std::size_t buffer_length : {0u, 1u, 40000u, 85000u}) {
        const Samples work = reference_noise(3000, 6);
        const Samples buffer = reference_noise(buffer_length, 7);
        // The 131 given here must still stand at offset 30 of daten.tmp after the append, so
        // appending may change the length but not that byte.
        make_work_area(work, 131);
        make_buffer(999, buffer);
        editor.append_buffer = 999;
        disturb_view();
        paint_progress_strip();
        run_command(Control::merge);
        EXPECT_EQ(work_area_samples(), joined(work, buffer)) << buffer_length;
        EXPECT_EQ(read_file_bytes("daten.tmp").at(30), 131);
        expect_whole_view_shown();
        EXPECT_TRUE(progress_strip_cleared());
    }
}

// --- Refusals of Paste and Merge ---

TEST_F(BufferOps, AMissingBufferOrTooLittleSpaceChangesNothing) {
    struct Case {
        bool paste;
        bool buffer_there;
        uint32_t free_bytes;
        uint8_t message;
    };
    // Work area 1000 samples, buffer 200: the bound is 200 + 1000 + 50.
    const Case cases[] = {
        {true, false, 100000, message_missing_buffer},
        {false, false, 100000, message_missing_buffer},
        {true, true, 1250, message_disk_full},
        {false, true, 1250, message_disk_full},
    };
    for (const Case& c : cases) {
        make_work_area(reference_noise(1000, 8));
        const Samples before = read_file_bytes("daten.tmp");
        // Buffer 5 is removed first so that no case depends on what an earlier one left in the
        // directory; removing a file that is not there is no error.
        std::filesystem::remove("005.tmp");
        if (c.buffer_there) make_buffer(5, reference_noise(200, 9));
        editor.overwrite_buffer = 5;
        editor.append_buffer = 5;
        mark_samples(100, 100);
        set_free_disk_space_for_tests(c.free_bytes);
        paint_progress_strip();
        editor.message_code = message_none;
        run_command(c.paste ? Control::paste : Control::merge);
        EXPECT_EQ(editor.message_code, c.message) << (c.paste ? "paste" : "append");
        EXPECT_TRUE(read_file_bytes("daten.tmp") == before);
        EXPECT_TRUE(progress_strip_untouched());
        EXPECT_FALSE(file_exists("2616.tmp"));
        EXPECT_EQ(editor.mark2_x, 512);
    }
    // This goes on from the last case, whose refusal left 1000 samples and buffer 5 in place. One
    // byte more than the refused 1250 lets the same append through, giving 1000 + 200 samples.
    set_free_disk_space_for_tests(1251);
    run_command(Control::merge);
    EXPECT_EQ(editor.message_code, message_none);
    EXPECT_EQ(editor.sample_count, 1200u);
}

// --- From M.1 Mix ---

uint8_t mixed(uint8_t work, uint8_t buffer, int k) {
    return combine(halve(work), k == 4 ? buffer : soften(buffer, 4 - k));
}

TEST_F(BufferOps, MixingWorkedValues) {
    struct Case {
        uint8_t work;
        uint8_t buffer;
        uint8_t k;
        uint8_t result;
    };
    // Two samples of 255 at k 4 must give 127, so a sum held at the top value of 255 would fail
    // here.
    const Case cases[] = {
        {130, 127, 4, 131}, {131, 127, 4, 131}, {124, 127, 4, 123},  // silence: odd distances grow by one
        {255, 255, 4, 127}, {255, 255, 1, 223},
        {127, 127, 2, 127},
    };
    for (const Case& c : cases) {
        make_work_area({1, c.work, 2});
        make_buffer(12, {c.buffer});
        editor.mix_buffer = 12;
        editor.mix_intensity = c.k;
        // The one buffer sample lands on index 1 and ends inside the three samples, so nothing is
        // appended and the neighbours 1 and 2 must come back untouched.
        mark_samples(1, 1);
        run_action(Control::mix);
        EXPECT_EQ(work_area_samples(), Samples({1, c.result, 2}))
            << int{c.work} << " with " << int{c.buffer} << " at k " << int{c.k};
    }
}

TEST_F(BufferOps, MixingPastTheEndAppendsSilenceFirst) {
    const Samples work = reference_noise(1000, 10);
    const Samples buffer = reference_noise(100, 11);
    make_work_area(work);
    make_buffer(4, buffer);
    editor.mix_buffer = 4;
    mark_samples(950, 950);
    editor.length_text.clear();
    run_command(Control::mix);
    // 52 silent samples: the buffer's 100 from 950 on, then two more.
    Samples expected(work.begin(), work.begin() + 950);
    // The work area ends at 1000, so the first 50 buffer samples mix with old samples and the
    // other 50 with the appended silence. The silent side still goes through the mixing rule; the
    // buffer is not simply copied there.
    for (std::size_t j = 0; j < 100; ++j) {
        expected.push_back(mixed(j < 50 ? work[950 + j] : silence_value, buffer[j], 4));
    }
    expected.insert(expected.end(), {silence_value, silence_value});
    EXPECT_EQ(work_area_samples(), expected);
    EXPECT_EQ(editor.sample_count, 950u + 100u + 2u);
    expect_whole_view_shown();
    EXPECT_EQ(buffer_samples(4), buffer);
}

TEST_F(BufferOps, MixingLongBuffersAtEveryIntensity) {
    for (const uint8_t k : {uint8_t{1}, uint8_t{2}, uint8_t{3}, uint8_t{4}}) {
        // Even the longest buffer ends at 3333 + 65000 = 68333, inside the 70000 samples, so no
        // growth takes part here. The lengths also reach far beyond mark 2 at 4000, which shows
        // that the mix runs for the whole buffer and does not stop at that mark.
        for (const std::size_t length : {20000u, 20001u, 65000u}) {
            const Samples work = reference_noise(70000, k);
            const Samples buffer = reference_noise(length, 100 + k);
            make_work_area(work);
            make_buffer(8, buffer);
            editor.mix_buffer = 8;
            editor.mix_intensity = k;
            mark_samples(3333, 4000);
            run_action(Control::mix);
            Samples expected = work;
            for (std::size_t j = 0; j < length; ++j) expected[3333 + j] = mixed(work[3333 + j], buffer[j], k);
            EXPECT_EQ(work_area_samples(), expected) << "k " << int{k} << " length " << length;
        }
    }
}

// --- The growth limit ---

TEST_F(BufferOps, GrowingPastTheLongestWorkAreaIsRefusedBeforeWriting) {
    // Ten samples of room against a buffer of eleven: paste at the very end and append would each
    // come out one sample too long.
    make_work_area(Samples(max_work_area_samples - 10, 127));
    const Samples before = read_file_bytes("daten.tmp");
    make_buffer(2, Samples(11, 200));
    editor.overwrite_buffer = 2;
    editor.append_buffer = 2;
    editor.mix_buffer = 2;
    // The operations are plain function pointers and can capture nothing, so the buffer numbers
    // they use are set in the editor state beforehand.
    struct Case {
        const char* name;
        void (*operation)();
        uint32_t m1;
    };
    const Case cases[] = {
        {"paste", [] { run_command(Control::paste); }, max_work_area_samples - 10},
        {"append", [] { run_command(Control::merge); }, 0},
        // One past the limit with the 2 after; the command would show its
        // progress text before the operation's own growth test.
        {"mix", [] { run_action(Control::mix); }, max_work_area_samples - 12},
    };
    for (const Case& c : cases) {
        mark_samples(c.m1, c.m1);
        editor.message_code = message_none;
        paint_progress_strip();
        c.operation();
        EXPECT_EQ(editor.message_code, message_too_long) << c.name;
        EXPECT_EQ(editor.sample_count, max_work_area_samples - 10) << c.name;
        EXPECT_TRUE(progress_strip_untouched()) << c.name;
        EXPECT_FALSE(file_exists("2616.tmp")) << c.name;
    }
    EXPECT_TRUE(read_file_bytes("daten.tmp") == before);

    // A mix that ends exactly at the longest work area, its two silent
    // samples after it included, still runs.
    mark_samples(max_work_area_samples - 13, max_work_area_samples - 13);
    editor.message_code = message_none;
    run_action(Control::mix);
    EXPECT_EQ(editor.message_code, message_none);
    EXPECT_EQ(editor.sample_count, max_work_area_samples);
    expect_consistent_work_area();
}

}  // namespace
