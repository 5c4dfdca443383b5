#include "edit/speed_ops.h"

#include <cstdio>
#include <cstring>
#include <optional>
#include <type_traits>

#include "core/editor_state.h"
#include "core/view.h"
#include "edit/edit_frame.h"
#include "platform/heap.h"
#include "sound/loading.h"
#include "sound/scratch_store.h"
#include "sound/voice_format.h"

namespace {

constexpr uint32_t speed_up_samples = 20000;    // input samples per speed-up block
constexpr uint32_t speed_down_samples = 10000;  // input samples per speed-down block
constexpr uint32_t speed_copy_piece = 20000;    // unchanged stretches
constexpr uint32_t block_slack = 10;            // every block is taken 10 bytes larger
// The blocks of 10000 and 12499 samples would each cost the file system
// several small, unaligned transfers; a larger file buffer gathers them.
constexpr uint32_t speed_file_buffer = 65536;
// Packing drops every third sample.
constexpr int16_t packing_interval = 3;

// Samples a speed-up block writes. A full block writes what its groups keep;
// the last block of a part also loses its last kept sample (confirmed
// behaviour).
uint32_t speed_up_written(uint32_t count, uint32_t n, bool last_block) {
    const uint32_t kept = count - count / n;
    return last_block ? kept - 1 : kept;
}

// Samples a speed-down block writes: the block with the samples at n, 2n, ...
// doubled, cut to this count, which drops the block's last sample when n does
// not divide its length (confirmed behaviour).
uint32_t speed_down_written(uint32_t count, uint32_t n) { return count + count / n - 1; }

// Groups of n samples from the block's first sample on: the first n - 1 are
// written, the last is dropped. Interval is a constant for the intervals the
// setup offers, so that a group is copied in a few moves.
template <typename Interval>
void drop_groups(const uint8_t* in, uint8_t* out, uint32_t written, Interval n) {
    const uint32_t kept = n - 1;
    const uint32_t groups = written / kept;
    for (uint32_t g = 0; g < groups; ++g) {
        std::memcpy(out, in, n - 1);
        out += kept;
        in += n;
    }
    std::memcpy(out, in, written - groups * kept);
}

// Groups of n samples from the block's first sample on: the n samples, then
// the sample after them once more (it also starts the next group).
template <typename Interval>
void repeat_groups(const uint8_t* in, uint8_t* out, uint32_t written, Interval n) {
    const uint32_t group = n + 1;
    const uint32_t groups = written / group;
    for (uint32_t g = 0; g < groups; ++g) {
        std::memcpy(out, in, n + 1);
        out += group;
        in += n;
    }
    std::memcpy(out, in, written - groups * group);
}

template <uint32_t n>
using fixed_interval = std::integral_constant<uint32_t, n>;

void drop_samples(const uint8_t* in, uint8_t* out, uint32_t written, uint32_t n) {
    switch (n) {
    case 2: return drop_groups(in, out, written, fixed_interval<2>{});
    case 3: return drop_groups(in, out, written, fixed_interval<3>{});
    case 5: return drop_groups(in, out, written, fixed_interval<5>{});
    case 10: return drop_groups(in, out, written, fixed_interval<10>{});
    default: return drop_groups(in, out, written, n);
    }
}

void repeat_samples(const uint8_t* in, uint8_t* out, uint32_t written, uint32_t n) {
    switch (n) {
    case 1: return repeat_groups(in, out, written, fixed_interval<1>{});
    case 2: return repeat_groups(in, out, written, fixed_interval<2>{});
    case 4: return repeat_groups(in, out, written, fixed_interval<4>{});
    case 9: return repeat_groups(in, out, written, fixed_interval<9>{});
    default: return repeat_groups(in, out, written, n);
    }
}

// The frame both speed changes share: the header and the samples before the
// part are copied, the part is treated, the rest is copied up to the
// terminator, and the new file, of new_count samples, replaces the work
// area. False when the disk had no room for it or the work area could not
// be read; treat_part says whether it could read the part.
template <typename TreatPart>
bool rebuild_around_part(const SampleRange& part, int64_t new_count, uint8_t* copy_block, TreatPart treat_part,
                         std::optional<uint8_t> new_time_constant = std::nullopt) {
    HeapBlock source_buffer = take_block(speed_file_buffer);
    HeapBlock target_buffer = take_block(speed_file_buffer);
    std::FILE* source = nullptr;
    std::FILE* target = nullptr;
    if (!open_scratch_files({{&source, work_area_file, "rb"}, {&target, pass_file, "wb+"}})) return false;
    std::setvbuf(source, reinterpret_cast<char*>(source_buffer.get()), _IOFBF, speed_file_buffer);
    std::setvbuf(target, reinterpret_cast<char*>(target_buffer.get()), _IOFBF, speed_file_buffer);
    give_final_length(target, work_area_data_offset + static_cast<uint64_t>(new_count) + 1);
    bool read = copy_bytes(source, target, uint64_t{work_area_data_offset} + part.start, copy_block, speed_copy_piece);
    read = read && treat_part(source, target, part.length());
    read = read && copy_bytes(source, target, uint64_t{editor.sample_count} - part.end + 1, copy_block, speed_copy_piece);
    std::fseek(target, -1, SEEK_END);
    std::fputc(0, target);
    if (new_time_constant) {
        std::fseek(target, work_area_time_constant_offset, SEEK_SET);
        std::fputc(*new_time_constant, target);
    }
    std::fclose(source);
    // Before the file buffers go.
    return replace_work_area(target, pass_file, read);
}

// The sample count once a part of r samples is treated in blocks of block
// samples, as the passes below read it: full blocks while more than one
// block is left, then the last, each giving written(count, last_block).
template <typename Written>
int64_t treated_sample_count(uint32_t r, uint32_t block, Written written) {
    const uint32_t full_blocks = r > 0 ? (r - 1) / block : 0;
    const uint32_t last = r - full_blocks * block;
    int64_t count = int64_t{editor.sample_count} - r + int64_t{full_blocks} * written(block, false);
    if (last > 0) count += written(last, true);
    return count;
}

// The sample count after speed_down_part(n) on a part of r samples.
int64_t slowed_sample_count(uint32_t r, uint32_t n) {
    return treated_sample_count(r, speed_down_samples, [n](uint32_t count, bool) { return speed_down_written(count, n); });
}

// The sample count after the part of r samples is sped up at interval n.
int64_t sped_up_sample_count(uint32_t r, uint32_t n) {
    return treated_sample_count(r, speed_up_samples,
                                [n](uint32_t count, bool last_block) { return speed_up_written(count, n, last_block); });
}

// The rebuild of a new_work_area change that speeds the part up, with a new
// time constant in its header where one is given.
Outcome sped_up(const SampleRange& part, int16_t interval, std::optional<uint8_t> new_time_constant = std::nullopt) {
    const uint32_t n = static_cast<uint32_t>(interval);
    HeapBlock in = take_block(speed_up_samples + block_slack);
    HeapBlock out = take_block(speed_up_samples + block_slack - speed_up_samples / n);
    const int64_t new_count = sped_up_sample_count(part.length(), n);
    return pass_outcome(rebuild_around_part(part, new_count, in.get(), [&](std::FILE* source, std::FILE* target, uint32_t remaining) {
        while (remaining > speed_up_samples) {
            if (!read_exactly(source, in.get(), speed_up_samples)) return false;
            const uint32_t written = speed_up_written(speed_up_samples, n, false);
            drop_samples(in.get(), out.get(), written, n);
            std::fwrite(out.get(), 1, written, target);
            remaining -= speed_up_samples;
        }
        if (remaining > 0) {
            if (!read_exactly(source, in.get(), remaining)) return false;
            const uint32_t written = speed_up_written(remaining, n, true);
            drop_samples(in.get(), out.get(), written, n);
            std::fwrite(out.get(), 1, written, target);
        }
        return true;
    }, new_time_constant));
}

}  // namespace

Outcome speed_up_part(SampleRange part, int16_t interval) {
    return change_work_area(new_work_area_change(), [&] { return sped_up(part, interval); });
}

Outcome speed_down_part(SampleRange part, int16_t interval) {
    const uint32_t n = static_cast<uint32_t>(interval);
    const int64_t new_count = slowed_sample_count(part.length(), n);
    if (!growth_allowed(static_cast<uint64_t>(new_count))) return outcome_of(Ended::refused);
    return change_work_area(new_work_area_change(), [&] {
        HeapBlock in = take_block(speed_down_samples + block_slack);
        HeapBlock out = take_block(2 * speed_down_samples + block_slack);
        return pass_outcome(rebuild_around_part(part, new_count, out.get(), [&](std::FILE* source, std::FILE* target, uint32_t remaining) {
            while (remaining > speed_down_samples) {
                if (!read_exactly(source, in.get(), speed_down_samples)) return false;
                const uint32_t written = speed_down_written(speed_down_samples, n);
                repeat_samples(in.get(), out.get(), written, n);
                std::fwrite(out.get(), 1, written, target);
                remaining -= speed_down_samples;
            }
            if (remaining > 0) {
                if (!read_exactly(source, in.get(), remaining)) return false;
                const uint32_t written = speed_down_written(remaining, n);
                repeat_samples(in.get(), out.get(), written, n);
                std::fwrite(out.get(), 1, written, target);
            }
            return true;
        }));
    });
}

Outcome pack_work_area() {
    std::FILE* file = open_scratch_file(work_area_file, "rb");
    if (file == nullptr) return outcome_of(Ended::refused);
    std::fseek(file, work_area_time_constant_offset, SEEK_SET);
    const int time_constant = std::fgetc(file);
    std::fclose(file);
    if (time_constant == EOF) {
        work_files_unreadable();
        return outcome_of(Ended::refused);
    }
    // The rate as the time constant gives it, not rounded to 100 Hz. It is
    // held in 32 bits: time constants above 240 give rates beyond 16 bits.
    const uint32_t rate_hz = static_cast<uint32_t>(true_rate_from_time_constant(static_cast<uint8_t>(time_constant)));

    // The whole work area becomes the marked part; nothing is drawn yet.
    set_view_and_marks(0, editor.sample_count);

    // A rounded sample_rate of 6000 can stand for a rate just below it.
    if (rate_hz <= static_cast<uint32_t>(lowest_packed_rate_hz)) return outcome_of(Ended::nothing_to_do);

    const SampleRange whole = marked_part();
    return change_work_area(new_work_area_change(), [&] {
        // The new work area comes with its new time constant, and the rate
        // is the new one as it takes its place; a file the disk had no room
        // for keeps the old ones.
        const int32_t old_rate = editor.sample_rate;
        const int32_t old_file_rate = editor.file_time_constant_rate_hz;
        const uint32_t new_rate_hz = rate_hz - rate_hz / 3;
        editor.sample_rate = static_cast<int32_t>((new_rate_hz + 50) / 100 * 100);
        forget_file_time_constant();
        const Outcome packed =
            sped_up(whole, packing_interval, time_constant_from_rate(static_cast<int32_t>(new_rate_hz)));
        if (packed.ended != Ended::done) {
            editor.sample_rate = old_rate;
            editor.file_time_constant_rate_hz = old_file_rate;
        }
        return packed;
    });
}
