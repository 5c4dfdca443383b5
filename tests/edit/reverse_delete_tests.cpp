/*
 * Checks that reversing and deleting marked samples gives the same bytes as std::reverse and a
 * vector erase on a copy held in memory. A test writes a work area, sets the marks or the
 * whole-range toggle, fires the control, then reads the file back and compares. Tests that look at
 * the view go through run_command; others use run_action. Lengths are picked around the
 * 40000-sample block and around half the work area, where the way of working changes. The marks,
 * message and toggle live in the shared `editor`, so a test sets what it depends on before firing
 * the control.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "app/control_table.h"
#include "core/editor_state.h"
#include "edit/reverse_delete.h"
#include "platform/disk.h"
#include "platform/disk_testing.h"
#include "platform/heap.h"
#include "platform/heap_testing.h"
#include "platform/process.h"
#include "platform/process_testing.h"
#include "sound/scratch_store.h"
#include "support/edit_checks.h"
#include "support/edit_reference.h"
#include "support/scratch_dir.h"
#include "support/work_area.h"

namespace {

class ReverseDelete : public ScratchDirTest {};

using Samples = std::vector<uint8_t>;

// Takes the samples by value, so the caller's original stays as it was for later comparison. `end`
// is exclusive: {1, 2, 3, 4} from 1 to 3 gives {1, 3, 2, 4}, and equal bounds change nothing.
Samples reversed_range(Samples samples, std::size_t start, std::size_t end) {
    std::reverse(samples.begin() + static_cast<long>(start), samples.begin() + static_cast<long>(end));
    return samples;
}

TEST_F(ReverseDelete, ReversingSmallParts) {
    struct Case {
        Samples part;
        Samples reversed;
    };
    const Case cases[] = {
        {{10, 20, 30, 40, 50}, {50, 40, 30, 20, 10}},
        {{10, 20}, {20, 10}},
        {{10}, {10}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        // Three samples before the part and two after it act as guards: a reversal that is off by
        // one at either end would move one of them.
        Samples all = {1, 2, 3};
        all.insert(all.end(), c.part.begin(), c.part.end());
        all.insert(all.end(), {7, 8});
        make_work_area(all);
        // The second mark is one past the last sample: a part of 5 is marked 3 to 8, and the empty
        // part 3 to 3.
        mark_samples(3, static_cast<uint32_t>(3 + c.part.size()));
        // Emptied first, so that a text found after the command was put there by it.
        editor.length_text.clear();
        run_command(Control::reverse);
        Samples expected = {1, 2, 3};
        expected.insert(expected.end(), c.reversed.begin(), c.reversed.end());
        expected.insert(expected.end(), {7, 8});
        EXPECT_EQ(work_area_samples(), expected) << c.part.size() << " samples";
        expect_whole_view_shown();
    }
}

TEST_F(ReverseDelete, ReversingPartsOfEveryShortLength) {
    // Covers odd lengths, whose middle sample stays put, and even ones. The longest part ends at
    // 49 of 60, so samples remain on both sides to show a stray write.
    for (uint32_t length = 0; length <= 40; ++length) {
        const Samples original = reference_noise(60, length);
        make_work_area(original);
        mark_samples(9, 9 + length);
        run_action(Control::reverse);
        EXPECT_EQ(work_area_samples(), reversed_range(original, 9, 9 + length)) << length << " samples";
    }
}

TEST_F(ReverseDelete, ReversingTheWholeTwiceRestoresIt) {
    editor.reverse_whole = 1;
    // Nothing, a single sample, one block of 40000 and its neighbours, exactly two blocks, and two
    // blocks with a rest of 20000.
    for (const std::size_t length : {0u, 1u, 39999u, 40000u, 40001u, 80000u, 100000u}) {
        const Samples original = reference_noise(length, static_cast<uint32_t>(length));
        make_work_area(original, 131);
        // The raw file and not just its samples, so the second reversal must also bring back the
        // header and the terminator.
        const Samples file_before = read_file_bytes("daten.tmp");
        mark_samples(0, 0);  // the toggle, not the marks, picks the range
        run_action(Control::reverse);
        EXPECT_EQ(work_area_samples(), reversed_range(original, 0, length)) << length << " samples";
        EXPECT_FALSE(file_exists("netad.tmp"));
        run_action(Control::reverse);
        EXPECT_TRUE(read_file_bytes("daten.tmp") == file_before) << length << " samples";
    }
}

TEST_F(ReverseDelete, AWholeOf100000IsWrittenFromTheEndBlockByBlock) {
    // Samples 99999 down to 60000, 59999 down to 20000, 19999 down to 0: each
    // block of the source lands mirrored at the other end.
    editor.reverse_whole = 1;
    const Samples original = reference_noise(100000, 5);
    make_work_area(original);
    run_command(Control::reverse);
    const Samples result = work_area_samples();
    // Stops the test on a wrong size, since the indexing below would run past a shorter result.
    ASSERT_EQ(result.size(), 100000u);
    // Both sides of the seams between written blocks. Position 39999 must hold source sample 60000
    // and position 40000 sample 59999; a block put in the wrong place shows up here by position.
    for (const std::size_t position : {0u, 39999u, 40000u, 79999u, 80000u, 99999u}) {
        EXPECT_EQ(result[position], original[99999 - position]) << "position " << position;
    }
    EXPECT_EQ(result, reversed_range(original, 0, 100000));
    expect_whole_view_shown();
}

TEST_F(ReverseDelete, LargePartsAreReversedAndLeaveNoPassFile) {
    struct Case {
        uint32_t m1;
        uint32_t m2;
    };
    // Lengths 85001, 40000, 120000 and 40001 out of 120000 samples. The first and third are past
    // half and make a new file, the other two are rewritten in place; neither way may leave a pass
    // file.
    const Case cases[] = {{1234, 1234 + 85001}, {500, 40500}, {0, 120000}, {70000, 110001}};
    for (const Case& c : cases) {
        const Samples original = reference_noise(120000, c.m1 + 3);
        make_work_area(original);
        mark_samples(c.m1, c.m2);
        editor.length_text.clear();
        run_command(Control::reverse);
        EXPECT_EQ(work_area_samples(), reversed_range(original, c.m1, c.m2)) << "[" << c.m1 << ", " << c.m2 << ")";
        EXPECT_FALSE(file_exists("netad.tmp"));
        expect_whole_view_shown();
    }
}

// Ranges of every length and place against the blocks the reversal moves
// (40000 samples) and the half of the work area past which it rebuilds: the
// whole file, header, length field and terminator included, is the one
// before with the range's bytes turned round. A range of at most half is
// rewritten where it lies (the work area stays the same file); one past
// half becomes a new file.
TEST_F(ReverseDelete, EveryRangeIsTurnedRoundByteForByte) {
    // Odd on purpose of the boundary: count / 2 rounds down to 125000, which is still done in
    // place, while 125001 is the shortest length that rebuilds.
    constexpr uint32_t count = 250001;  // half of it: 125000
    constexpr uint32_t block = 40000;
    struct Case {
        const char* what;
        uint32_t start;
        uint32_t length;
        // Whether the work area must still be the same file afterwards, that is, whether the range
        // is at most half.
        bool same_file;
    };
    const Case cases[] = {
        {"empty", 1000, 0, true},
        {"one sample", 1000, 1, true},
        {"two samples at the end", count - 2, 2, true},
        {"a block less one", 5, block - 1, true},
        {"one block", 5, block, true},
        {"a block and one", 5, block + 1, true},
        {"two blocks less one", 77, 2 * block - 1, true},
        {"two blocks", 77, 2 * block, true},
        {"two blocks and one", 77, 2 * block + 1, true},
        {"three blocks", 100, 3 * block, true},
        {"three blocks and an odd rest", 101, 3 * block + 333, true},
        {"at the start", 0, 90001, true},
        {"at the end", count - 90001, 90001, true},
        {"in the middle", (count - 90001) / 2, 90001, true},
        {"half, at the start", 0, count / 2, true},
        {"half, at the end", count - count / 2, count / 2, true},
        {"just over half", 3, count / 2 + 1, false},
        {"everything", 0, count, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        make_work_area(reference_noise(count, c.length + 11));
        Samples expected = read_file_bytes(work_area_file);
        const FileIdentity file_before = file_identity(work_area_file);
        // Sample positions start at work_area_data_offset within the file. Only the range is
        // turned round in `expected`, so a changed byte in the header, the length field or the
        // terminator fails the comparison.
        const auto first = expected.begin() + work_area_data_offset + c.start;
        std::reverse(first, first + c.length);
        mark_samples(c.start, c.start + c.length);
        editor.message_code = message_none;
        run_action(Control::reverse);
        EXPECT_EQ(editor.message_code, message_none);
        EXPECT_TRUE(read_file_bytes(work_area_file) == expected);
        // Checked both ways: rebuilding a short range fails just as rewriting a long one in place
        // does.
        EXPECT_EQ(file_identity(work_area_file) == file_before, c.same_file);
        EXPECT_FALSE(file_exists(pass_file));
        EXPECT_FALSE(file_exists(kept_bytes_file));
    }
}

TEST_F(ReverseDelete, DeletingParts) {
    struct Case {
        std::size_t length;
        uint32_t m1;
        uint32_t m2;
    };
    // The last two rows keep more than one block on one side only: 59999 samples after the part
    // (40000 and 19999), and 45000 before it (40000 and 5000).
    const Case cases[] = {
        {50, 20, 20},           // an empty part: rebuilt unchanged
        {50, 0, 50},            // everything
        {50, 10, 30},
        {100000, 30000, 75000}, // pieces of 40000 before and after
        {100000, 0, 40001},
        {90000, 45000, 90000},
    };
    for (const Case& c : cases) {
        const Samples original = reference_noise(c.length, static_cast<uint32_t>(c.m2));
        make_work_area(original);
        mark_samples(c.m1, c.m2);
        editor.length_text.clear();
        // Painted beforehand so that the later check proves the command cleared the strip; an
        // unpainted strip would pass without it.
        paint_progress_strip();
        run_command(Control::delete_part);
        Samples expected = original;
        expected.erase(expected.begin() + c.m1, expected.begin() + c.m2);
        EXPECT_EQ(work_area_samples(), expected) << "[" << c.m1 << ", " << c.m2 << ")";
        // For the part 30000 to 75000 of 100000 this is 55000; an empty part leaves the count as
        // it was.
        EXPECT_EQ(editor.sample_count, c.length - (c.m2 - c.m1));
        expect_whole_view_shown();
        EXPECT_TRUE(progress_strip_cleared());
        EXPECT_EQ(editor.message_code, message_none);
        EXPECT_FALSE(file_exists("netad.tmp"));
    }
}

TEST_F(ReverseDelete, DeletingEverythingLeavesAnEmptyWorkArea) {
    make_work_area(reference_noise(700, 1));
    mark_samples(0, 700);
    run_command(Control::delete_part);
    const Samples file = read_file_bytes("daten.tmp");
    // With no samples left, 32 bytes come before the closing zero at 32. The three-byte length at
    // 27 to 29, low byte first, reads 2 and not 0, because it also counts two bytes that stand
    // ahead of the samples.
    ASSERT_EQ(file.size(), 33u);
    EXPECT_EQ(file[27], 2);
    EXPECT_EQ(file[28], 0);
    EXPECT_EQ(file[29], 0);
    EXPECT_EQ(file[32], 0);
    EXPECT_EQ(editor.sample_count, 0u);
    EXPECT_EQ(editor.mark2_x, 0);
}

TEST_F(ReverseDelete, DeletingNeedsMoreThanSampleCountPlus40Free) {
    make_work_area(reference_noise(1000, 2));
    const Samples before = read_file_bytes("daten.tmp");
    mark_samples(100, 200);
    // The need is reckoned from the 1000 samples before the deletion, not the 900 that will be
    // kept. Exactly 1040 bytes free is refused; 1041 is enough.
    set_free_disk_space_for_tests(1000 + 40);
    paint_progress_strip();
    run_command(Control::delete_part);
    EXPECT_EQ(editor.message_code, message_disk_full);
    // The refusal comes before any progress is drawn, and the file must be unchanged too.
    EXPECT_TRUE(progress_strip_untouched());
    EXPECT_TRUE(read_file_bytes("daten.tmp") == before);
    EXPECT_FALSE(file_exists("netad.tmp"));
    EXPECT_EQ(editor.mark2_x, 512);  // not redrawn

    // Carries on with the same work area and marks, which the refusal left alone, so 1000 less 100
    // gives the 900 below. The message has to be cleared, as it still says the disk is full.
    editor.message_code = message_none;
    set_free_disk_space_for_tests(1000 + 41);
    run_command(Control::delete_part);
    EXPECT_EQ(editor.message_code, message_none);
    EXPECT_EQ(editor.sample_count, 900u);
}

TEST_F(ReverseDelete, AMissingBlockEndsTheProgramBeforeAnythingChanges) {
    for (const bool reverse : {true, false}) {
        const Samples original = reference_noise(100, 3);
        make_work_area(original);
        mark_samples(10, 90);
        // Set only after the work area is built, so the first request counted is the one the
        // action makes.
        fail_block_request(1);
        try {
            if (reverse) {
                run_action(Control::reverse);
            } else {
                run_action(Control::delete_part);
            }
            // Reached only if the action returns. The expected way out is the ProcessEnded
            // exception, which stands in for the end of the program and carries its exit code.
            ADD_FAILURE() << "the program went on without its block";
        } catch (const ProcessEnded& ended) {
            EXPECT_EQ(ended.code, 1);
        }
        // Put back to 0 before the next round, so that its work area is not built with a failing
        // request pending.
        fail_block_request(0);
        EXPECT_FALSE(file_exists("netad.tmp"));
    }
}

}  // namespace
