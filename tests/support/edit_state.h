#pragma once
// What undo, redo and recovery bring back: the work area, every buffer, the
// rate and time constant.

#include <cstdint>
#include <map>
#include <vector>

struct EditState {
    std::vector<uint8_t> work_area;
    std::map<int, std::vector<uint8_t>> buffers;
    int32_t sample_rate = 0;
    uint8_t file_time_constant = 0;
    int32_t file_time_constant_rate_hz = 0;
    bool operator==(const EditState&) const = default;
};

// Of the current directory and the editor's state.
EditState edit_state();
