#include "app/startup.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "app/arguments.h"
#include "app/commands.h"
#include "app/control_table.h"
#include "app/converter.h"
#include "app/history_commands.h"
#include "app/main_loop.h"
#include "app/session_recovery.h"
#include "app/unsaved_changes.h"
#include "core/editor_state.h"
#include "core/screen_hooks.h"
#include "edit/history.h"
#include "edit/session_record.h"
#include "platform/clock.h"
#include "platform/cp437.h"
#include "platform/decoded_sounds.h"
#include "platform/disk.h"
#include "platform/drives.h"
#include "platform/end_report.h"
#include "platform/graphics.h"
#include "platform/heap.h"
#include "platform/pointer.h"
#include "platform/process.h"
#include "platform/quit.h"
#include "platform/window.h"
#include "sound/decoded_voice.h"
#include "sound/loading.h"
#include "sound/name_endings.h"
#include "sound/sam_format.h"
#include "sound/saving.h"
#include "sound/scratch_store.h"
#include "sound/sound_driver.h"
#include "sound/voice_format.h"
#include "ui/file_selector.h"
#include "ui/main_screen.h"
#include "ui/message_box.h"
#include "ui/question_box.h"
#include "ui/readouts.h"
#include "ui/start_dialog.h"
#include "ui/two_languages.h"
#include "ui/wave_view.h"

namespace {

constexpr int card_answered = 4;
constexpr int driver_buffer_size = 16;
constexpr unsigned not_a_disk = 0x8000;

// What a platform that decodes sound itself takes as it is.
constexpr std::string_view plain_sound_endings[] = {voice_ending, sam_ending};

constexpr int exit_normal = 0;
constexpr int exit_failed = 1;
constexpr int exit_no_card = 2;

// What has been brought up, so that an end releases only that.
bool driver_ready = false;
bool scratch_files_ours = false;  // the start-up clean-up has run
int pending_exit_code = exit_failed;

[[noreturn]] void end_with_pending_code() { end_process(pending_exit_code); }

// Glyphs across the screen, a margin kept.
constexpr std::size_t window_line_chars = 78;

// A fatal message also reaches a user who started the program without a
// terminal: when a window can be had it shows the message until a click or a
// key there, or the window is closed.
bool show_in_window(std::string_view cp437_text) {
    if (!graphics_mode() || !window_open()) return false;
    set_colour(15);
    set_text_justify(Justify::centre);
    int y = 224;
    std::size_t start = 0;
    while (start <= cp437_text.size()) {
        const std::size_t end = std::min(cp437_text.find('\n', start), cp437_text.size());
        std::string_view line = cp437_text.substr(start, end - start);
        // A long line, a directory's name in it, goes on over further lines.
        while (!line.empty()) {
            draw_text(screen_width / 2, y, line.substr(0, window_line_chars));
            line.remove_prefix(std::min(line.size(), window_line_chars));
            y += 16;
        }
        start = end + 1;
    }
    set_text_justify(Justify::left);
    show_pointer();
    present_frame_now();
    return true;
}

void wait_for_click_or_key() {
    // Nothing is asked any more, whatever changes are lost: closing the
    // window ends the wait.
    set_quit_handler(end_with_pending_code);
    set_close_guard(nullptr);
    key_presses();
    while (poll_pointer().buttons == 0) {
        if (key_presses() != 0) return;
    }
    while (poll_pointer().buttons != 0) {
    }
}

// Set once the start dialog has been answered: from then on the window
// shows a fatal message in the language chosen there.
bool language_chosen = false;

// Console message (German whatever the language), the key wait, the exit.
// A message that comes once a language has been chosen has its English text
// too, which the window (and a page around the editor) shows where English
// was chosen.
[[noreturn]] void fatal_end(std::string_view utf8_message, int code, std::string_view english_utf8 = {}) {
    release_scratch_directory();
    pending_exit_code = code;
    report_end_message(editor.english == 1 && !english_utf8.empty() ? english_utf8 : utf8_message);
    const std::string text = cp437(utf8_message);
    console_message(text);
    const bool english = language_chosen && editor.english == 1 && !english_utf8.empty();
    if (show_in_window(english ? cp437(english_utf8) : text)) {
        wait_for_click_or_key();
        text_mode();
    } else {
        wait_for_key();
    }
    end_process(code);
}

// The English line of a missing display names the one asked for.
std::string display_line() {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || display[0] == '\0') return "No display: DISPLAY is not set.\n";
    return std::string("The display ") + display + " cannot be opened.\n";
}

void release_driver() {
    if (!driver_ready) return;
    driver_terminate();
    driver_ready = false;
}

void start_sound_card() {
    if ((driver_detect_card(editor.io_base) & card_answered) == 0) {
        fatal_end("\nSound Blaster nicht vorhanden oder I/O Adresse falsch !\n", exit_no_card,
                  "\nNo Sound Blaster, or the I/O address is wrong !\n");
    }
    const int irq_line = driver_scan_irq(editor.io_base);
    driver_init(editor.io_base, irq_line, driver_buffer_size);
    driver_ready = true;
    driver_speaker(1);
}

// The two lines of a refused directory's console message, in one language:
// what is wrong there, and what to do.
struct RefusalLines {
    std::string reason;
    std::string advice;
};

RefusalLines german_refusal(ScratchDirectory taken, const std::string& directory, const char* entry) {
    const std::string start = "Im Verzeichnis " + directory;
    const std::string elsewhere = "starten Sie das Programm aus einem anderen Verzeichnis.";
    switch (taken) {
        case ScratchDirectory::locked: return {start + " arbeitet schon ein anderer Editor !", "Bitte " + elsewhere};
        case ScratchDirectory::no_locking:
            return {start + " wird das Sperren von Dateien nicht unterstützt !", "Bitte " + elsewhere};
        case ScratchDirectory::lock_in_the_way:
        case ScratchDirectory::probe_in_the_way:
            return {start + " steht " + entry + " im Weg, ein alter Eintrag, den der Editor nicht entfernen darf !",
                    "Bitte entfernen Sie ihn oder " + elsewhere};
        default: return {start + " können keine Arbeitsdateien angelegt werden !", "Bitte " + elsewhere};
    }
}

RefusalLines english_refusal(ScratchDirectory taken, const std::string& directory, const char* entry) {
    const std::string elsewhere = "start the editor from another directory.";
    switch (taken) {
        case ScratchDirectory::locked:
            return {"Another editor is already working in " + directory + ".", "Please " + elsewhere};
        case ScratchDirectory::no_locking:
            return {"Locking is not supported in " + directory + ".", "Please " + elsewhere};
        case ScratchDirectory::lock_in_the_way:
        case ScratchDirectory::probe_in_the_way:
            return {std::string("The stale entry ") + entry + " is in the way in " + directory +
                        ", and it is not the editor's to remove.",
                    "Please remove it, or " + elsewhere};
        default: return {"The editor cannot write its work files in " + directory + ".", "Please " + elsewhere};
    }
}

// The refusal of a work directory, in both languages, naming it.
[[noreturn]] void refuse_directory(ScratchDirectory taken, const std::string& path) {
    const std::string resolved = resolved_directory(path);
    const std::string directory = resolved.empty() ? path : resolved;
    const char* entry = taken == ScratchDirectory::lock_in_the_way ? lock_file : probe_file;
    text_mode();
    const RefusalLines german = german_refusal(taken, directory, entry);
    const RefusalLines english = english_refusal(taken, directory, entry);
    fatal_end("\n" + german.reason + "\n" + german.advice + "\n" + english.reason + "\n" + english.advice + "\n",
              exit_failed);
}

// The numbered work directories of --scratch=auto, tried from 1 on.
constexpr int automatic_directories = 999;

// XDG_CACHE_HOME counts only as an absolute path.
std::string automatic_directory(int number) {
    const char* cache = std::getenv("XDG_CACHE_HOME");
    const char* home = std::getenv("HOME");
    const std::string base = cache != nullptr && cache[0] == '/' ? std::string(cache)
                                                                 : std::string(home == nullptr ? "" : home) + "/.cache";
    return base + "/tonspindel/" + std::to_string(number);
}

ScratchDirectory take_made_directory(const std::string& path) {
    return make_private_directories(path) ? take_scratch_directory(path) : ScratchDirectory::unwritable;
}

// Before anything is asked: the work directory is this editor's alone and
// takes files, or the run ends touching nothing of another's. With "auto"
// the first of the cache's numbered directories that no editor holds.
void take_directory(const std::string& scratch) {
    if (scratch.empty()) {
        const ScratchDirectory taken = take_scratch_directory(".");
        if (taken != ScratchDirectory::ready) refuse_directory(taken, ".");
        return;
    }
    if (scratch != automatic_scratch) {
        const ScratchDirectory taken = take_made_directory(scratch);
        if (taken != ScratchDirectory::ready) refuse_directory(taken, scratch);
        return;
    }
    for (int number = 1;; ++number) {
        const std::string path = automatic_directory(number);
        const ScratchDirectory taken = take_made_directory(path);
        if (taken == ScratchDirectory::ready) return;
        if (taken != ScratchDirectory::locked || number == automatic_directories) refuse_directory(taken, path);
    }
}

// A file named on the command line that is not there is said so, on the
// console and in a box, and the selector follows, in its directory when
// that is there.
void report_missing_file(const std::string& name) {
    console_message(cp437("\nFile nicht gefunden: " + name + "\nFile not found: " + name + "\n"));
    open_selector_in(std::filesystem::path(name).parent_path().string());
    editor.message_code = message_file_missing;
    show_message_box();
}

// The file named on the command line, else the selector, until a file has
// become the work area; Cancel ends the run. A refused file named there is
// shown as a refused choice is, and the selector opens in its directory.
void first_load(const ProgramArguments& arguments) {
    if (!arguments.file.empty()) {
        open_selector_in(std::filesystem::path(arguments.file).parent_path().string());
        if (load_named_file(arguments.file)) return;
        show_message_box();
    } else if (!arguments.missing_file.empty()) {
        report_missing_file(arguments.missing_file);
    }
    for (;;) {
        if (choose_file() == 0) {
            hide_pointer();
            text_mode();
            release_driver();
            release_scratch_directory();
            end_process(exit_failed);
        }
        if (run_loading_flow()) return;
        show_message_box();
    }
}

}  // namespace

int run_program(int argc, char** argv) {
    const ProgramArguments arguments = read_arguments(argc, argv);
    if (arguments.request == ProgramRequest::convert) run_converter(arguments);
    if (arguments.request != ProgramRequest::edit) {
        print_text(arguments.request == ProgramRequest::help ? usage_text() : version_text());
        end_process(exit_normal);
    }
    install_hooks();
    set_quit_handler(end_program_normally);
    install_quit_signals();
    ignore_write_signals();
    editor.plain_colours = arguments.plain_colours;

    end_at_once_on_quit_signal(true);
    if (!graphics_mode() || max_y() != 479 || max_x() != 639) {
        text_mode();
        fatal_end("\nFür dieses Programm benötigen Sie eine VGA Karte !\n" + display_line(), exit_failed);
    }
    end_at_once_on_quit_signal(false);
    if (pointer_reset() == 0) {
        text_mode();
        fatal_end("\nSie haben keinen Maustreiber installiert !\n", exit_failed);
    }
    take_directory(arguments.scratch);
    run_start_dialog();
    report_language(editor.english == 1);
    language_chosen = true;
    text_mode();

    editor.sample_count = 0;
    editor.view_start = 0;
    editor.view_end = 0;
    editor.view_length = 0;
    editor.marked_length = 0;
    start_sound_card();
    recover_interrupted_save();
    draw_main_screen();
    // The question comes over the empty main screen.
    const bool recovering = session_left_behind() && ask_recover_session();
    if (recovering) {
        take_session_back();
    } else {
        let_session_go();
        delete_scratch_files();
    }
    keep_history(write_session_record);
    scratch_files_ours = true;

    editor.part_caption = cp437(chosen_text(part_caption_text));
    if (recovering) {
        write_session_record();
        // A file named as well comes after the session, as a dropped one would.
        if (!arguments.file.empty() && changes_may_go() && !load_named_file(arguments.file)) show_message_box();
    } else {
        first_load(arguments);
    }
    draw_file_readouts();
    show_whole_sample();
    show_history_fields();

    main_loop();
    end_program_normally();
}

void end_program_normally() {
    if (driver_status() != 0) {
        driver_stop();
        while (driver_status() != 0) delay_ms(1);
        // A recording cut short leaves the card's file behind.
        if (editor.recording_active == 1) delete_scratch_file(recording_file);
    }
    hide_pointer();
    text_mode();
    // A save whose copy over a linked file failed midway is finished from its
    // complete temporary file before the journal goes. A quit signal over
    // unsaved work leaves the session for the next start to offer back.
    const bool session_kept = quit_by_signal() && (changes_unsaved() || undo_available());
    if (scratch_files_ours && !session_kept) {
        recover_interrupted_save();
        delete_scratch_files();
    }
    release_scratch_directory();
    release_driver();
    end_process(exit_normal);
}

void fatal_memory_exit() {
    recover_interrupted_save();
    delete_scratch_files();
    hide_pointer();
    text_mode();
    release_driver();
    char text[64] = {};
    char english[64] = {};
    const unsigned free_bytes = free_heap_bytes();
    std::snprintf(text, sizeof text, "\nFehler! Nur %u Bytes auf dem Heap.", free_bytes);
    std::snprintf(english, sizeof english, "\nError! Only %u bytes on the heap.", free_bytes);
    fatal_end(text, exit_failed, english);
}

void on_critical_error(int, unsigned device_word) {
    if ((device_word & not_a_disk) == 0) editor.disk_error_drive = static_cast<uint8_t>((device_word & 0xFF) + 1);
}

void install_hooks() {
    set_out_of_memory_handler(fatal_memory_exit);
    set_critical_error_handler(on_critical_error);
    set_screen_hooks({show_progress, clear_progress});
    set_main_screen_controls(main_screen_controls);
    set_decoded_sound_hooks(
        {plain_sound_endings, decodable_endings, decoding_rate_hz, write_decoded_voice_file, write_voice_as_wave,
         message_text_utf8});
    set_close_guard(changes_unsaved);
}
