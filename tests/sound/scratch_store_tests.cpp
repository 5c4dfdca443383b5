/*
 * Checks the helpers that manage temporary files in the working directory: numbered buffers, the
 * length field of a work area, byte copying and the final clean-up. The file tests write files,
 * call a helper and compare the bytes or names left on disk. The two limit checks, for disk space
 * and for length, answer with a bool and also leave a code in the shared editor.message_code, so a
 * test that expects a new code resets the old one first. Sealing works on the file and on
 * editor.sample_count together.
 */
#include "platform/disk_testing.h"
#include "sound/scratch_store.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/editor_state.h"
#include "platform/disk.h"
#include "platform/heap.h"
#include "support/directory_contents.h"
#include "support/scratch_dir.h"
#include "support/work_area.h"

namespace {

class ScratchStoreTest : public ScratchDirTest {};

// The clean-up test takes this one list both to create the files and to check that they are gone,
// so a name absent from it is not covered there.
const std::vector<std::string> fixed_names = {"daten.tmp", "kopf.tmp",  "14041212.tmp",
                                              "netad.tmp", "2616.tmp", "kelpa.tmp", "fpok.tmp"};

// Numbers are padded with zeros to three digits. The clean-up test relies on that width: it
// expects 1000.tmp, with four digits, to be left alone.
TEST_F(ScratchStoreTest, BufferNamesHaveThreeDigits) {
    EXPECT_EQ(buffer_file_name(0), "000.tmp");
    EXPECT_EQ(buffer_file_name(7), "007.tmp");
    EXPECT_EQ(buffer_file_name(42), "042.tmp");
    EXPECT_EQ(buffer_file_name(999), "999.tmp");
}

// An empty buffer still counts as existing, so existence must not be judged by size. Number 3 is
// asked for before it is made, which shows that the later answer comes from make_buffer.
TEST_F(ScratchStoreTest, EmptyBufferFileExistsAndMissingOneDoesNot) {
    EXPECT_FALSE(buffer_exists(3));
    make_buffer(3, {});
    EXPECT_TRUE(buffer_exists(3));
    EXPECT_FALSE(buffer_exists(4));
}

// The bound has 64 bits and the free amount 32, so a bound can exceed every amount the disk can
// report. Cut to 32 bits, 0x100000005 would be 5 and the check would pass.
struct SpaceCase {
    uint32_t free_bytes;
    uint64_t bound;
    bool passes;
};

TEST_F(ScratchStoreTest, FreeSpaceMustBeStrictlyGreaterThanTheBound) {
    const SpaceCase cases[] = {
        {1001, 1000, true},
        {1000, 1000, false},
        {999, 1000, false},
        {0, 0, false},
        {1, 0, true},
        {0xFFFFFFFFu, 0xFFFFFFFEull, true},
        {0xFFFFFFFFu, 0xFFFFFFFFull, false},
        // A bound above 32 bits must not be truncated into a small number.
        {0xFFFFFFFFu, 0x100000000ull, false},
        {0xFFFFFFFFu, 0x100000005ull, false},
    };
    for (const SpaceCase& c : cases) {
        // A refused case leaves message_disk_full behind. Without the reset, the next passing case
        // would find that old code instead of message_none.
        editor.message_code = message_none;
        set_free_disk_space_for_tests(c.free_bytes);
        EXPECT_EQ(enough_free_space(c.bound), c.passes) << c.free_bytes << " free, bound " << c.bound;
        EXPECT_EQ(editor.message_code, c.passes ? message_none : message_disk_full)
            << c.free_bytes << " free, bound " << c.bound;
    }
}

TEST_F(ScratchStoreTest, GrowthStopsAtTheLargestWorkAreaTheLengthFieldHolds) {
    // The length field has three bytes, at most 16777215, and counts two bytes in front of the
    // samples, which leaves 16777215 - 2 = 16777213.
    EXPECT_EQ(max_work_area_samples, 16777213u);
    EXPECT_TRUE(growth_allowed(0));
    EXPECT_TRUE(growth_allowed(16777213));
    EXPECT_EQ(editor.message_code, message_none);
    EXPECT_FALSE(growth_allowed(16777214));
    EXPECT_EQ(editor.message_code, message_too_long);
    editor.message_code = message_none;
    // Cut to 32 bits this count would be 0, which is allowed, so the refusal shows that the full
    // width is compared.
    EXPECT_FALSE(growth_allowed(0x100000000ull));
    EXPECT_EQ(editor.message_code, message_too_long);
}

TEST_F(ScratchStoreTest, SealingAnEmptyWorkAreaGivesLengthTwo) {
    std::vector<uint8_t> file = standard_header_bytes();
    // One sound block without samples: type 1, three stale length bytes, the time constant 165, a
    // zero pack byte and the terminator. With the 26 header bytes that makes 33, and the length to
    // be written covers just the time constant and the pack byte.
    for (int b : {1, 0x77, 0x66, 0x55, 165, 0, 0}) file.push_back(static_cast<uint8_t>(b));
    write_file_bytes("daten.tmp", file);
    // A wrong count is planted so that the 0 expected below can only come from sealing.
    editor.sample_count = 1234;
    seal_work_area("daten.tmp");
    const std::vector<uint8_t> sealed = read_file_bytes("daten.tmp");
    ASSERT_EQ(sealed.size(), 33u);
    EXPECT_EQ(sealed[27], 2);
    EXPECT_EQ(sealed[28], 0);
    EXPECT_EQ(sealed[29], 0);
    EXPECT_EQ(editor.sample_count, 0u);
    // The expected file is the unsealed one with the length patched to 2, low byte first, so the
    // comparison also covers the 30 other bytes.
    file[27] = 2;
    file[28] = 0;
    file[29] = 0;
    EXPECT_EQ(sealed, file) << "only the length field changes";
}

TEST_F(ScratchStoreTest, SealingWritesAllThreeLengthBytes) {
    // 70000 samples: the length field 70002 = 0x011172 needs its third byte.
    std::vector<uint8_t> file = voice_file_bytes(ramp(70000));
    // Cleared first, so that the length found afterwards must have been written by sealing and not
    // by the helper that built the file.
    file[27] = file[28] = file[29] = 0;
    write_file_bytes("netad.tmp", file);
    seal_work_area("netad.tmp");
    const std::vector<uint8_t> sealed = read_file_bytes("netad.tmp");
    EXPECT_EQ(sealed[27], 0x72);
    EXPECT_EQ(sealed[28], 0x11);
    EXPECT_EQ(sealed[29], 0x01);
    EXPECT_EQ(editor.sample_count, 70000u);
    EXPECT_EQ(sealed.size(), file.size());
}

// The expected count is the smaller of source_size and count. The piece size must not influence
// it.
struct CopyCase {
    std::size_t source_size;
    uint64_t count;
    uint32_t piece;
    std::size_t expected;
};

TEST_F(ScratchStoreTest, CopyMovesPiecesAndRemainderAndStopsAtTheEnd) {
    const CopyCase cases[] = {
        {100000, 100000, stream_block, 100000},  // two full pieces and a remainder
        {80000, 80000, stream_block, 80000},     // full pieces only
        {100, 0, stream_block, 0},
        {100, 37, 10, 37},
        {50, 1000, 16, 50},  // the source ends first: what it holds, no more
        {0, 10, 4, 0},
    };
    for (const CopyCase& c : cases) {
        const std::vector<uint8_t> source_bytes = ramp(c.source_size + 5);
        write_file_bytes("source.bin", source_bytes);
        std::FILE* source = std::fopen("source.bin", "rb");
        std::FILE* target = std::fopen("target.bin", "wb");
        ASSERT_NE(source, nullptr);
        ASSERT_NE(target, nullptr);
        // Neither file is at its start when the copy begins: five source bytes are skipped and the
        // target already holds a 'T'. A copy that rewound either file would fail the comparison
        // below.
        std::fseek(source, 5, SEEK_SET);
        std::fputc('T', target);
        HeapBlock block = take_block(c.piece + 10);
        copy_bytes(source, target, c.count, block.get(), c.piece);
        const long source_position = std::ftell(source);
        std::fclose(source);
        std::fclose(target);

        std::vector<uint8_t> expected = {'T'};
        expected.insert(expected.end(), source_bytes.begin() + 5,
                        source_bytes.begin() + 5 + static_cast<long>(c.expected));
        EXPECT_EQ(read_file_bytes("target.bin"), expected) << c.source_size << " / " << c.count;
        // Reading must stop right behind the last byte copied. With 37 bytes in pieces of 10 that
        // is position 42, not 45 as after a fourth full piece.
        EXPECT_EQ(source_position, 5 + static_cast<long>(c.expected));
    }
}

TEST_F(ScratchStoreTest, CleanUpWhenNothingExistsSucceedsSilently) {
    delete_scratch_files();
    EXPECT_TRUE(same_contents({}, directory_contents())) << "it made nothing";
}

TEST_F(ScratchStoreTest, TheCleanUpRemovesEveryScratchFileAndNothingElse) {
    // The card's recording too: a killed recording leaves it behind.
    for (const std::string& name : fixed_names) write_file_bytes(name, {1, 2, 3});
    for (const char* name : {"2616.voc", "sichern.tmp", "probe.tmp"}) write_file_bytes(name, {1});
    for (int number : {0, 1, 42, 999}) make_buffer(number, {9});
    // These three only resemble scratch names. The last differs from 2616.voc in case alone, so
    // the test needs a file system that tells case apart.
    write_file_bytes("1000.tmp", {1});
    write_file_bytes("user.voc", {1});
    write_file_bytes("2616.VOC", {1});
    delete_scratch_files();
    for (const std::string& name : fixed_names) EXPECT_FALSE(file_exists(name)) << name;
    for (const char* name : {"2616.voc", "sichern.tmp", "probe.tmp"}) EXPECT_FALSE(file_exists(name)) << name;
    for (int number : {0, 1, 42, 999}) EXPECT_FALSE(buffer_exists(number)) << number;
    EXPECT_TRUE(file_exists("1000.tmp"));
    EXPECT_TRUE(file_exists("user.voc"));
    EXPECT_TRUE(file_exists("2616.VOC")) << "names are told apart by case";
}

// One fixed name and one buffer name are covered. Both directories are empty, so a plain remove
// would delete them on POSIX systems; the clean-up has to look at the kind of entry first.
TEST_F(ScratchStoreTest, TheCleanUpNeverRemovesADirectoryUnderAScratchName) {
    for (const char* name : {"netad.tmp", "007.tmp"}) std::filesystem::create_directory(name);
    delete_scratch_files();
    for (const char* name : {"netad.tmp", "007.tmp"}) EXPECT_TRUE(std::filesystem::is_directory(name)) << name;
}

}  // namespace
