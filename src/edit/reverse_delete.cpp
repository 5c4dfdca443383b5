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

// Read count samples from sample offset `from`, reverse them and append them.
// The read is positioned: a buffered stream would throw its read-ahead away
// at every step backwards. False when they could not all be read.
bool append_reversed(std::FILE* source, uint64_t from, uint32_t count, uint8_t* block, std::FILE* target) {
    if (read_open_file_at(source, work_area_data_offset + from, block, count) != count) return false;
    reverse_bytes(block, count);
    std::fwrite(block, 1, count, target);
    return true;
}

// A large range is reversed by a rebuild: the bytes before it are copied, its
// samples are read from its end backwards, block by block, so that none is
// read twice, and the rest is copied up to the terminator.
bool reverse_through_pass_file(const SampleRange& range, uint8_t* block) {
    std::FILE* source = nullptr;
    std::FILE* target = nullptr;
    if (!open_scratch_files({{&source, work_area_file, "rb"}, {&target, pass_file, "wb"}})) return false;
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
    HeapBlock block = take_block(block_bytes);
    Outcome outcome;
    if (range.length() < reverse_samples_per_block || editor.sample_count < reverse_samples_per_block) {
        outcome = in_place_pass(in_place_change(range.start, range.length()), block.get(), reverse_samples_per_block,
                                [](uint8_t* samples, uint32_t count) {
                                    reverse_bytes(samples, count);
                                    return true;
                                });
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
        bool read = copy_bytes(source, target, uint64_t{work_area_data_offset} + part.start, block.get());
        std::fseek(source, static_cast<long>(part.length()), SEEK_CUR);
        read = read && copy_bytes(source, target, uint64_t{editor.sample_count} - part.end, block.get());
        std::fputc(0, target);
        std::fclose(source);
        return pass_outcome(replace_work_area(target, pass_file, read));
    });
}
