#include "app/control_table.h"

#include <array>
#include <cstddef>
#include <type_traits>

#include "app/buffer_selectors.h"
#include "app/commands.h"
#include "app/hit_area.h"
#include "app/loop_state.h"
#include "app/marks.h"
#include "app/readout_controls.h"
#include "app/toggles.h"
#include "app/unsaved_changes.h"
#include "core/editor_state.h"
#include "edit/buffer_ops.h"
#include "edit/delay_effects.h"
#include "edit/history.h"
#include "edit/edit_frame.h"
#include "edit/level_ops.h"
#include "edit/reverse_delete.h"
#include "edit/speed_ops.h"
#include "sound/saving.h"
#include "sound/scratch_store.h"
#include "ui/message_box.h"
#include "ui/readouts.h"
#include "ui/record_box.h"
#include "ui/setup_dialog.h"
#include "ui/wave_view.h"

namespace {

// The application's own commands report a refusal through message_code
// themselves.
template <void (*command)()>
Outcome reported_by_itself() {
    command();
    return {Ended::done, static_cast<MessageCode>(editor.message_code), ChangeKind::none};
}

bool marked() { return editor.marked_length > 1; }
// Playing the whole work area needs no marked part.
bool playable() { return editor.play_whole == 1 || marked(); }
void play() {
    if (editor.play_whole == 1) {
        play_work_area();
    } else {
        play_marked_part();
    }
}
Outcome delay_effect(uint8_t whole, uint16_t delay, uint8_t quarters) {
    if (whole == 1) return delay_effect_whole(delay, quarters);
    return delay_effect_part(marked_part(), delay, quarters);
}
uint32_t mark1_sample() { return marked_part().start; }

bool buffer_there(int16_t number) {
    if (buffer_exists(number)) return true;
    editor.message_code = message_missing_buffer;
    return false;
}
bool packing_possible() {
    if (editor.sample_rate >= lowest_packed_rate_hz) return true;
    editor.message_code = message_packing_impossible;
    return false;
}

uint64_t rebuild_bound() { return uint64_t{editor.sample_count} + rebuild_space_margin; }
uint64_t hall_bound() { return 3000; }
uint64_t echo_bound() { return 4000; }
uint64_t room_bound() { return 2000; }
uint64_t whole_size_bound() { return editor.sample_count; }
uint64_t twice_size_bound() { return 2 * uint64_t{editor.sample_count}; }
uint64_t read_in_bound() { return uint64_t{marked_part().length()} + buffer_space_margin; }
// A buffer read into the work area is written beside it.
uint64_t beside_work_area(int16_t number) {
    return buffer_length(number) + editor.sample_count + buffer_space_margin;
}
uint64_t with_buffer(int16_t number) { return editor.sample_count + buffer_length(number); }
// The buffer covers [m1, m1 + length); the work area grows when that reaches
// past its end.
uint64_t pasted_count() {
    const uint64_t covered_end = uint64_t{mark1_sample()} + buffer_length(editor.overwrite_buffer);
    return covered_end > editor.sample_count ? covered_end : editor.sample_count;
}

void request_exit() { loop_state.quit_requested = 1; }

// A control's face, which the screen draws, and its command, which the
// main loop runs.
struct ControlRecord {
    ControlFace face;
    ControlCommand command;
};

// An effect button: its second line names its scope, which the up/down
// squares beside it choose, labelled inside the button.
constexpr ControlRecord effect_button(ScreenRect box, TwoLanguageText line1, uint8_t EditorState::*scope,
                                      int up_square, ControlCommand command) {
    return {{box, effect_caption, line1, part_caption_text,
             {scope, up_square, {box.x1 + 10, box.y1 + 16, box.x2 - 10, box.y1 + 28}, {box.x1 + 30, box.y1 + 19},
              {box.x1 + 6, box.y1 + 19}, true},
             {}},
            command};
}

// A buffer button: its second line ends in the buffer's number, which the
// +/- squares beside it step. The numbers start at 1, so the caption
// carries "001".
constexpr ControlRecord buffer_button(ScreenRect box, TwoLanguageText line1, int16_t EditorState::*number,
                                      int plus_square, ControlCommand command) {
    return {{box, buffer_caption, line1, {" Buffer 001", " Puffer 001"}, {},
             {number, plus_square, {box.x1 + 66, box.y1 + 16, box.x1 + 95, box.y1 + 28}, {box.x1 + 70, box.y1 + 19}}},
            command};
}

// A record under the name of its control, so that the build sees the order.
struct NamedControl {
    Control control;
    ControlRecord record;
};

// In the order of Control. Setup and Exit take their captions from the fixed
// texts of the screen.
constexpr NamedControl named_controls[] = {
    {Control::show_full, {{{0, 300, 120, 330}, plain_caption, {"   Show", "  Anzeige"}, {"   Full", "   Alles"}, {}, {}},
     {.action = reported_by_itself<show_whole_sample>}}},
    {Control::show_part, {{{0, 330, 120, 360}, plain_caption, {"   Show", "  Anzeige"}, part_caption_text, {}, {}},
     {.action = reported_by_itself<show_part>}}},
    {Control::soundless, {{{120, 300, 240, 330}, plain_caption,
     part_caption_text, {" Soundless", "  Glätten"}, {}, {}},
     {.guard = marked, .progress_code = progress_silence, .action = [] { return silence_part(marked_part()); },
      .redraw = Redraw::always}}},
    {Control::delete_part, {{{120, 330, 240, 360}, plain_caption,
     part_caption_text, {"  Delete", " Entfernen"}, {}, {}},
     {.guard = marked, .free_bound = rebuild_bound, .progress_code = progress_delete,
      .action = [] { return delete_part(marked_part()); }, .redraw = Redraw::unless_message}}},
    {Control::speed_down, {{{240, 300, 360, 330}, plain_caption,
     part_caption_text, {" Speed Down", " Langsamer"}, {}, {}},
     {.guard = marked, .free_bound = twice_size_bound, .progress_code = progress_speed_down,
      .action = [] { return speed_down_part(marked_part(), static_cast<int16_t>(editor.speed_down_interval)); },
      .redraw = Redraw::unless_message}}},
    {Control::speed_up, {{{240, 330, 360, 360}, plain_caption,
     part_caption_text, {" Speed Up", " Schneller"}, {}, {}},
     {.guard = marked, .free_bound = whole_size_bound, .progress_code = progress_speed_up,
      .action = [] { return speed_up_part(marked_part(), static_cast<int16_t>(editor.speed_up_interval)); },
      .redraw = Redraw::unless_message}}},
    {Control::pack, {{{480, 360, 600, 390}, plain_caption, {" File Packen", " File Packen"}, {"", ""}, {}, {}},
     {.guard = marked, .precheck = packing_possible, .free_bound = whole_size_bound,
      .progress_code = progress_pack, .action = pack_work_area, .redraw = Redraw::with_rates_when_done}}},
    {Control::hall, effect_button({0, 360, 105, 390}, {"   Hall", "   Hall"}, &EditorState::hall_whole, 31,
     {.guard = marked, .free_bound = hall_bound, .progress_code = progress_hall,
      .action = [] { return delay_effect(editor.hall_whole, hall_delay, editor.hall_intensity); },
      .redraw = Redraw::done_or_failed_in_place})},
    {Control::echo, effect_button({0, 390, 105, 420}, {"   Echo", "   Echo"}, &EditorState::echo_whole, 33,
     {.guard = marked, .free_bound = echo_bound, .progress_code = progress_echo,
      .action = [] { return delay_effect(editor.echo_whole, echo_delay, editor.echo_intensity); },
      .redraw = Redraw::done_or_failed_in_place})},
    {Control::room, effect_button({0, 420, 105, 450}, {" Roomsound", " Raumklang"}, &EditorState::room_whole, 35,
     {.guard = marked, .free_bound = room_bound, .progress_code = progress_room,
      .action = [] { return delay_effect(editor.room_whole, room_delay, editor.room_intensity); },
      .redraw = Redraw::done_or_failed_in_place})},
    {Control::play, effect_button({0, 450, 105, 480}, {"   Play", "   Hören"}, &EditorState::play_whole, 37,
     {.guard = playable, .action = reported_by_itself<play>})},
    {Control::volume_up, effect_button({120, 360, 225, 390}, {" Volume Up", "   Lauter"}, &EditorState::volume_up_whole, 39,
     {.guard = marked, .progress_code = progress_volume_up,
      .action = [] { return volume_up(scope_range(editor.volume_up_whole), editor.volume_up_setting); },
      .redraw = Redraw::always})},
    {Control::volume_down, effect_button({120, 390, 225, 420}, {"Volume Down", "   Leiser"}, &EditorState::volume_down_whole, 41,
     {.guard = marked, .progress_code = progress_volume_down,
      .action = [] { return volume_down(scope_range(editor.volume_down_whole), editor.volume_down_setting); },
      .redraw = Redraw::always})},
    {Control::fade_in, effect_button({120, 420, 225, 450}, {"  Fade In", " Einblenden"}, &EditorState::fade_in_whole, 43,
     {.guard = marked, .progress_code = progress_fade_in,
      .action = [] { return fade_in(scope_range(editor.fade_in_whole, fade_in_whole_range())); },
      .redraw = Redraw::always})},
    {Control::fade_out, effect_button({120, 450, 225, 480}, {"  Fade Out", " Ausblenden"}, &EditorState::fade_out_whole, 45,
     {.guard = marked, .progress_code = progress_fade_out,
      .action = [] { return fade_out(scope_range(editor.fade_out_whole, fade_out_whole_range())); },
      .redraw = Redraw::always})},
    {Control::reverse, effect_button({240, 360, 345, 390}, {" Backwards", " Rückwärts"}, &EditorState::reverse_whole, 47,
     {.guard = marked, .free_bound = rebuild_bound, .progress_code = progress_reverse,
      .action = [] { return reverse_samples(scope_range(editor.reverse_whole)); },
      .redraw = Redraw::done_or_failed_in_place})},
    {Control::filter, effect_button({240, 390, 345, 420}, {" Low Filter", "Rauschfilter"}, &EditorState::filter_whole, 49,
     {.guard = marked, .progress_code = progress_noise_filter,
      .action = [] { return noise_filter(scope_range(editor.filter_whole), editor.low_pass_setting); },
      .redraw = Redraw::always})},
    {Control::read_in, buffer_button({240, 420, 345, 450}, {"  Read In", "  Einlesen"}, &EditorState::read_buffer, 51,
     {.guard = marked, .free_bound = read_in_bound, .progress_code = progress_read_in,
      .action = [] { return store_part_in_buffer(marked_part(), editor.read_buffer); }})},
    {Control::play_buffer, buffer_button({240, 450, 345, 480}, {"   Play", "   Hören"}, &EditorState::play_buffer, 53,
     {.action = reported_by_itself<play_buffer_command>})},
    {Control::record, buffer_button({360, 330, 465, 360}, {"Record Voice", "Record Voice"}, &EditorState::record_buffer, 55,
     {.action = reported_by_itself<record_into_buffer>})},
    {Control::save_buffer, buffer_button({360, 360, 465, 390}, {"   Save", " Speichern"}, &EditorState::save_buffer, 57,
     {.action = reported_by_itself<save_buffer_file>})},
    {Control::insert, buffer_button({360, 390, 465, 420}, {"   Insert", "  Einfügen"}, &EditorState::insert_buffer, 59,
     {.precheck = [] { return buffer_there(editor.insert_buffer); },
      .free_bound = [] { return beside_work_area(editor.insert_buffer); },
      .growth_bound = [] { return with_buffer(editor.insert_buffer); }, .progress_code = progress_insert,
      .action = [] { return insert_from_buffer(mark1_sample(), editor.insert_buffer); },
      .redraw = Redraw::unless_message})},
    {Control::paste, buffer_button({360, 420, 465, 450}, {"   Paste", "Übersch. mit"}, &EditorState::overwrite_buffer, 61,
     {.precheck = [] { return buffer_there(editor.overwrite_buffer); },
      .free_bound = [] { return beside_work_area(editor.overwrite_buffer); }, .growth_bound = pasted_count,
      .progress_code = progress_paste,
      .action = [] { return overwrite_from_buffer(mark1_sample(), editor.overwrite_buffer); },
      .redraw = Redraw::unless_message})},
    {Control::merge, buffer_button({360, 450, 465, 480}, {"   Merge", "  Anfügen"}, &EditorState::append_buffer, 63,
     {.precheck = [] { return buffer_there(editor.append_buffer); },
      .free_bound = [] { return beside_work_area(editor.append_buffer); },
      .growth_bound = [] { return with_buffer(editor.append_buffer); }, .progress_code = progress_merge,
      .action = [] { return append_from_buffer(editor.append_buffer); }, .redraw = Redraw::unless_message})},
    {Control::mix, buffer_button({360, 300, 465, 330}, {"From M.1 Mix", "Ab Mark1 Mix"}, &EditorState::mix_buffer, 65,
     {.precheck = [] { return buffer_there(editor.mix_buffer); },
      .free_bound = [] { return beside_work_area(editor.mix_buffer); }, .progress_code = progress_mix,
      .action = [] { return mix_from_buffer(mark1_sample(), editor.mix_buffer, editor.mix_intensity); },
      .redraw = Redraw::done_or_failed_in_place})},
    {Control::load, {{{480, 420, 600, 450}, file_caption, {" File Load", " File Laden"}, {"   PC.VOC", "   PC.VOC"},
     {&EditorState::load_format, 69, {483, 436, 582, 448}, {486, 439}, {510, 439}, false}, {}},
     {.precheck = changes_may_go, .action = reported_by_itself<load_command>}}},
    {Control::save, {{{480, 450, 600, 480}, file_caption, {" File Save", " Speichern"}, {"   PC.VOC", "   PC.VOC"},
     {&EditorState::save_format, 71, {483, 466, 582, 478}, {486, 469}, {510, 469}, false, 2}, {}},
     {.guard = marked, .action = reported_by_itself<save_file_command>}}},
    {Control::setup, {{{600, 360, 639, 420}, plain_caption, {}, {}, {}, {}},
     {.right_edge = true, .action = reported_by_itself<run_setup_dialog>}}},
    {Control::exit, {{{600, 420, 639, 480}, plain_caption, {}, {}, {}, {}},
     {.right_edge = true, .action = reported_by_itself<request_exit>, .stays_pressed = true}}},
};

constexpr bool controls_in_enumeration_order() {
    if (std::size(named_controls) != control_count) return false;
    for (std::size_t i = 0; i < control_count; ++i) {
        if (static_cast<std::size_t>(named_controls[i].control) != i) return false;
    }
    return true;
}
static_assert(controls_in_enumeration_order(), "one record per control, in the order of Control");

constexpr bool controls_on_screen() {
    for (const NamedControl& named : named_controls) {
        if (!on_screen(named.record.face.box)) return false;
    }
    return true;
}
static_assert(controls_on_screen(), "every button lies on the 640x480 screen");

constexpr std::array<ControlRecord, control_count> controls = [] {
    std::array<ControlRecord, control_count> records{};
    for (std::size_t i = 0; i < control_count; ++i) records[i] = named_controls[i].record;
    return records;
}();

// The faces alone, for the screen.
constexpr std::array<ControlFace, control_count> control_faces = [] {
    std::array<ControlFace, control_count> faces{};
    for (std::size_t i = 0; i < control_count; ++i) faces[i] = controls[i].face;
    return faces;
}();

// The part of a button that is pressed and clicked: left of the squares of
// its toggle where they lie over the button, as on File Load and File Save.
constexpr ScreenRect face_of(const ControlRecord& record) {
    ScreenRect face = record.face.box;
    if (record.face.toggle.field != nullptr) {
        const int squares_x = square_box(record.face.toggle.up_square_index).x1;
        if (squares_x < face.x2) face.x2 = squares_x;
    }
    return face;
}

// A poll lies inside the face of one control at most, or in the rate
// stepper, so the order the commands are tried in changes nothing.
constexpr bool faces_apart() {
    for (std::size_t i = 0; i < control_count; ++i) {
        const HitArea area = interior(face_of(controls[i]), controls[i].command.right_edge);
        if (areas_overlap(area, interior(rate_up_square)) || areas_overlap(area, interior(rate_down_square))) {
            return false;
        }
        for (std::size_t j = i + 1; j < control_count; ++j) {
            if (areas_overlap(area, interior(face_of(controls[j]), controls[j].command.right_edge))) return false;
        }
    }
    return true;
}
static_assert(faces_apart());

// How many controls have the part (their toggle or their buffer selector).
template <auto part>
constexpr std::size_t controls_with() {
    std::size_t count = 0;
    for (const ControlFace& face : control_faces) count += (face.*part).field != nullptr ? 1 : 0;
    return count;
}

// That part of each control that has it, in the order of Control.
template <auto part>
constexpr auto parts_of_controls() {
    std::array<std::remove_cvref_t<decltype(control_faces[0].*part)>, controls_with<part>()> parts{};
    std::size_t i = 0;
    for (const ControlFace& face : control_faces) {
        if ((face.*part).field != nullptr) parts[i++] = face.*part;
    }
    return parts;
}
constexpr auto control_toggles = parts_of_controls<&ControlFace::toggle>();
constexpr auto control_selectors = parts_of_controls<&ControlFace::selector>();

bool redrawn_after(Redraw redraw, const Outcome& outcome) {
    switch (redraw) {
    case Redraw::none: return false;
    case Redraw::always: return true;
    case Redraw::unless_message: return outcome.message == message_none;
    case Redraw::done_or_failed_in_place:
        return outcome.ended == Ended::done ||
               (outcome.ended == Ended::failed && outcome.change == ChangeKind::in_place);
    case Redraw::with_rates_when_done: return outcome.ended == Ended::done;
    }
    return false;
}

// After the press: the command's own checks, then its action between its
// progress text and the redraw of the whole sample.
void run_pressed_command(const ControlCommand& command) {
    // The message a command ends with is its own.
    editor.message_code = message_none;
    const bool may_run = (command.precheck == nullptr || command.precheck()) &&
                         (command.free_bound == nullptr || enough_free_space(command.free_bound())) &&
                         (command.growth_bound == nullptr || growth_allowed(command.growth_bound()));
    if (!may_run) return;
    if (command.progress_code != message_none) {
        show_progress(command.progress_code);
    }
    const Outcome outcome = command.action();
    editor.message_code = outcome.message;
    if (redrawn_after(command.redraw, outcome)) {
        show_whole_sample();
        if (command.redraw == Redraw::with_rates_when_done) draw_rate_readouts();
    }
    if (command.progress_code != message_none) clear_progress();
    // An edit that wrote the work area leaves changes File Save has not
    // written; a buffer written is not saved by it.
    if (outcome.change == ChangeKind::in_place || outcome.change == ChangeKind::new_work_area) note_change();
}

// What a click on the control's face does, also for the key that stands for it.
void click_control(const ControlRecord& record) {
    const ControlCommand& command = record.command;
    if (command.guard != nullptr && !command.guard()) return;
    const ScreenRect face = face_of(record);
    press(face);
    run_pressed_command(command);
    if (!command.stays_pressed) release(face);
}

void command_region(const ControlRecord& record, const PointerPoll& poll) {
    const ScreenRect face = face_of(record);
    if (poll.buttons != left_button || !inside(interior(face, record.command.right_edge), poll.x, poll.y)) return;
    click_control(record);
}

struct KeyControl {
    Key key;
    Control control;
};

// Escape has nothing to stop on the main screen: the play and record boxes
// take it.
constexpr KeyControl key_controls[] = {
    {Key::space, Control::play},
    {Key::ctrl_s, Control::save},
    {Key::ctrl_o, Control::load},
    {Key::ctrl_q, Control::exit},
};

}  // namespace

const std::span<const ControlFace> main_screen_controls{control_faces};
const std::span<const Toggle> toggles{control_toggles};
const std::span<const BufferSelector> buffer_selectors{control_selectors};

ScreenRect control_box(Control control) { return controls[static_cast<std::size_t>(control)].face.box; }

const ControlCommand& control_command(Control control) { return controls[static_cast<std::size_t>(control)].command; }

void command_regions(const PointerPoll& poll) {
    for (const ControlRecord& record : controls) command_region(record, poll);
    rate_stepper_region(poll);
}

void key_command(Key key) {
    for (const KeyControl& key_control : key_controls) {
        if (key_control.key == key) click_control(controls[static_cast<std::size_t>(key_control.control)]);
    }
}

void run_command(Control control) { run_pressed_command(controls[static_cast<std::size_t>(control)].command); }
