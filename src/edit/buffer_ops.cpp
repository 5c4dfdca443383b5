#include "edit/buffer_ops.h"

#include <cstdio>
#include <string>

#include "core/editor_state.h"
#include "core/screen_hooks.h"
#include "edit/edit_frame.h"
#include "edit/sample_rules.h"
#include "platform/heap.h"
#include "sound/scratch_store.h"

namespace {

constexpr uint32_t copy_block_bytes = stream_block + 10;
constexpr uint32_t mix_samples_per_block = 20000;
constexpr uint32_t mix_block_bytes = mix_samples_per_block + 10;
constexpr uint64_t buffer_space_margin = 50;

// The tests that come before a buffer is read into the work area: it exists
// and there is room for it beside the work area. Each failure leaves its
// message code.
bool buffer_ready(int number, uint64_t& length) {
    editor.message_code = message_none;
    if (!buffer_exists(number)) {
        editor.message_code = message_missing_buffer;
        return false;
    }
    length = buffer_length(number);
    return enough_free_space(length + editor.sample_count + buffer_space_margin);
}

}  // namespace

// Read In, Insert, Paste and Merge show their progress text themselves, not
// from the control table: it comes only after the buffer's own tests (it exists, its
// length leaves room and keeps the work area within the largest) and after
// the block is taken, so that a refusal leaves the strip untouched.
void store_part_in_buffer() {
    const SampleRange part = marked_part();
    if (!enough_free_space(uint64_t{part.length()} + buffer_space_margin)) return;
    HeapBlock block = take_block(copy_block_bytes);
    begin_progress(progress_read_in);
    std::FILE* source = nullptr;
    std::FILE* target = nullptr;
    // The new buffer takes the place of the old one only once it is complete.
    if (!open_scratch_files({{&source, work_area_file, "rb"}, {&target, pass_file, "wb"}})) {
        end_progress();
        return;
    }
    std::fseek(source, static_cast<long>(work_area_data_offset + part.start), SEEK_SET);
    const bool read = copy_bytes(source, target, part.length(), block.get());
    std::fclose(source);
    install_buffer_file(target, pass_file, editor.read_buffer, read);
    block.reset();
    end_progress();
}

namespace {

// The new work area of Insert and Paste: the header and the samples before
// m1, the whole buffer, then the work area's samples from m1 + covered on
// (its terminator with them), or a terminator when none are left. It takes
// the place of the old one once it is complete.
void rebuild_with_buffer(int number, uint32_t m1, uint64_t length, uint64_t covered, uint8_t* block) {
    std::FILE* work = nullptr;
    std::FILE* buffer = nullptr;
    std::FILE* target = nullptr;
    if (!open_scratch_files({{&work, work_area_file, "rb"},
                             {&buffer, buffer_file_name(number), "rb"},
                             {&target, rebuild_file, "wb"}})) {
        return;
    }
    const int64_t after = int64_t{editor.sample_count} + work_area_overhead -
                          static_cast<int64_t>(work_area_data_offset + uint64_t{m1} + covered);
    bool read = copy_bytes(work, target, uint64_t{work_area_data_offset} + m1, block);
    if (after > 0) std::fseek(work, static_cast<long>(covered), SEEK_CUR);
    read = read && copy_bytes(buffer, target, length, block);
    if (after > 0) {
        read = read && copy_bytes(work, target, static_cast<uint64_t>(after), block);
    } else {
        std::fputc(0, target);
    }
    std::fclose(work);
    std::fclose(buffer);
    replace_work_area(target, rebuild_file, read);
}

}  // namespace

void insert_from_buffer() {
    HeapBlock block = take_block(copy_block_bytes);
    uint64_t length = 0;
    if (!buffer_ready(editor.insert_buffer, length)) return;
    if (!growth_allowed(length + editor.sample_count)) return;
    begin_progress(progress_insert);
    rebuild_with_buffer(editor.insert_buffer, marked_part().start, length, 0, block.get());
    end_progress();
}

void overwrite_from_buffer() {
    HeapBlock block = take_block(copy_block_bytes);
    const uint32_t m1 = marked_part().start;
    uint64_t length = 0;
    if (!buffer_ready(editor.overwrite_buffer, length)) return;
    // The buffer covers [m1, m1 + length); the work area grows when that
    // reaches past its end.
    const uint64_t covered_end = uint64_t{m1} + length;
    if (!growth_allowed(covered_end > editor.sample_count ? covered_end : editor.sample_count)) return;
    begin_progress(progress_paste);
    rebuild_with_buffer(editor.overwrite_buffer, m1, length, length, block.get());
    end_progress();
}

void append_from_buffer() {
    HeapBlock block = take_block(copy_block_bytes);
    uint64_t length = 0;
    if (!buffer_ready(editor.append_buffer, length)) return;
    if (!growth_allowed(editor.sample_count + length)) return;
    begin_progress(progress_merge);
    std::FILE* buffer = nullptr;
    std::FILE* work = nullptr;
    if (!open_scratch_files({{&buffer, buffer_file_name(editor.append_buffer), "rb"}, {&work, work_area_file, "rb+"}})) {
        end_progress();
        return;
    }
    std::fseek(work, static_cast<long>(work_area_data_offset + editor.sample_count), SEEK_SET);
    const bool read = copy_bytes(buffer, work, length, block.get());
    std::fputc(0, work);
    std::fclose(buffer);
    if (finish_grown_work_area(work, uint64_t{editor.sample_count} + work_area_overhead, read)) {
        seal_work_area(work_area_file);
    }
    end_progress();
}

// Mix redraws the whole sample itself, not from the control table: once its
// pass has begun it redraws even when the pass could not open the work area,
// a refusal before that does not.
void mix_from_buffer() {
    HeapBlock work_block = take_block(mix_block_bytes);
    HeapBlock mix_block = take_block(mix_block_bytes);
    const uint32_t m1 = marked_part().start;
    const uint64_t length = buffer_length(editor.mix_buffer);
    const uint64_t mixed_end = uint64_t{m1} + length;
    std::FILE* buffer = open_scratch_file(buffer_file_name(editor.mix_buffer), "rb");
    if (buffer == nullptr) return;
    // A buffer reaching past the end first gets silence to land on, with two
    // silent samples after the mixed stretch.
    uint32_t padding = 0;
    if (mixed_end > editor.sample_count) {
        if (!growth_allowed(mixed_end + 2)) {
            std::fclose(buffer);
            return;
        }
        padding = static_cast<uint32_t>(mixed_end - editor.sample_count + 2);
    }

    const int k = editor.mix_intensity;
    uint8_t* mix_samples = mix_block.get();
    in_place_pass(m1, static_cast<uint32_t>(length), work_block.get(), mix_samples_per_block,
                  [buffer, mix_samples, k](uint8_t* samples, uint32_t count) {
                      if (!read_exactly(buffer, mix_samples, count)) return false;
                      mix_pairs(samples, samples, mix_samples, count, k);
                      return true;
                  }, padding);
    std::fclose(buffer);
    work_block.reset();
    mix_block.reset();
    redraw_whole_sample();
}
