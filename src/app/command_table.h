#pragma once
// The command buttons of the main screen, one row each, in the order the
// main loop tests them.

#include <cstdint>
#include <span>

#include "app/hit_area.h"
#include "core/message_codes.h"
#include "platform/pointer.h"

struct CommandRow {
    Control control;           // its face is pressed and released; its inside is the hit area
    bool right_edge = false;   // the face's right edge counts as inside
    bool (*guard)() = nullptr;             // nothing at all happens unless it holds
    bool (*precheck)() = nullptr;          // after the press; sets message_code when it fails
    uint64_t (*free_bound)() = nullptr;    // free_disk_space must exceed it
    uint8_t progress_code = message_none;  // shown around the action
    void (*action)() = nullptr;
    bool stays_pressed = false;            // EXIT: not released
};

extern const std::span<const CommandRow> command_table;

// A pass's command buttons, after its squares: every row in order, with the
// rate stepper among them.
void command_regions(const PointerPoll& poll);
