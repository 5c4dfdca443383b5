// Any file dropped on the main screen while it waits: the input is the
// dropped name, a zero byte and the file's content. The content is written
// under that name when it is one plain name, in the current directory,
// which is not the scratch files' (so the content can never stand in for
// one of them); any other name is dropped as it is, naming what it names:
// beside the content there are a named pipe and links to it and to the
// work area.
// The drop comes as SDL's events on an offscreen window, through the main
// loop. Either the file becomes a complete, consistent work area under
// its own name, or it is refused with a message and the work area, its
// header and the loaded file's name stay as they were.
#include <SDL.h>
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/commands.h"
#include "app/loop_state.h"
#include "app/main_loop.h"
#include "app/startup.h"
#include "core/editor_state.h"
#include "core/view.h"
#include "fuzz_support.h"
#include "platform/cp437.h"
#include "platform/disk.h"
#include "platform/graphics.h"
#include "platform/pointer.h"
#include "platform/pointer_testing.h"
#include "platform/quit.h"
#include "platform/window.h"
#include "sound/scratch_store.h"
#include "sound/voice_format.h"
#include "ui/main_screen.h"
#include "ui/wave_view.h"

namespace fs = std::filesystem;

namespace {

struct PollsRanOut {};

[[noreturn]] void polls_ran_out() { throw PollsRanOut{}; }

constexpr const char* files_directory = "files";
constexpr uint32_t shown_samples = 100;

std::string scratch_directory;

std::vector<uint8_t> scratch_bytes(const char* name) {
    std::vector<uint8_t> bytes;
    std::FILE* file = std::fopen((scratch_directory + "/" + name).c_str(), "rb");
    if (file == nullptr) return bytes;
    int byte = 0;
    while ((byte = std::fgetc(file)) != EOF) bytes.push_back(static_cast<uint8_t>(byte));
    std::fclose(file);
    return bytes;
}

// The scratch files' directory is taken as start-up takes it; the current
// directory is another one inside it.
void start_once() {
    static bool started = false;
    if (started) return;
    started = true;
    write_fuzz_input(nullptr, 0);
    scratch_directory = fs::current_path().string();
    if (take_scratch_directory() != ScratchDirectory::ready) std::abort();
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    use_window(true);
    if (!graphics_mode()) std::abort();
    install_hooks();
    set_quit_handler(polls_ran_out);
    editor.english = 1;
    draw_main_screen();
    // SDL's queue brings the drops; the frames are drawn but not shown,
    // which would take most of the time.
    hide_window();
}

// The main screen in English with a small work area shown whole, its name
// and rate: all that a drop draws over.
void enter_main_screen() {
    reset_editor_state();
    editor.english = 1;
    loop_state = LoopState{};
    editor.part_caption = cp437("   Part");
    std::FILE* header = open_scratch_file(header_file, "wb");
    std::FILE* data = open_scratch_file(work_area_file, "wb");
    if (header == nullptr || data == nullptr) std::abort();
    write_voice_header(header, standard_voice_header());
    write_voice_header(data, standard_voice_header());
    write_sound_block_header(data, shown_samples, 165);
    for (uint32_t i = 0; i < shown_samples; ++i) std::fputc(static_cast<int>(i * 3), data);
    std::fputc(0, data);
    std::fclose(header);
    std::fclose(data);
    editor.sample_count = shown_samples;
    editor.sample_rate = rate_from_time_constant(165);
    editor.file_name = "SOUND.VOC";
    editor.file_path = scratch_directory + "/SOUND.VOC";
    set_view_and_marks(0, shown_samples);
    show_whole_sample();
    draw_file_readouts();
}

void drop(const std::string& name) {
    SDL_Event event = {};
    event.type = SDL_DROPBEGIN;
    SDL_PushEvent(&event);
    event = {};
    event.type = SDL_DROPFILE;
    event.drop.file = SDL_strdup(name.c_str());
    SDL_PushEvent(&event);
    event = {};
    event.type = SDL_DROPCOMPLETE;
    SDL_PushEvent(&event);
}

bool one_plain_name(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    start_once();
    const uint8_t* zero = static_cast<const uint8_t*>(std::memchr(data, 0, size));
    const std::size_t name_size = zero == nullptr ? size : static_cast<std::size_t>(zero - data);
    const std::string name(reinterpret_cast<const char*>(data), name_size);

    fs::current_path(scratch_directory);
    fs::remove_all(files_directory);
    fs::create_directory(files_directory);
    fs::current_path(files_directory);
    // Names a drop may bring that are no plain file of their own.
    if (mkfifo("pipe.voc", 0666) != 0 || symlink("../daten.tmp", "work.sam") != 0 ||
        symlink("pipe.voc", "pipe.sam") != 0) {
        std::abort();
    }
    if (zero != nullptr && one_plain_name(name)) {
        // A name too long for the file system is dropped all the same.
        if (std::FILE* file = std::fopen(name.c_str(), "wb")) {
            std::fwrite(zero + 1, 1, size - name_size - 1, file);
            std::fclose(file);
        }
    }
    enter_main_screen();
    const std::vector<uint8_t> work_area = scratch_bytes(work_area_file);
    const std::vector<uint8_t> header = scratch_bytes(header_file);

    drop(name);
    clear_quit_request();
    use_scripted_pointer({PointerPoll{0, 320, 470}});
    try {
        main_loop();
    } catch (const PollsRanOut&) {
    }
    clear_quit_request();

    fs::current_path(scratch_directory);
    if (file_length(pass_file) >= 0 || file_length(new_header_file) >= 0) std::abort();
    if (editor.message_code == message_none) {
        check_work_area_or_abort();
        if (editor.file_name != fs::path(name).filename().string()) std::abort();
        if (editor.file_path.empty() || editor.file_path[0] != '/') std::abort();
    } else if (scratch_bytes(work_area_file) != work_area || scratch_bytes(header_file) != header ||
               editor.file_name != "SOUND.VOC" || editor.sample_count != shown_samples) {
        std::abort();
    }
    return 0;
}
