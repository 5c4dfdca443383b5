#include "app/commands.h"

#include <cstdio>
#include <filesystem>
#include <string>

#include "app/toggles.h"
#include "core/editor_state.h"
#include "edit/edit_frame.h"
#include "platform/disk.h"
#include "platform/graphics.h"
#include "platform/pointer.h"
#include "sound/loading.h"
#include "sound/name_endings.h"
#include "sound/saving.h"
#include "sound/scratch_store.h"
#include "sound/voice_format.h"
#include "ui/file_names.h"
#include "ui/file_selector.h"
#include "ui/message_box.h"
#include "ui/play_box.h"
#include "ui/readouts.h"
#include "ui/wave_view.h"

namespace {

constexpr uint32_t play_file_margin = 50;

// The play box clears the progress strip while it waits; a play file the disk
// had no room for is not played, and its progress text goes at once.
void play_built_file(bool built, const std::string& shown_name) {
    if (built) {
        play_with_box(shown_name);
    } else {
        clear_progress();
    }
    delete_scratch_file(play_file_name);
}

// What load_command leaves on screen: the whole new sample, its rate and name.
void show_loaded_file() {
    show_whole_sample();
    set_line_style(LineStyle::solid);
    draw_file_readouts();
}

// file_path whole, so that it holds wherever the selector goes later, and
// file_name the last part of it, as the selector sets them.
void name_chosen_file(const std::string& path) {
    const std::filesystem::path given(path);
    const std::string directory = resolved_directory(given.has_parent_path() ? given.parent_path().string() : ".");
    editor.file_name = given.filename().string();
    editor.file_path = directory.empty() ? path : path_in_directory(directory, editor.file_name);
}

void show_load_format(uint8_t format) {
    if (editor.load_format == format) return;
    hide_pointer();
    set_toggle(toggle_of(&EditorState::load_format), format);
    show_pointer();
}

}  // namespace

// The play commands show their progress text themselves: the play box takes
// the strip over from it.
void play_work_area() {
    show_progress(progress_preparing_play);
    // The work area itself is played, under the play file's name; when it
    // cannot be renamed it stays as it was.
    if (!rename_scratch_file(work_area_file, play_file_name)) {
        clear_progress();
        return;
    }
    // The card plays the rate the editor shows, at the loaded file's own
    // time constant while that rate is the one it gave.
    if (std::FILE* play = open_scratch_file(play_file_name, "rb+")) {
        std::fseek(play, work_area_time_constant_offset, SEEK_SET);
        std::fputc(current_time_constant(), play);
        std::fclose(play);
        play_with_box(editor.file_name);
    }
    rename_scratch_file(play_file_name, work_area_file);
    show_pointer();
}

void play_marked_part() {
    const SampleRange part = marked_part();
    editor.marked_length = part.length();
    if (enough_free_space(uint64_t{part.length()} + play_file_margin)) {
        show_progress(progress_preparing_play);
        play_built_file(build_play_file(part.start, part.end, 0), editor.file_name);
    }
    show_pointer();
}

void play_buffer_command() {
    char name[16] = {};
    std::snprintf(name, sizeof name, "Puffer.%03d", static_cast<int>(editor.play_buffer));
    if (!buffer_exists(editor.play_buffer)) {
        editor.message_code = message_missing_buffer;
    } else if (enough_free_space(buffer_length(editor.play_buffer) + play_file_margin)) {
        show_progress(progress_preparing_play);
        play_built_file(build_play_file(0, 0, editor.play_buffer), name);
        show_pointer();
    }
}

void load_command() {
    const std::string kept_path = editor.file_path;
    const std::string kept_name = editor.file_name;
    // File Save writes to file_path: a choice cancelled in a selector that
    // opened elsewhere must not move it.
    if (choose_file() == 0) {
        editor.file_path = kept_path;
        return;
    }
    if (!run_loading_flow()) {
        editor.file_path = kept_path;
        editor.file_name = kept_name;
        return;
    }
    show_loaded_file();
}

bool load_named_file(const std::string& path) {
    const std::string kept_path = editor.file_path;
    const std::string kept_name = editor.file_name;
    const uint8_t kept_format = editor.load_format;
    name_chosen_file(path);
    show_load_format(has_ending(editor.file_name, ".sam") ? 1 : 0);
    if (run_loading_flow()) return true;
    editor.file_path = kept_path;
    editor.file_name = kept_name;
    show_load_format(kept_format);
    return false;
}

void load_dropped_file(const std::string& path) {
    if (load_named_file(path)) show_loaded_file();
}

void save_file_command() {
    save_work_area_file();
    hide_pointer();
    draw_name_field();
    show_pointer();
}

void draw_file_readouts() {
    hide_pointer();
    draw_rate_readout();
    draw_name_field();
    show_pointer();
}
