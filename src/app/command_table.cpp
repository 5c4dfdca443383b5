#include "app/command_table.h"

#include <iterator>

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

// Left of their format squares.
constexpr ScreenRect load_button_face{480, 420, 585, 450};
constexpr ScreenRect save_button_face{480, 450, 585, 480};

bool marked() { return editor.view_length > 1; }
bool play_whole() { return editor.play_whole == 1; }
bool play_part() { return editor.play_whole == 0 && marked(); }
bool hall_whole() { return editor.hall_whole == 1 && marked(); }
bool echo_whole() { return editor.echo_whole == 1 && marked(); }
bool room_whole() { return editor.room_whole == 1 && marked(); }
bool hall_part() { return editor.hall_whole == 0 && marked(); }
bool echo_part() { return editor.echo_whole == 0 && marked(); }
bool room_part() { return editor.room_whole == 0 && marked(); }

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
    {show_part_box, false, nullptr, nullptr, nullptr, 0, show_part},
    {play_buffer_box, false, nullptr, nullptr, nullptr, 0, play_buffer_command},
    {save_buffer_box, false, nullptr, nullptr, nullptr, 0, save_buffer_file},
    {show_full_box, false, nullptr, nullptr, nullptr, 0, show_whole_sample},
    {record_box, false, nullptr, nullptr, nullptr, 0, record_into_buffer},
    {reverse_box, false, marked, nullptr, reverse_bound, progress_reverse, reverse_samples},
    {delete_box, false, marked, nullptr, nullptr, 0, delete_part},
    {volume_up_box, false, marked, nullptr, nullptr, 0, volume_up},
    {volume_down_box, false, marked, nullptr, nullptr, 0, volume_down},
    {filter_box, false, marked, nullptr, nullptr, 0, noise_filter},
    {insert_box, false, nullptr, nullptr, nullptr, 0, insert_from_buffer},
    {play_box, false, play_whole, nullptr, nullptr, 0, play_work_area},
    {play_box, false, play_part, nullptr, nullptr, 0, play_marked_part},
    {merge_box, false, nullptr, nullptr, nullptr, 0, append_from_buffer},
    // The rate stepper comes here.
    {soundless_box, false, marked, nullptr, nullptr, 0, silence_part},
    {paste_box, false, nullptr, nullptr, nullptr, 0, overwrite_from_buffer},
    {read_in_box, false, marked, nullptr, nullptr, 0, store_part_in_buffer},
    {hall_box, false, hall_whole, nullptr, hall_bound, progress_hall, [] { delay_effect_whole(hall_delay); }},
    {echo_box, false, echo_whole, nullptr, echo_bound, progress_echo, [] { delay_effect_whole(echo_delay); }},
    {room_box, false, room_whole, nullptr, room_bound, progress_room, [] { delay_effect_whole(room_delay); }},
    {hall_box, false, hall_part, nullptr, hall_bound, progress_hall, [] { delay_effect_part(hall_delay); }},
    {echo_box, false, echo_part, nullptr, echo_bound, progress_echo, [] { delay_effect_part(echo_delay); }},
    {room_box, false, room_part, nullptr, room_bound, progress_room, [] { delay_effect_part(room_delay); }},
    {fade_in_box, false, marked, nullptr, nullptr, progress_fade_in, fade_in},
    {fade_out_box, false, marked, nullptr, nullptr, progress_fade_out, fade_out},
    {mix_box, false, nullptr, mix_buffer_exists, mix_bound, progress_mix, mix_from_buffer},
    {pack_box, false, marked, packing_possible, whole_size_bound, progress_pack, pack_work_area},
    {speed_up_box, false, marked, nullptr, whole_size_bound, progress_speed_up,
     [] { speed_up_part(static_cast<int16_t>(editor.speed_up_interval)); }},
    {speed_down_box, false, marked, nullptr, twice_size_bound, progress_speed_down,
     [] { speed_down_part(static_cast<int16_t>(editor.speed_down_interval)); }},
    {save_button_face, false, marked, nullptr, nullptr, 0, save_work_area_file},
    {exit_box, true, nullptr, nullptr, nullptr, 0, request_exit, true},
    {setup_box, true, nullptr, nullptr, nullptr, 0, run_setup_dialog},
    {load_button_face, false, nullptr, nullptr, nullptr, 0, load_command},
};
}  // namespace

const std::span<const CommandRow> command_table{command_table_rows};
const int command_row_count = static_cast<int>(std::size(command_table_rows));

namespace {

void command_region(const CommandRow& row, const PointerPoll& poll) {
    if (poll.buttons != left_button || !inside(interior(row.box, row.right_edge), poll.x, poll.y)) return;
    if (row.guard != nullptr && !row.guard()) return;
    press(row.box);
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
    if (!row.stays_pressed) release(row.box);
}

}  // namespace

void command_regions(const PointerPoll& poll) {
    for (int i = 0; i < command_row_count; ++i) {
        if (i == rows_before_rate_stepper) rate_stepper_region(poll);
        command_region(command_table[i], poll);
    }
}
