/*
 * Sets up what a fuzz target loads and checks what the load left behind. The current directory
 * ties the steps together: write_fuzz_input enters it, and the checks then open the work area by
 * its bare name. A broken rule ends in std::abort, which the fuzzer reports as a crash.
 */
#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#include "core/editor_state.h"
#include "platform/disk.h"
#include "sound/scratch_store.h"

namespace fs = std::filesystem;

std::string write_fuzz_input(const uint8_t* data, std::size_t size) {
    static const std::string dir = [] {
        std::string pattern = (fs::temp_directory_path() / "tonspindel-fuzz-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        return pattern;
    }();
    // Entered on each call, since a target may have moved elsewhere in between.
    fs::current_path(dir);
    const std::string path = dir + "/input";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) std::abort();
    if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
    std::fclose(file);
    return path;
}

std::string journal_fuzz_directory() {
    return (fs::weakly_canonical(fs::temp_directory_path()) / "journal-fuzz").string();
}

void check_work_area_or_abort() {
    std::FILE* file = std::fopen("daten.tmp", "rb");
    if (file == nullptr) std::abort();
    uint8_t head[32] = {};
    if (std::fread(head, 1, sizeof head, file) != sizeof head) std::abort();
    std::fseek(file, -1, SEEK_END);
    const int terminator = std::fgetc(file);
    const long size = std::ftell(file);
    std::fclose(file);
    const uint32_t length = uint32_t{head[27]} | uint32_t{head[28]} << 8 | uint32_t{head[29]} << 16;
    if (head[26] != 1 || terminator != 0) std::abort();
    // 26 header bytes, 4 of block header and 2 fixed bytes precede the samples, and one zero byte
    // follows. With 100 samples the file has 133 bytes and the block length is 102, as it counts
    // the 2 fixed bytes.
    if (static_cast<long>(length) != size - 31 || static_cast<long>(editor.sample_count) != size - 33) std::abort();
}

void start_fuzz_load(const uint8_t* data, std::size_t size) {
    editor = EditorState{};
    editor.file_path = write_fuzz_input(data, size);
    editor.file_name = "input";
    // A leftover work area would make a refused load look as if it had written one.
    delete_scratch_file(work_area_file);
    delete_scratch_file(header_file);
}

void check_load_or_abort(bool loaded) {
    if (loaded) {
        check_work_area_or_abort();
    } else if (editor.message_code == message_none || file_length("daten.tmp") >= 0) {
        std::abort();
    }
    // The new work area and header were written under other names.
    if (file_length("netad.tmp") >= 0 || file_length("fpok.tmp") >= 0) std::abort();
}
