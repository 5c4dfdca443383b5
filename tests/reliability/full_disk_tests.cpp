// Every operation that writes, run on a real small file system: a tmpfs of
// a few hundred kilobytes mounted for the test. Either the free-space rule
// refuses the operation before it writes, or, where the rule cannot see the
// shortage, the write that fails ends the operation with message_disk_full
// and the files exactly as they were.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

#include "app/control_table.h"
#include "app/main_loop.h"
#include "core/editor_state.h"
#include "platform/disk.h"
#include "platform/disk_testing.h"
#include "platform/graphics.h"
#include "platform/pointer.h"
#include "platform/pointer_testing.h"
#include "platform/quit.h"
#include "sound/loading.h"
#include "sound/saving.h"
#include "sound/scratch_store.h"
#include "sound/sound_driver.h"
#include "sound/voice_format.h"
#include "support/app_session.h"
#include "support/directory_contents.h"
#include "support/disk_audio.h"
#include "support/work_area.h"
#include "ui/main_screen_layout.h"
#include "ui/message_box.h"
#include "ui/record_box.h"

namespace {

namespace fs = std::filesystem;

constexpr uint64_t page_bytes = 4096;  // tmpfs hands out space in pages
constexpr const char* small_disk_size = "size=640k";
// "daten.tmp" fills whole pages, so that the first byte it grows by needs a
// page the disk no longer has.
constexpr uint32_t work_samples = 36 * page_bytes - work_area_overhead;
constexpr uint32_t buffer_samples_count = 20000;
constexpr uint32_t loaded_samples = 100000;
constexpr const char* filler_file = "filler";
constexpr uint32_t unlimited_free_space = 0xFFFFFFFF;

// Every entry on the small disk but the filler, byte for byte.
DirectoryContents files_on_disk() {
    DirectoryContents files = directory_contents();
    files.erase(filler_file);
    return files;
}

uint64_t real_free_bytes() {
    struct statvfs info {};
    if (statvfs(".", &info) != 0) return 0;
    return static_cast<uint64_t>(info.f_bavail) * info.f_frsize;
}

// Fill the disk with a file until only these bytes (whole pages) are free.
void leave_free(uint64_t bytes) {
    const int descriptor = open(filler_file, O_WRONLY | O_CREAT | O_APPEND, 0644);
    ASSERT_GE(descriptor, 0);
    const std::vector<char> page(page_bytes, 1);
    while (write(descriptor, page.data(), page.size()) == static_cast<ssize_t>(page.size())) {
    }
    close(descriptor);
    const int64_t filled = file_length(filler_file) / static_cast<int64_t>(page_bytes) * static_cast<int64_t>(page_bytes);
    ASSERT_GE(filled, static_cast<int64_t>(bytes)) << "the disk is too small for the case";
    ASSERT_TRUE(truncate_file(filler_file, filled - static_cast<int64_t>(bytes)));
    ASSERT_EQ(real_free_bytes(), bytes);
}

class FullDiskTest : public DiskAudioTest {
protected:
    void SetUp() override {
        DiskAudioTest::SetUp();
        if (geteuid() != 0) GTEST_SKIP() << "mounting the small tmpfs needs root";
        small_dir = dir + "/small";
        fs::create_directory(small_dir);
        if (mount("tonspindel-small", small_dir.c_str(), "tmpfs", 0, small_disk_size) != 0) {
            GTEST_SKIP() << "a tmpfs cannot be mounted here: " << std::strerror(errno);
        }
        mounted = true;
        fs::current_path(small_dir);
    }
    void TearDown() override {
        if (mounted) {
            fs::current_path(dir);
            umount2(small_dir.c_str(), MNT_DETACH);
        }
        DiskAudioTest::TearDown();
    }
    // Everything off the small disk, the editor state as at start.
    void clear_small_disk() {
        for (const fs::directory_entry& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
        reset_editor_state();
        set_free_disk_space_for_tests(std::nullopt);
    }
    std::string small_dir;
    bool mounted = false;
};

// One operation that writes: how to make its files, how to run it, the
// bound its free-space rule compares with, and what it shows when the disk
// fills during its write.
struct WritingOperation {
    std::string name;
    std::function<void(const std::string& outer_dir)> prepare;
    std::function<void()> run;
    std::function<uint64_t()> bound;
    uint64_t free_while_writing = 0;  // real free bytes when the rule is blind
    uint8_t failed_write_message = message_disk_full;
};

void press(const ScreenRect& box) { run_main_loop(click_box(box)); }

uint64_t buffer_bound() { return uint64_t{buffer_samples_count} + editor.sample_count + 50; }

void work_area_with_buffer() {
    enter_main_screen(ramp(work_samples));
    make_buffer(1, std::vector<uint8_t>(buffer_samples_count, 201));
}

std::vector<WritingOperation> writing_operations() {
    const auto plain = [](const std::string&) { work_area_with_buffer(); };
    return {
        {"load voice file",
         [](const std::string& outer) {
             work_area_with_buffer();
             editor.file_path = outer + "/new.voc";
             write_file_bytes(editor.file_path, voice_file_bytes(std::vector<uint8_t>(loaded_samples, 77), 131));
         },
         [] { run_loading_flow(); }, [] { return static_cast<uint64_t>(file_length(editor.file_path)); }, 32768},
        {"load .sam file",
         [](const std::string& outer) {
             work_area_with_buffer();
             editor.load_format = 1;
             editor.file_path = outer + "/new.sam";
             write_file_bytes(editor.file_path, std::vector<uint8_t>(loaded_samples, 12));
         },
         [] { run_loading_flow(); }, [] { return static_cast<uint64_t>(file_length(editor.file_path)); }, 32768},
        {"speed up", plain, [] { press(control_box(Control::speed_up)); }, [] { return uint64_t{editor.sample_count}; }, 32768},
        {"speed down", plain, [] { press(control_box(Control::speed_down)); }, [] { return 2 * uint64_t{editor.sample_count}; }, 32768},
        {"pack", plain, [] { press(control_box(Control::pack)); }, [] { return uint64_t{editor.sample_count}; }, 32768},
        {"reverse the whole work area",
         [](const std::string&) {
             work_area_with_buffer();
             editor.reverse_whole = 1;
         },
         [] { press(control_box(Control::reverse)); }, [] { return uint64_t{editor.sample_count} + 40; }, 32768},
        {"reverse a large part",
         [](const std::string&) {
             work_area_with_buffer();
             set_marks(100, 500);
         },
         [] { press(control_box(Control::reverse)); }, [] { return uint64_t{editor.sample_count} + 40; }, 32768},
        {"delete",
         [](const std::string&) {
             work_area_with_buffer();
             set_marks(100, 200);
         },
         [] { press(control_box(Control::delete_part)); }, [] { return uint64_t{editor.sample_count} + 40; }, 32768},
        {"paste", plain, [] { press(control_box(Control::paste)); }, buffer_bound, 32768},
        {"insert", plain, [] { press(control_box(Control::insert)); }, buffer_bound, 32768},
        {"append", plain, [] { press(control_box(Control::merge)); }, buffer_bound, page_bytes},
        {"mix past the end",
         [](const std::string&) {
             work_area_with_buffer();
             set_marks(630, 639);
         },
         [] { press(control_box(Control::mix)); }, buffer_bound, page_bytes},
        {"echo on the whole work area",
         [](const std::string&) {
             work_area_with_buffer();
             editor.echo_whole = 1;
         },
         [] { press(control_box(Control::echo)); }, [] { return uint64_t{4000}; }, 0},
        {"room on a part at the end", plain, [] { press(control_box(Control::room)); }, [] { return uint64_t{2000}; }, 0},
        {"read a part into a buffer",
         [](const std::string&) {
             work_area_with_buffer();
             editor.read_buffer = 2;
         },
         [] { press(control_box(Control::read_in)); }, [] { return uint64_t{editor.sample_count} + 50; }, 32768},
        {"save the work area",
         [](const std::string&) {
             work_area_with_buffer();
             editor.file_path = fs::current_path().string() + "/SOUND.VOC";
             write_file_bytes(editor.file_path, voice_file_bytes(ramp(3000)));
         },
         save_work_area_file, [] { return voice_file_size(editor.sample_count) + 50; }, 32768,
         message_save_failed},
        {"save a buffer", plain, save_buffer_file, [] { return voice_file_size(buffer_samples_count) + 50; }, 0,
         message_save_failed},
    };
}

struct Before {
    DirectoryContents files;
    uint32_t sample_count = 0;
    int32_t sample_rate = 0;
};

Before take_before() { return {files_on_disk(), editor.sample_count, editor.sample_rate}; }

void expect_as_before(const Before& before) {
    EXPECT_TRUE(same_contents(before.files, files_on_disk())) << "every file byte for byte as before";
    expect_consistent_work_area();
    EXPECT_EQ(editor.sample_count, before.sample_count);
    EXPECT_EQ(editor.sample_rate, before.sample_rate);
}

TEST_F(FullDiskTest, TheFreeSpaceRuleRefusesEveryWriterBeforeItWrites) {
    for (const WritingOperation& operation : writing_operations()) {
        SCOPED_TRACE(operation.name);
        clear_small_disk();
        operation.prepare(dir);
        // The largest whole number of pages that does not exceed the bound.
        leave_free(operation.bound() / page_bytes * page_bytes);
        const Before before = take_before();
        operation.run();
        EXPECT_EQ(editor.message_code, message_disk_full);
        expect_as_before(before);
    }
}

TEST_F(FullDiskTest, ADiskThatFillsDuringTheWriteLeavesEverythingAsItWas) {
    for (const WritingOperation& operation : writing_operations()) {
        SCOPED_TRACE(operation.name);
        clear_small_disk();
        operation.prepare(dir);
        leave_free(operation.free_while_writing);
        // The rule sees plenty of room; the disk has none.
        set_free_disk_space_for_tests(unlimited_free_space);
        const Before before = take_before();
        operation.run();
        EXPECT_EQ(editor.message_code, operation.failed_write_message);
        expect_as_before(before);
    }
}

TEST_F(FullDiskTest, WithRoomEnoughEveryWriterRunsToItsEnd) {
    // The same cases on a disk with room: none of them fails on its own.
    for (const WritingOperation& operation : writing_operations()) {
        SCOPED_TRACE(operation.name);
        clear_small_disk();
        operation.prepare(dir);
        const DirectoryContents before = files_on_disk();
        operation.run();
        EXPECT_NE(editor.message_code, message_disk_full);
        EXPECT_NE(editor.message_code, message_save_failed);
        EXPECT_NE(files_on_disk(), before) << "it wrote";
        expect_consistent_work_area();
        EXPECT_FALSE(file_exists(pass_file));
        EXPECT_FALSE(file_exists(rebuild_file));
        EXPECT_FALSE(file_exists(new_header_file));
    }
}

TEST_F(FullDiskTest, APlayFileTheDiskHasNoRoomForIsNotKept) {
    for (const int buffer_number : {0, 1}) {
        SCOPED_TRACE(buffer_number);
        clear_small_disk();
        work_area_with_buffer();
        leave_free(page_bytes);
        set_free_disk_space_for_tests(unlimited_free_space);
        const Before before = take_before();
        EXPECT_FALSE(build_play_file(0, editor.sample_count, buffer_number));
        EXPECT_EQ(editor.message_code, message_disk_full);
        expect_as_before(before);
    }
}

// Through the buttons: the progress text of a play file that could not be
// built goes again, and the pointer comes back.
TEST_F(FullDiskTest, APlayThatFindsNoRoomClearsItsProgressText) {
    for (const ScreenRect& button : {control_box(Control::play), control_box(Control::play_buffer)}) {
        clear_small_disk();
        work_area_with_buffer();
        leave_free(page_bytes);
        set_free_disk_space_for_tests(unlimited_free_space);
        press(button);
        EXPECT_FALSE(file_exists(play_file_name));
        for (int x = 0; x < screen_width; x += 7) {
            EXPECT_EQ(read_pixel(x, 276), 0) << "progress strip at x = " << x;
        }
        EXPECT_TRUE(pointer_visible());
    }
}

// The card records until the disk is full; its recording can then not be
// copied into the buffer.
TEST_F(FullDiskTest, ARecordingThatFillsTheDiskLeavesNoBuffer) {
    graphics_mode();
    ASSERT_EQ(driver_init(0x220, 5, 16), 0);
    driver_speaker(1);
    // What the card hears lies off the small disk.
    write_file_bytes(in_path, std::vector<uint8_t>(300000, 90));
    make_work_area(ramp(1000));
    editor.record_buffer = 4;
    // Far less room than the passes record, even on a slow machine: the
    // right button comes only after a minute of them.
    leave_free(96 * 1024);
    set_free_disk_space_for_tests(unlimited_free_space);
    const Before before = take_before();
    std::vector<PointerPoll> polls(6000, PointerPoll{0, 320, 240});
    polls.push_back(PointerPoll{right_button, 320, 240});
    polls.resize(polls.size() + 50, PointerPoll{0, 320, 240});
    use_scripted_pointer(polls);
    testing::internal::CaptureStderr();
    record_into_buffer();
    const std::string console = testing::internal::GetCapturedStderr();
    EXPECT_NE(console.find("FEHLER BEI DER AUFNAHME !"), std::string::npos) << "the card's write failed";
    EXPECT_GT(scripted_polls_left(), 50) << "the recording ended before the right button";
    EXPECT_EQ(editor.message_code, message_disk_full);
    expect_as_before(before);
    EXPECT_FALSE(file_exists(buffer_file_name(4)));
    EXPECT_FALSE(file_exists(recording_file));
}

}  // namespace
