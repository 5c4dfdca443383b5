#include "app/command_table.h"

#include <cstddef>

#include "app/commands.h"
#include "app/loop_state.h"
#include "app/marks.h"
#include "app/readout_controls.h"
#include "core/editor_state.h"
#include "edit/buffer_ops.h"
#include "edit/delay_effects.h"
#include "edit/level_ops.h"
#include "edit/reverse_delete.h"
#include "edit/speed_ops.h"
#include "sound/saving.h"
#include "sound/scratch_store.h"
#include "ui/message_box.h"
#include "ui/record_box.h"
#include "ui/setup_dialog.h"
#include "ui/wave_view.h"

namespace {

constexpr uint16_t hall_delay = 1800;
constexpr uint16_t echo_delay = 3200;
constexpr uint16_t room_delay = 900;
constexpr int32_t lowest_packed_rate_hz = 6000;

bool marked() { return editor.view_length > 1; }
// Playing the whole work area needs no marked part.
bool playable() { return editor.play_whole == 1 || marked(); }
void play() {
    if (editor.play_whole == 1) {
        play_work_area();
    } else {
        play_marked_part();
    }
}
void delay_effect(uint8_t whole, uint16_t delay) {
    if (whole == 1) {
        delay_effect_whole(delay);
    } else {
        delay_effect_part(delay);
    }
}

bool mix_buffer_exists() {
    if (buffer_exists(editor.mix_buffer)) return true;
    editor.message_code = message_missing_buffer;
    return false;
}
bool packing_possible() {
    if (editor.sample_rate >= lowest_packed_rate_hz) return true;
    editor.message_code = message_packing_impossible;
    return false;
}

uint64_t reverse_bound() { return uint64_t{editor.sample_count} + 40; }
uint64_t hall_bound() { return 3000; }
uint64_t echo_bound() { return 4000; }
uint64_t room_bound() { return 2000; }
uint64_t mix_bound() {
    const int64_t length = scratch_file_length(buffer_file_name(editor.mix_buffer));
    return uint64_t{editor.sample_count} + static_cast<uint64_t>(length < 0 ? 0 : length) + 50;
}
uint64_t whole_size_bound() { return editor.sample_count; }
uint64_t twice_size_bound() { return 2 * uint64_t{editor.sample_count}; }

void request_exit() { loop_state.quit_requested = 1; }

}  // namespace

namespace {
constexpr CommandRow command_table_rows[] = {
    {Control::show_part, false, nullptr, nullptr, nullptr, 0, show_part},
    {Control::play_buffer, false, nullptr, nullptr, nullptr, 0, play_buffer_command},
    {Control::save_buffer, false, nullptr, nullptr, nullptr, 0, save_buffer_file},
    {Control::show_full, false, nullptr, nullptr, nullptr, 0, show_whole_sample},
    {Control::record, false, nullptr, nullptr, nullptr, 0, record_into_buffer},
    {Control::reverse, false, marked, nullptr, reverse_bound, progress_reverse, reverse_samples},
    {Control::delete_part, false, marked, nullptr, nullptr, 0, delete_part},
    {Control::volume_up, false, marked, nullptr, nullptr, 0, volume_up},
    {Control::volume_down, false, marked, nullptr, nullptr, 0, volume_down},
    {Control::filter, false, marked, nullptr, nullptr, 0, noise_filter},
    {Control::insert, false, nullptr, nullptr, nullptr, 0, insert_from_buffer},
    {Control::play, false, playable, nullptr, nullptr, 0, play},
    {Control::merge, false, nullptr, nullptr, nullptr, 0, append_from_buffer},
    // The rate stepper comes here.
    {Control::soundless, false, marked, nullptr, nullptr, 0, silence_part},
    {Control::paste, false, nullptr, nullptr, nullptr, 0, overwrite_from_buffer},
    {Control::read_in, false, marked, nullptr, nullptr, 0, store_part_in_buffer},
    {Control::hall, false, marked, nullptr, hall_bound, progress_hall,
     [] { delay_effect(editor.hall_whole, hall_delay); }},
    {Control::echo, false, marked, nullptr, echo_bound, progress_echo,
     [] { delay_effect(editor.echo_whole, echo_delay); }},
    {Control::room, false, marked, nullptr, room_bound, progress_room,
     [] { delay_effect(editor.room_whole, room_delay); }},
    {Control::fade_in, false, marked, nullptr, nullptr, progress_fade_in, fade_in},
    {Control::fade_out, false, marked, nullptr, nullptr, progress_fade_out, fade_out},
    {Control::mix, false, nullptr, mix_buffer_exists, mix_bound, progress_mix, mix_from_buffer},
    {Control::pack, false, marked, packing_possible, whole_size_bound, progress_pack, pack_work_area},
    {Control::speed_up, false, marked, nullptr, whole_size_bound, progress_speed_up,
     [] { speed_up_part(static_cast<int16_t>(editor.speed_up_interval)); }},
    {Control::speed_down, false, marked, nullptr, twice_size_bound, progress_speed_down,
     [] { speed_down_part(static_cast<int16_t>(editor.speed_down_interval)); }},
    {Control::save, false, marked, nullptr, nullptr, 0, save_work_area_file},
    {Control::exit, true, nullptr, nullptr, nullptr, 0, request_exit, true},
    {Control::setup, true, nullptr, nullptr, nullptr, 0, run_setup_dialog},
    {Control::load, false, nullptr, nullptr, nullptr, 0, load_command},
};

// Every button of the main screen runs its command from exactly one row.
constexpr bool one_row_per_control() {
    for (std::size_t control = 0; control < control_count; ++control) {
        int rows = 0;
        for (const CommandRow& row : command_table_rows) {
            if (static_cast<std::size_t>(row.control) == control) ++rows;
        }
        if (rows != 1) return false;
    }
    return true;
}
static_assert(one_row_per_control());

}  // namespace

const std::span<const CommandRow> command_table{command_table_rows};

namespace {

void command_region(const CommandRow& row, const PointerPoll& poll) {
    const ScreenRect face = control_face(row.control);
    if (poll.buttons != left_button || !inside(interior(face, row.right_edge), poll.x, poll.y)) return;
    if (row.guard != nullptr && !row.guard()) return;
    press(face);
    const bool may_run = (row.precheck == nullptr || row.precheck()) &&
                         (row.free_bound == nullptr || enough_free_space(row.free_bound()));
    if (may_run) {
        if (row.progress_code != message_none) {
            editor.message_code = row.progress_code;
            show_progress();
        }
        row.action();
        if (row.progress_code != message_none) clear_progress();
    }
    if (!row.stays_pressed) release(face);
}

}  // namespace

void command_regions(const PointerPoll& poll) {
    for (const CommandRow& row : command_table) {
        if (row.control == Control::soundless) rate_stepper_region(poll);
        command_region(row, poll);
    }
}
