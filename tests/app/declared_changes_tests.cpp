// Every edit button's command declares its change before it writes: each
// scratch file it opens to write is opened while that change is under way,
// and what changed lies within what was declared. An in-place change leaves
// every byte outside its range as it was (the length field aside) and grows
// the work area by exactly its growth, in silence outside its range; a
// buffer change leaves the work area as it was; and no change touches a
// buffer it does not name.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/control_table.h"
#include "core/editor_state.h"
#include "edit/edit_frame.h"
#include "edit/edit_frame_testing.h"
#include "platform/disk_testing.h"
#include "sound/scratch_store.h"
#include "sound/voice_format.h"
#include "support/edit_checks.h"
#include "support/edit_reference.h"
#include "support/scratch_dir.h"
#include "support/work_area.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct WriteOpening {
    std::string name;
    std::string mode;
    std::optional<WorkAreaChange> change;  // under way when the file was opened
};

std::vector<WriteOpening> write_openings;

bool writes(const char* mode) {
    const std::string m = mode;
    return m.find_first_of("wa+") != std::string::npos;
}

std::FILE* open_stream(int descriptor, const char* mode, const std::string& name) {
    if (writes(mode)) {
        const WorkAreaChange* change = change_under_way();
        write_openings.push_back({name, mode, change == nullptr ? std::nullopt : std::optional(*change)});
    }
    return fdopen(descriptor, mode);
}
int stream_descriptor(std::FILE* file) { return fileno(file); }
ssize_t read_stream_at(int descriptor, uint8_t* into, std::size_t count, uint64_t offset) {
    return pread(descriptor, into, count, static_cast<off_t>(offset));
}
const StreamHooks watching_hooks{open_stream, stream_descriptor, read_stream_at};

constexpr int buffers[] = {1, 2};

struct Files {
    Bytes work_area;
    std::vector<Bytes> buffers;
};

Files files_now() {
    Files files{read_file_bytes(work_area_file), {}};
    for (int number : buffers) files.buffers.push_back(read_file_bytes(buffer_file_name(number)));
    return files;
}

// What of the work area an in-place change may not have changed.
std::string outside_in_place(const WorkAreaChange& change, const Bytes& before, const Bytes& after) {
    std::ostringstream problems;
    const uint64_t old_count = before.size() - work_area_overhead;
    if (after.size() != before.size() + change.growth) {
        problems << "grew from " << before.size() << " to " << after.size() << " bytes, declared " << change.growth;
        return problems.str();
    }
    const uint64_t range_start = work_area_data_offset + uint64_t{change.start};
    const uint64_t range_end = range_start + change.count;
    for (uint64_t i = 0; i + 1 < after.size(); ++i) {
        const bool length_field = i >= work_area_length_offset && i < work_area_data_offset - 2;
        if (length_field || (i >= range_start && i < range_end)) continue;
        const bool grown = i >= work_area_data_offset + old_count;
        const uint8_t expected = grown ? silence_value : before[i];
        if (after[i] != expected) {
            problems << "byte " << i << " outside [" << range_start << ", " << range_end << ") changed";
            break;
        }
    }
    if (after.back() != 0) problems << " no terminator";
    return problems.str();
}

// "" when every write came under a declared change and stayed within it.
std::string undeclared_changes(const Files& before, const Files& after) {
    std::ostringstream problems;
    std::set<ChangeKind> kinds;
    std::optional<WorkAreaChange> declared;
    for (const WriteOpening& opening : write_openings) {
        if (!opening.change) {
            problems << opening.name << " opened \"" << opening.mode << "\" with no change under way; ";
            continue;
        }
        kinds.insert(opening.change->kind);
        declared = opening.change;
    }
    if (kinds.size() > 1) problems << "more than one change under way; ";
    const ChangeKind kind = declared ? declared->kind : ChangeKind::none;
    if (kind == ChangeKind::in_place) {
        problems << outside_in_place(*declared, before.work_area, after.work_area);
    } else if (kind != ChangeKind::new_work_area && after.work_area != before.work_area) {
        problems << "the work area changed; ";
    }
    for (std::size_t i = 0; i < std::size(buffers); ++i) {
        const bool named = kind == ChangeKind::buffer && declared->buffer == buffers[i];
        if (!named && after.buffers[i] != before.buffers[i]) problems << "buffer " << buffers[i] << " changed; ";
    }
    return problems.str();
}

class DeclaredChanges : public ScratchDirTest {
protected:
    void SetUp() override {
        ScratchDirTest::SetUp();
        write_openings.clear();
    }
    void TearDown() override {
        set_stream_hooks_for_tests(nullptr);
        ScratchDirTest::TearDown();
    }

    // The work area, buffers 1 and 2, marks [100, 200) and every scope on
    // the marked part; then the case's own setting.
    static void prepare(const std::function<void()>& set_up) {
        reset_editor_state();
        make_work_area(reference_noise(1000, 1));
        make_buffer(1, reference_noise(300, 2));
        make_buffer(2, reference_noise(40, 3));
        mark_samples(100, 200);
        set_up();
    }

    // What goes wrong when the command runs under the watching hooks.
    std::string watched(const std::function<void()>& run) {
        const Files before = files_now();
        write_openings.clear();
        set_stream_hooks_for_tests(&watching_hooks);
        run();
        set_stream_hooks_for_tests(nullptr);
        return undeclared_changes(before, files_now());
    }
};

struct Case {
    const char* name;
    Control control;
    std::function<void()> set_up;
};

TEST_F(DeclaredChanges, EveryEditButtonWritesOnlyWhatItDeclared) {
    const auto none = [] {};
    const Case cases[] = {
        {"Soundless", Control::soundless, none},
        {"Delete", Control::delete_part, none},
        {"Speed Down", Control::speed_down, none},
        {"Speed Up", Control::speed_up, none},
        {"File Packen", Control::pack, none},
        {"Hall part", Control::hall, none},
        {"Hall part near the end", Control::hall, [] { mark_samples(900, 950); }},
        {"Echo whole", Control::echo, [] { editor.echo_whole = 1; }},
        {"Room on a short part at the end", Control::room, [] { mark_samples(960, 1000); }},
        {"Room whole", Control::room, [] { editor.room_whole = 1; }},
        {"Volume Up", Control::volume_up, none},
        {"Volume Up whole", Control::volume_up, [] { editor.volume_up_whole = 1; }},
        {"Volume Down", Control::volume_down, none},
        {"Fade In", Control::fade_in, none},
        {"Fade Out whole", Control::fade_out, [] { editor.fade_out_whole = 1; }},
        {"Backwards", Control::reverse, none},
        {"Backwards on a long part", Control::reverse,
         [] {
             make_work_area(reference_noise(100000, 4));
             mark_samples(1000, 91000);
         }},
        {"Backwards on a long part of less than half", Control::reverse,
         [] {
             make_work_area(reference_noise(200000, 5));
             mark_samples(1000, 91000);
         }},
        {"Low Filter", Control::filter, none},
        {"Read In", Control::read_in, [] { editor.read_buffer = 2; }},
        {"Insert", Control::insert, none},
        {"Paste", Control::paste, [] { mark_samples(900, 900); }},
        {"Merge", Control::merge, none},
        {"From M.1 Mix", Control::mix, none},
        {"From M.1 Mix past the end", Control::mix, [] { mark_samples(900, 910); }},
        {"Insert without its buffer", Control::insert, [] { editor.insert_buffer = 3; }},
    };
    std::set<Control> covered;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prepare(c.set_up);
        editor.message_code = message_none;
        EXPECT_EQ(watched([&] { run_command(c.control); }), "");
        covered.insert(c.control);
    }
    // Every button that edits the work area or a buffer, Record Voice aside.
    for (const Control control :
         {Control::soundless, Control::delete_part, Control::speed_down, Control::speed_up, Control::pack,
          Control::hall, Control::echo, Control::room, Control::volume_up, Control::volume_down, Control::fade_in,
          Control::fade_out, Control::reverse, Control::filter, Control::read_in, Control::insert, Control::paste,
          Control::merge, Control::mix}) {
        EXPECT_TRUE(covered.contains(control)) << static_cast<int>(control);
    }
}

// The watch sees what it is there for: a write with no change declared, a
// change written outside its declared range, and a buffer written under a
// change that names another.
TEST_F(DeclaredChanges, AWriteThatWasNotDeclaredIsSeen) {
    prepare([] {});
    EXPECT_NE(watched([] { pad_with_silence(4); }), "");

    prepare([] {});
    EXPECT_NE(watched([] {
                  std::vector<uint8_t> block(110);
                  in_place_pass(in_place_change(100, 100), block.data(), 100, [](uint8_t*, uint32_t) { return true; });
                  std::FILE* file = std::fopen(work_area_file, "rb+");
                  std::fseek(file, work_area_data_offset + 500, SEEK_SET);
                  std::fputc(1, file);
                  std::fclose(file);
              }),
              "");

    prepare([] {});
    EXPECT_NE(watched([] {
                  change_work_area(buffer_change(1), [] {
                      std::FILE* file = open_scratch_file(buffer_file_name(2), "rb+");
                      std::fputc(1, file);
                      std::fclose(file);
                      return outcome_of(Ended::done);
                  });
              }),
              "");

    prepare([] {});
    EXPECT_EQ(watched([] { run_command(Control::volume_up); }), "");
}

}  // namespace
