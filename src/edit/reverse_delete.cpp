#include "edit/reverse_delete.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/editor_state.h"
#include "edit/edit_frame.h"
#include "platform/disk.h"
#include "platform/heap.h"
#include "sound/scratch_store.h"

namespace {

constexpr uint32_t reverse_samples_per_block = 40000;
constexpr uint32_t block_bytes = stream_block + 10;
constexpr uint32_t mirrored_block_bytes = 2 * reverse_samples_per_block;

// Every byte to its mirrored position. Eight bytes from each end change
// places at a time, each group turned round by a byte swap; the middle that
// is left is done byte by byte.
void reverse_bytes(uint8_t* samples, uint32_t count) {
    uint8_t* low = samples;
    uint8_t* high = samples + count;
    while (high - low >= 16) {
        high -= 8;
        uint64_t front = 0;
        uint64_t back = 0;
        std::memcpy(&front, low, 8);
        std::memcpy(&back, high, 8);
        front = __builtin_bswap64(front);
        back = __builtin_bswap64(back);
        std::memcpy(low, &back, 8);
        std::memcpy(high, &front, 8);
        low += 8;
    }
    std::reverse(low, high);
}

// Read count samples from sample offset `from` into block and reverse them.
// The read is positioned: a buffered stream would throw its read-ahead away
// at every step backwards. False when they could not all be read.
bool read_reversed(std::FILE* source, uint64_t from, uint32_t count, uint8_t* block) {
    if (read_open_file_at(source, work_area_data_offset + from, block, count) != count) return false;
    reverse_bytes(block, count);
    return true;
}

bool append_reversed(std::FILE* source, uint64_t from, uint32_t count, uint8_t* block, std::FILE* target) {
    if (!read_reversed(source, from, count, block)) return false;
    std::fwrite(block, 1, count, target);
    return true;
}

// False, with message_disk_full, when not all of them went.
bool write_samples_at(std::FILE* file, uint64_t from, const uint8_t* block, uint32_t count) {
    if (write_open_file_at(file, work_area_data_offset + from, block, count)) return true;
    editor.message_code = message_disk_full;
    return false;
}

// A range of more than one block and at most half the work area is reversed
// where it lies, in one pass from both ends inward: a block from the front
// and its mirror from the back are each turned round and written where the
// other was. What the two leave between them when they meet, less than two
// blocks, is turned round as one. block holds two blocks. False, with the
// message of what failed, at the first read or write that did not go.
bool reverse_in_mirrored_blocks(std::FILE* file, const SampleRange& range, uint8_t* block) {
    uint8_t* front = block;
    uint8_t* back = block + reverse_samples_per_block;
    uint64_t low = range.start;
    uint64_t high = range.end;
    while (high - low >= 2 * uint64_t{reverse_samples_per_block}) {
        high -= reverse_samples_per_block;
        if (!read_reversed(file, low, reverse_samples_per_block, front) ||
            !read_reversed(file, high, reverse_samples_per_block, back)) {
            work_files_unreadable();
            return false;
        }
        if (!write_samples_at(file, low, back, reverse_samples_per_block) ||
            !write_samples_at(file, high, front, reverse_samples_per_block)) {
            return false;
        }
        low += reverse_samples_per_block;
    }
    const auto middle = static_cast<uint32_t>(high - low);
    if (!read_reversed(file, low, middle, block)) {
        work_files_unreadable();
        return false;
    }
    return write_samples_at(file, low, block, middle);
}

// The old bytes of the range are kept first, as for every rewrite in place,
// so that a failure puts them back and the undo history has its step.
Outcome reverse_in_place(const SampleRange& range, uint8_t* block) {
    return change_work_area(in_place_change(range.start, range.length()), [&] {
        KeptWorkArea kept;
        if (!keep_work_area(range.start, range.length(), block, mirrored_block_bytes, kept)) {
            return outcome_of(Ended::failed);
        }
        std::FILE* file = open_scratch_file(work_area_file, "rb+");
        if (file == nullptr) return end_rewrite(kept, false, block, mirrored_block_bytes);
        const bool done = reverse_in_mirrored_blocks(file, range, block);
        const bool written = finish_written_file(file);
        return end_rewrite(kept, done && written, block, mirrored_block_bytes);
    });
}

// A large range is reversed by a rebuild: the bytes before it are copied, its
// samples are read from its end backwards, block by block, so that none is
// read twice, and the rest is copied up to the terminator.
bool reverse_through_pass_file(const SampleRange& range, uint8_t* block) {
    std::FILE* source = nullptr;
    std::FILE* target = nullptr;
    if (!open_scratch_files({{&source, work_area_file, "rb"}, {&target, pass_file, "wb"}})) return false;
    give_final_length(target, work_area_data_offset + uint64_t{editor.sample_count} + 1);
    bool read = copy_bytes(source, target, uint64_t{work_area_data_offset} + range.start, block);
    uint32_t left = range.length();
    while (read && left > reverse_samples_per_block) {
        left -= reverse_samples_per_block;
        read = append_reversed(source, uint64_t{range.start} + left, reverse_samples_per_block, block, target);
    }
    read = read && append_reversed(source, range.start, left, block, target);
    if (read) {
        std::fseek(source, static_cast<long>(work_area_data_offset + uint64_t{range.end}), SEEK_SET);
        read = copy_bytes(source, target, uint64_t{editor.sample_count} - range.end + 1, block);
    }
    std::fclose(source);
    return replace_work_area(target, pass_file, read);
}

}  // namespace

Outcome reverse_samples(SampleRange range) {
    const bool one_block =
        range.length() < reverse_samples_per_block || editor.sample_count < reverse_samples_per_block;
    const bool mirrored = !one_block && !rebuild_costs_no_more(range.length(), editor.sample_count);
    HeapBlock block = take_block(mirrored ? mirrored_block_bytes : block_bytes);
    Outcome outcome;
    if (one_block) {
        outcome = in_place_pass(in_place_change(range.start, range.length()), block.get(), reverse_samples_per_block,
                                [](uint8_t* samples, uint32_t count) {
                                    reverse_bytes(samples, count);
                                    return true;
                                });
    } else if (mirrored) {
        outcome = reverse_in_place(range, block.get());
    } else {
        outcome = change_work_area(new_work_area_change(),
                                   [&] { return pass_outcome(reverse_through_pass_file(range, block.get())); });
    }
    block.reset();
    delete_scratch_file(pass_file);
    return outcome;
}

Outcome delete_part(SampleRange part) {
    HeapBlock block = take_block(block_bytes);
    return change_work_area(new_work_area_change(), [&] {
        std::FILE* source = nullptr;
        std::FILE* target = nullptr;
        if (!open_scratch_files({{&source, work_area_file, "rb"}, {&target, pass_file, "wb"}})) {
            return outcome_of(Ended::failed);
        }
        give_final_length(target, work_area_data_offset + uint64_t{editor.sample_count} - part.length() + 1);
        bool read = copy_bytes(source, target, uint64_t{work_area_data_offset} + part.start, block.get());
        std::fseek(source, static_cast<long>(part.length()), SEEK_CUR);
        read = read && copy_bytes(source, target, uint64_t{editor.sample_count} - part.end, block.get());
        std::fputc(0, target);
        std::fclose(source);
        return pass_outcome(replace_work_area(target, pass_file, read));
    });
}
