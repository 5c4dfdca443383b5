#include "app/converter.h"

#include <filesystem>
#include <string>

#include "core/editor_state.h"
#include "platform/cp437.h"
#include "platform/disk.h"
#include "platform/heap.h"
#include "platform/process.h"
#include "platform/quit.h"
#include "sound/loading.h"
#include "sound/name_endings.h"
#include "sound/saving.h"
#include "sound/scratch_store.h"
#include "ui/file_names.h"
#include "ui/message_box.h"

namespace {

constexpr int exit_converted = 0;
constexpr int exit_refused = 1;

std::string work_directory;  // "" until made

// The scratch files, the lock and the directory go, whatever ended the run;
// a save cut short leaves no temporary file beside OUT.
[[noreturn]] void end_conversion(int code) {
    if (!work_directory.empty()) {
        recover_interrupted_save();
        delete_scratch_files();
        release_scratch_directory();
        remove_empty_directory(work_directory);
        work_directory.clear();
    }
    end_process(code);
}

[[noreturn]] void refuse(const std::string& utf8_text) {
    console_message(cp437("tonspindel: " + utf8_text + "\n"));
    end_conversion(exit_refused);
}

// A refusal of the flow or a save, in the editor's own words.
[[noreturn]] void refuse_with_message(const std::string& name) {
    const std::string text = message_text(editor.message_code);
    console_message(cp437("tonspindel: " + name + ": ") + text + "\n");
    end_conversion(exit_refused);
}

void interrupted() { refuse("interrupted"); }

void out_of_memory() { refuse("not enough memory"); }

// The format File Save writes, by OUT's ending; -1 for none it knows.
int format_of(const std::string& out) {
    if (has_ending(out, ".voc")) return 0;
    if (has_ending(out, ".sam")) return 1;
    if (has_ending(out, ".wav")) return 2;
    return -1;
}

std::string absolute(const std::string& path) {
    std::error_code error;
    const std::filesystem::path made = std::filesystem::absolute(path, error);
    return error ? path : made.lexically_normal().string();
}

}  // namespace

void run_converter(const ProgramArguments& arguments) {
    editor.english = 1;
    if (!arguments.convert_problem.empty()) refuse(arguments.convert_problem + " (see tonspindel --help)");
    const int format = format_of(arguments.convert_out);
    if (format < 0) refuse(arguments.convert_out + ": OUT must end in .voc, .sam or .wav");
    set_out_of_memory_handler(out_of_memory);
    set_quit_handler(interrupted);
    install_quit_signals();
    ignore_write_signals();

    work_directory = make_temporary_directory("tonspindel-convert-");
    if (work_directory.empty()) refuse("no private work directory can be made in the temporary directory");
    if (take_scratch_directory(work_directory) != ScratchDirectory::ready) {
        remove_empty_directory(work_directory);
        work_directory.clear();
        refuse("the private work directory takes no files");
    }

    editor.file_path = absolute(arguments.convert_in);
    editor.file_name = std::filesystem::path(editor.file_path).filename().string();
    editor.load_format = has_ending(editor.file_name, ".sam") ? 1 : 0;
    editor.sample_rate = arguments.convert_rate_hz;
    editor.resample_voice_files = arguments.convert_rate_hz != 0;
    if (file_length(editor.file_path) < 0 && !std::filesystem::exists(editor.file_path)) {
        refuse(arguments.convert_in + ": File not found !");
    }
    if (!run_loading_flow()) refuse_with_message(arguments.convert_in);

    // OUT is written as File Save writes the loaded file, under its own name
    // and in whatever directory it names.
    editor.file_path = absolute(arguments.convert_out);
    editor.loaded_file_converted = false;
    editor.loaded_directory_device = 0;
    editor.loaded_directory_inode = 0;
    editor.save_format = static_cast<uint8_t>(format);
    editor.message_code = message_none;
    save_work_area_file();
    if (editor.message_code != message_none) refuse_with_message(arguments.convert_out);
    end_conversion(exit_converted);
}
