#include "edit/buffer_ops.h"

#include <cstdio>
#include <string>

#include "core/editor_state.h"
#include "edit/edit_frame.h"
#include "edit/sample_rules.h"
#include "platform/heap.h"
#include "sound/scratch_store.h"

namespace {

constexpr uint32_t copy_block_bytes = stream_block + 10;
constexpr uint32_t mix_samples_per_block = 20000;
constexpr uint32_t mix_block_bytes = mix_samples_per_block + 10;

}  // namespace

Outcome store_part_in_buffer(SampleRange part, int16_t number) {
    HeapBlock block = take_block(copy_block_bytes);
    return change_work_area(buffer_change(number), [&] {
        std::FILE* source = nullptr;
        std::FILE* target = nullptr;
        // The new buffer takes the place of the old one only once it is complete.
        if (!open_scratch_files({{&source, work_area_file, "rb"}, {&target, pass_file, "wb"}})) {
            return outcome_of(Ended::failed);
        }
        give_final_length(target, part.length());
        std::fseek(source, static_cast<long>(work_area_data_offset + part.start), SEEK_SET);
        const bool read = copy_bytes(source, target, part.length(), block.get());
        std::fclose(source);
        return pass_outcome(install_buffer_file(target, pass_file, number, read));
    });
}

namespace {

// The new work area of Insert and Paste: the header and the samples before
// m1, the whole buffer, then the work area's samples from m1 on, or with
// over from the first one the buffer does not cover on (its terminator with
// them), or a terminator when none are left. It takes the place of the old
// one once it is complete.
Outcome rebuild_with_buffer(int16_t number, uint32_t m1, bool over) {
    HeapBlock block = take_block(copy_block_bytes);
    const uint64_t length = buffer_length(number);
    const uint64_t covered = over ? length : 0;
    return change_work_area(new_work_area_change(), [&] {
        std::FILE* work = nullptr;
        std::FILE* buffer = nullptr;
        std::FILE* target = nullptr;
        if (!open_scratch_files({{&work, work_area_file, "rb"},
                                 {&buffer, buffer_file_name(number), "rb"},
                                 {&target, rebuild_file, "wb"}})) {
            return outcome_of(Ended::failed);
        }
        const int64_t after = int64_t{editor.sample_count} + work_area_overhead -
                              static_cast<int64_t>(work_area_data_offset + uint64_t{m1} + covered);
        give_final_length(target, work_area_data_offset + uint64_t{m1} + length +
                                      (after > 0 ? static_cast<uint64_t>(after) : 1));
        bool read = copy_bytes(work, target, uint64_t{work_area_data_offset} + m1, block.get());
        if (after > 0) std::fseek(work, static_cast<long>(covered), SEEK_CUR);
        read = read && copy_bytes(buffer, target, length, block.get());
        if (after > 0) {
            read = read && copy_bytes(work, target, static_cast<uint64_t>(after), block.get());
        } else {
            std::fputc(0, target);
        }
        std::fclose(work);
        std::fclose(buffer);
        return pass_outcome(replace_work_area(target, rebuild_file, read));
    });
}

}  // namespace

Outcome insert_from_buffer(uint32_t m1, int16_t number) { return rebuild_with_buffer(number, m1, false); }

Outcome overwrite_from_buffer(uint32_t m1, int16_t number) { return rebuild_with_buffer(number, m1, true); }

Outcome append_from_buffer(int16_t number) {
    HeapBlock block = take_block(copy_block_bytes);
    const uint32_t count = editor.sample_count;
    const uint32_t length = static_cast<uint32_t>(buffer_length(number));
    return change_work_area(in_place_change(count, length, length), [&] {
        // Only the old terminator is overwritten: it is all that is kept.
        KeptWorkArea kept;
        if (!keep_for_undo(count, 1, block.get(), copy_block_bytes, kept)) return outcome_of(Ended::failed);
        std::FILE* buffer = nullptr;
        std::FILE* work = nullptr;
        if (!open_scratch_files({{&buffer, buffer_file_name(number), "rb"}, {&work, work_area_file, "rb+"}})) {
            return end_rewrite(kept, false, block.get(), copy_block_bytes);
        }
        std::fseek(work, static_cast<long>(work_area_data_offset + count), SEEK_SET);
        const bool read = copy_bytes(buffer, work, length, block.get());
        std::fputc(0, work);
        std::fclose(buffer);
        const bool appended = finish_grown_work_area(work, uint64_t{count} + work_area_overhead, read);
        if (appended) seal_work_area(work_area_file);
        return end_rewrite(kept, appended, block.get(), copy_block_bytes);
    });
}

Outcome mix_from_buffer(uint32_t m1, int16_t number, int quarters) {
    HeapBlock work_block = take_block(mix_block_bytes);
    HeapBlock mix_block = take_block(mix_block_bytes);
    const uint64_t length = buffer_length(number);
    const uint64_t mixed_end = uint64_t{m1} + length;
    std::FILE* buffer = open_scratch_file(buffer_file_name(number), "rb");
    if (buffer == nullptr) return outcome_of(Ended::refused);
    // A buffer reaching past the end first gets silence to land on, with two
    // silent samples after the mixed stretch.
    uint32_t padding = 0;
    if (mixed_end > editor.sample_count) {
        if (!growth_allowed(mixed_end + 2)) {
            std::fclose(buffer);
            return outcome_of(Ended::refused);
        }
        padding = static_cast<uint32_t>(mixed_end - editor.sample_count + 2);
    }
    uint8_t* mix_samples = mix_block.get();
    const Outcome mixed = in_place_pass(in_place_change(m1, static_cast<uint32_t>(length), padding), work_block.get(),
                                        mix_samples_per_block,
                                        [buffer, mix_samples, quarters](uint8_t* samples, uint32_t count) {
                                            if (!read_exactly(buffer, mix_samples, count)) return false;
                                            mix_pairs(samples, samples, mix_samples, count, quarters);
                                            return true;
                                        });
    std::fclose(buffer);
    return mixed;
}
