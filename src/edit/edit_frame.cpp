#include "edit/edit_frame.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "core/editor_state.h"
#include "edit/sample_rules.h"
#include "platform/disk.h"
#include "sound/scratch_store.h"

uint32_t mark_sample(int column) {
    // The column rule of the waveform view: the single-precision step widened
    // before the product, and the sum truncated toward zero.
    const double sample = static_cast<double>(column) * static_cast<double>(editor.view_step) +
                          static_cast<double>(editor.view_start);
    return static_cast<uint32_t>(sample);
}

SampleRange marked_part() { return {mark_sample(editor.mark1_x), mark_sample(editor.mark2_x)}; }

SampleRange scope_range(uint8_t whole_toggle) {
    if (whole_toggle == 1) return {0, editor.sample_count};
    return marked_part();
}

namespace {
// Read count samples at the file's position, change them, and write them back
// over themselves; the stream is left just after them, ready to read again.
void change_in_place(std::FILE* file, uint8_t* block, uint32_t count, const BlockChange& change) {
    const size_t got = std::fread(block, 1, count, file);
    std::fseek(file, -static_cast<long>(got), SEEK_CUR);
    change(block, static_cast<uint32_t>(got));
    std::fwrite(block, 1, got, file);
    std::fseek(file, 0, SEEK_CUR);
}
}  // namespace

void in_place_pass(uint32_t start, uint32_t length, uint8_t* block, uint32_t block_size,
                   const BlockChange& change) {
    std::FILE* file = open_scratch_file(work_area_file, "rb+");
    if (file == nullptr) return;
    // The block is the buffer: every read and write is one whole block.
    std::setvbuf(file, nullptr, _IONBF, 0);
    std::fseek(file, static_cast<long>(work_area_data_offset + uint64_t{start}), SEEK_SET);
    uint32_t remaining = length;
    while (remaining > block_size) {
        change_in_place(file, block, block_size, change);
        remaining -= block_size;
    }
    if (remaining > 0) change_in_place(file, block, remaining, change);
    finish_written_file(file);
}

bool pad_with_silence(uint32_t k) {
    std::FILE* file = open_scratch_file(work_area_file, "rb+");
    if (file == nullptr) return false;
    const int64_t old_size = open_file_length(file);
    // The silence starts over the old terminator.
    std::fseek(file, -1, SEEK_END);
    std::array<uint8_t, 4096> silence{};
    silence.fill(silence_value);
    uint32_t remaining = k;
    while (remaining > 0) {
        const uint32_t piece = std::min<uint32_t>(remaining, static_cast<uint32_t>(silence.size()));
        std::fwrite(silence.data(), 1, piece, file);
        remaining -= piece;
    }
    std::fputc(0, file);
    if (!finish_grown_work_area(file, static_cast<uint64_t>(std::max<int64_t>(old_size, 0)))) return false;
    seal_work_area(work_area_file);
    return true;
}

bool replace_work_area(std::FILE* new_file, const char* name) {
    if (!finish_written_file(new_file) || !rename_scratch_file(name, work_area_file)) {
        delete_scratch_file(name);
        return false;
    }
    // One rename over the old file: there is never a moment without a work area.
    seal_work_area(work_area_file);
    return true;
}
