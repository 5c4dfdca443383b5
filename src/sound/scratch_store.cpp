#include "sound/scratch_store.h"

#include <array>

#include "app/editor_state.h"
#include "platform/disk.h"

namespace {

constexpr int numbered_files = 1000;  // "000.tmp" to "999.tmp"

void delete_numbered_files() {
    for (int number = 0; number < numbered_files; ++number) delete_file(buffer_file_name(number));
}

}  // namespace

std::string buffer_file_name(int number) {
    std::array<char, 16> name{};
    std::snprintf(name.data(), name.size(), "%03d.tmp", number);
    return name.data();
}

bool buffer_exists(int number) {
    std::FILE* file = std::fopen(buffer_file_name(number).c_str(), "r");
    if (file == nullptr) return false;
    std::fclose(file);
    return true;
}

bool enough_free_space(uint64_t bound) { return enough_free_space_at(".", bound); }

bool enough_free_space_at(const std::string& directory, uint64_t bound) {
    // The free space is at most 4294967295, so a larger bound never passes.
    if (bound < uint64_t{free_disk_space_of(directory)}) return true;
    editor.message_code = 2;
    return false;
}

bool growth_allowed(uint64_t new_sample_count) {
    if (new_sample_count <= max_work_area_samples) return true;
    editor.message_code = 5;
    return false;
}

void seal_work_area(const char* name) {
    const int64_t size = file_length(name);
    std::FILE* file = std::fopen(name, "rb+");
    if (file == nullptr) return;
    const uint32_t length = static_cast<uint32_t>(size - 31);
    std::fseek(file, work_area_length_offset, SEEK_SET);
    std::fputc(static_cast<int>(length & 0xFF), file);
    std::fputc(static_cast<int>((length >> 8) & 0xFF), file);
    std::fputc(static_cast<int>((length >> 16) & 0xFF), file);
    std::fclose(file);
    editor.sample_count = static_cast<uint32_t>(size - work_area_overhead);
}

bool finish_written_file(std::FILE* file) {
    bool written = file != nullptr;
    if (file != nullptr) {
        written = std::fflush(file) == 0 && std::ferror(file) == 0;
        written = std::fclose(file) == 0 && written;
    }
    if (!written) editor.message_code = 2;
    return written;
}

bool finish_grown_work_area(std::FILE* file, uint64_t old_size) {
    if (finish_written_file(file)) return true;
    // The stream is closed first, so that nothing it still held is written
    // after the cut. The old last byte lies in space the file already had.
    if (old_size < work_area_overhead) return false;
    truncate_file(work_area_file, static_cast<int64_t>(old_size));
    std::FILE* work_area = std::fopen(work_area_file, "rb+");
    if (work_area == nullptr) return false;
    std::fseek(work_area, static_cast<long>(old_size - 1), SEEK_SET);
    std::fputc(0, work_area);
    std::fclose(work_area);
    return false;
}

bool install_loaded_files(std::FILE* header, std::FILE* work_area) {
    const bool header_written = finish_written_file(header);
    const bool work_area_written = finish_written_file(work_area);
    if (!header_written || !work_area_written) {
        delete_file(new_header_file);
        delete_file(pass_file);
        return false;
    }
    seal_work_area(pass_file);
    rename_file(pass_file, work_area_file);
    rename_file(new_header_file, header_file);
    return true;
}

void copy_bytes(std::FILE* source, std::FILE* target, uint64_t count, uint8_t* block, uint32_t piece) {
    while (count > 0) {
        const std::size_t wanted = count < piece ? static_cast<std::size_t>(count) : piece;
        const std::size_t got = std::fread(block, 1, wanted, source);
        std::fwrite(block, 1, got, target);
        if (got < wanted) return;  // the source ended early: keep what it held
        count -= got;
    }
}

// Buffers never outlive a run: start-up and the normal end remove every
// numbered file as the fatal end does, so a later run never finds a stale one.
void delete_scratch_files() {
    delete_numbered_files();
    for (const char* name :
         {work_area_file, header_file, play_file_name, pass_file, rebuild_file, unused_scratch_file,
          save_journal_file, new_header_file}) {
        delete_file(name);
    }
}

void delete_scratch_files_fatal() {
    delete_numbered_files();
    for (const char* name :
         {work_area_file, header_file, play_file_name, rebuild_file, pass_file, unused_scratch_file,
          save_journal_file, new_header_file}) {
        delete_file(name);
    }
}
