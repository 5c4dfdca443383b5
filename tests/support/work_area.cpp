/*
 * Builds voice files byte by byte, stores them as the editor's work area, and reads them back with
 * the layout checked. make_work_area writes the files and then brings the global editor state into
 * line with them; expect_consistent_work_area compares the two again after the code under test has
 * run. Buffers are bare sample bytes without header or terminator.
 */
#include "support/work_area.h"

#include <cstdio>
#include <gtest/gtest.h>

#include "core/editor_state.h"
#include "core/view.h"
#include "support/scratch_dir.h"

std::vector<uint8_t> standard_header_bytes() {
    const std::string signature = "Creative Voice File";
    std::vector<uint8_t> header(signature.begin(), signature.end());
    for (int b : {0x1A, 0x1A, 0x00, 0x0A, 0x01, 0x29, 0x11}) header.push_back(static_cast<uint8_t>(b));
    return header;
}

std::vector<uint8_t> voice_file_bytes(const std::vector<uint8_t>& samples, uint8_t time_constant) {
    std::vector<uint8_t> file = standard_header_bytes();
    // The length field also counts the two bytes between it and the samples: 3 samples give 5. It
    // is stored in three bytes, lowest first.
    const uint32_t length = static_cast<uint32_t>(samples.size()) + 2;
    for (uint8_t b : {uint8_t{1}, uint8_t(length), uint8_t(length >> 8), uint8_t(length >> 16), time_constant,
                      uint8_t{0}}) {
        file.push_back(b);
    }
    file.insert(file.end(), samples.begin(), samples.end());
    file.push_back(0);
    return file;
}

void make_work_area(const std::vector<uint8_t>& samples, uint8_t time_constant) {
    write_file_bytes("kopf.tmp", standard_header_bytes());
    write_file_bytes("daten.tmp", voice_file_bytes(samples, time_constant));
    editor.sample_count = static_cast<uint32_t>(samples.size());
    // Time constant 165 gives 1000000 / 91 = 10989, which rounds to 11000. The divisor is at least
    // 1, as a uint8_t cannot reach 256.
    const int32_t rate = 1000000 / (256 - time_constant);
    editor.sample_rate = (rate + 50) / 100 * 100;
    // Must follow the sample_count assignment, which it reads.
    set_whole_view();
}

void expect_consistent_work_area() {
    const std::vector<uint8_t> file = read_file_bytes("daten.tmp");
    // 26 header bytes, 4 for block type and length, 2 more before the samples, and 1 terminator
    // make 33.
    ASSERT_GE(file.size(), 33u) << "daten.tmp is shorter than an empty work area";
    const uint32_t length = uint32_t{file[27]} | uint32_t{file[28]} << 8 | uint32_t{file[29]} << 16;
    EXPECT_EQ(file[26], 1) << "block type";
    EXPECT_EQ(length, file.size() - 31) << "length field";
    EXPECT_EQ(file.back(), 0) << "terminator";
    EXPECT_EQ(editor.sample_count, file.size() - 33) << "sample_count";
}

std::vector<uint8_t> work_area_samples() {
    expect_consistent_work_area();
    const std::vector<uint8_t> file = read_file_bytes("daten.tmp");
    // ASSERT_GE leaves only the function it stands in, so a short file still gets here and would
    // give iterators out of range.
    if (file.size() < 33) return {};
    return std::vector<uint8_t>(file.begin() + 32, file.end() - 1);
}

void make_buffer(int number, const std::vector<uint8_t>& samples) {
    char name[16];
    std::snprintf(name, sizeof name, "%03d.tmp", number);
    write_file_bytes(name, samples);
}

std::vector<uint8_t> buffer_samples(int number) {
    char name[16];
    std::snprintf(name, sizeof name, "%03d.tmp", number);
    return read_file_bytes(name);
}

void set_whole_view() { set_view_and_marks(0, editor.sample_count); }

void set_marks(uint16_t mark1_column, uint16_t mark2_column) {
    editor.mark1_x = mark1_column;
    editor.mark2_x = mark2_column;
    const double first = mark1_column * static_cast<double>(editor.view_step) + editor.view_start;
    const double second = mark2_column * static_cast<double>(editor.view_step) + editor.view_start;
    // The second mark must not lie left of the first: a negative difference does not fit the
    // unsigned length.
    editor.marked_length = static_cast<uint32_t>(second - first);
}

std::vector<uint8_t> ramp(std::size_t count) {
    std::vector<uint8_t> samples(count);
    for (std::size_t i = 0; i < count; ++i) samples[i] = static_cast<uint8_t>(i);
    return samples;
}
