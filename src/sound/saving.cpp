#include "sound/saving.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <functional>

#include "core/editor_state.h"
#include "core/screen_hooks.h"
#include "platform/disk.h"
#include "platform/heap.h"
#include "platform/saved_files.h"
#include "sound/loading.h"
#include "sound/sam_format.h"
#include "sound/scratch_store.h"
#include "sound/voice_format.h"

namespace {

constexpr uint64_t save_margin = 50;
constexpr const char* voice_ending = ".voc";
// The longest path the system resolves (PATH_MAX) and the journal's newline.
constexpr std::size_t longest_journal = 4096 + 1;

// Writes the new file's bytes into target through block; false when its
// sources could not be opened.
using FileWriter = std::function<bool(std::FILE* target, uint8_t* block)>;

struct SaveTarget {
    std::string directory;  // resolved
    std::string path;       // in that directory
};

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool ends_with_ignoring_case(const std::string& text, const std::string& ending) {
    if (text.size() < ending.size()) return false;
    const std::size_t from = text.size() - ending.size();
    for (std::size_t i = 0; i < ending.size(); ++i) {
        if (ascii_lower(text[from + i]) != ascii_lower(ending[i])) return false;
    }
    return true;
}

std::string in_directory(const std::string& directory, const std::string& name) {
    return directory == "/" ? directory + name : directory + "/" + name;
}

bool resolve_target(const std::string& path, SaveTarget& target) {
    const std::size_t slash = path.rfind('/');
    const std::string directory =
        slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty() || name == "." || name == "..") return false;
    target.directory = resolved_directory(directory);
    if (target.directory.empty()) return false;
    target.path = in_directory(target.directory, name);
    return true;
}

// The free-space rule, asked of the file system the file goes to.
bool room_for(const std::string& directory, uint64_t bytes) {
    return enough_free_space_at(directory, bytes + save_margin);
}

bool write_journal(const std::string& temporary) {
    std::FILE* journal = open_scratch_file(save_journal_file, "wb");
    if (journal == nullptr) return false;
    const std::string line = temporary + "\n";
    bool written = std::fwrite(line.data(), 1, line.size(), journal) == line.size();
    written = flush_to_disk(journal) && written;
    return std::fclose(journal) == 0 && written;
}

// A new temporary file beside the target, named in the journal before it is
// made, so that a save killed at any moment leaves nothing the next start
// does not find. A name already taken (another save, a link, whatever it
// is) is left alone and the next one tried. nullptr when none can be had.
std::FILE* create_temporary(const SaveTarget& target, std::string& temporary) {
    for (int number = 0; number < save_temporary_names; ++number) {
        temporary = save_temporary_path(target.directory, number);
        if (!write_journal(temporary)) return nullptr;
        bool taken = false;
        std::FILE* file = create_new_plain_file(temporary, taken);
        if (file != nullptr || !taken) return file;
    }
    return nullptr;
}

// The safe replace: journal, the complete new file under the temporary name,
// on the disk, then one rename over the target. On any failure the target is
// as it was and the temporary file is gone.
bool replace_file(const SaveTarget& target, uint64_t size, const FileWriter& write) {
    HeapBlock block = take_block(stream_block + 10);
    std::string temporary;
    std::FILE* file = create_temporary(target, temporary);
    bool saved = file != nullptr;
    if (file != nullptr) {
        saved = write(file, block.get());
        saved = flush_to_disk(file) && saved;
        // A source that ended early or a write that failed leaves it short.
        saved = saved && std::ferror(file) == 0 && open_file_length(file) == static_cast<int64_t>(size);
        saved = std::fclose(file) == 0 && saved;
        saved = saved && rename_file(temporary, target.path);
        if (saved) {
            sync_directory(target.directory);
            saved_file_written(target.path);
        } else {
            delete_file(temporary);
        }
    }
    delete_scratch_file(save_journal_file);
    return saved;
}

bool write_work_area_voice(std::FILE* target, uint8_t* block) {
    std::FILE* header = nullptr;
    std::FILE* data = nullptr;
    bool opened = open_scratch_files({{&header, header_file, "rb"}, {&data, work_area_file, "rb"}});
    if (opened) {
        VoiceHeader loaded_header;
        opened = std::fread(loaded_header.bytes, 1, voice_header_size, header) == voice_header_size;
        write_voice_header(target, loaded_header);
        std::fseek(data, work_area_data_offset, SEEK_SET);
        write_sound_blocks(data, target, editor.sample_count, current_time_constant(), block);
    }
    close_scratch_files({header, data});
    return opened;
}

bool write_work_area_sam(std::FILE* target, uint8_t* block) {
    std::FILE* data = open_scratch_file(work_area_file, "rb");
    if (data == nullptr) return false;
    std::fseek(data, work_area_data_offset, SEEK_SET);
    write_sam_samples(data, target, editor.sample_count, block);
    std::fclose(data);
    return true;
}

void save_failed() { editor.message_code = message_save_failed; }

}  // namespace

std::string save_target_path(const std::string& loaded_path, uint8_t save_format) {
    const std::string stem = loaded_path.substr(0, loaded_path.size() < 4 ? 0 : loaded_path.size() - 4);
    if (save_format == 1) {
        if (ends_with_ignoring_case(loaded_path, voice_ending)) return stem + sam_ending;
        if (ends_with_ignoring_case(loaded_path, sam_ending)) return loaded_path;
        return loaded_path + sam_ending;
    }
    if (ends_with_ignoring_case(loaded_path, sam_ending)) return stem + voice_ending;
    return loaded_path;
}

std::string buffer_save_name(int number) {
    std::array<char, 24> name{};
    std::snprintf(name.data(), name.size(), "PUFF_%03d.VOC", number);
    return name.data();
}

std::string save_temporary_path(const std::string& directory, int number) {
    std::array<char, 8> digits{};
    std::snprintf(digits.data(), digits.size(), "%02d", number % save_temporary_names);
    return in_directory(directory, save_temporary_prefix + std::string(digits.data()));
}

bool is_save_temporary_path(const std::string& path) {
    if (path.size() < 2 || path[0] != '/' || path.back() == '/') return false;
    if (path.find('\0') != std::string::npos) return false;
    // Every part between slashes must be a plain name, as a resolved
    // directory has them.
    std::size_t start = 1;
    for (;;) {
        const std::size_t slash = path.find('/', start);
        const std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (part.empty() || part == "." || part == "..") return false;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    const std::string last = path.substr(path.rfind('/') + 1);
    const std::string prefix = save_temporary_prefix;
    if (last.size() != prefix.size() + 2 || last.compare(0, prefix.size(), prefix) != 0) return false;
    return std::isdigit(static_cast<unsigned char>(last[prefix.size()])) != 0 &&
           std::isdigit(static_cast<unsigned char>(last[prefix.size() + 1])) != 0;
}

// Both saves show their progress text themselves, not from the command
// table: only once the target is resolved and its own file system has room.
void save_work_area_file() {
    const bool as_sam = editor.save_format == 1;
    const uint64_t samples = editor.sample_count;
    const uint64_t size = as_sam ? samples : voice_file_size(samples);
    SaveTarget target;
    if (!resolve_target(save_target_path(editor.file_path, editor.save_format), target)) {
        save_failed();
        return;
    }
    if (!room_for(target.directory, size)) return;
    begin_progress(progress_save_file);
    const bool saved = replace_file(target, size, as_sam ? FileWriter(write_work_area_sam)
                                                         : FileWriter(write_work_area_voice));
    end_progress();
    if (!saved) save_failed();
}

void save_buffer_file() {
    const int number = editor.save_buffer;
    if (!buffer_exists(number)) {
        editor.message_code = message_missing_buffer;
        return;
    }
    const std::string buffer_name = buffer_file_name(number);
    const uint64_t samples = buffer_length(number);
    const uint64_t size = voice_file_size(samples);
    SaveTarget target;
    if (!resolve_target(buffer_save_name(number), target)) {
        save_failed();
        return;
    }
    if (!room_for(target.directory, size)) return;
    begin_progress(progress_save_buffer);
    const bool saved = replace_file(target, size, [&](std::FILE* file, uint8_t* block) {
        std::FILE* buffer = open_scratch_file(buffer_name, "rb");
        if (buffer == nullptr) return false;
        write_voice_header(file, standard_voice_header());
        write_sound_blocks(buffer, file, samples, current_time_constant(), block);
        std::fclose(buffer);
        return true;
    });
    end_progress();
    if (!saved) save_failed();
}

void recover_interrupted_save() {
    std::FILE* journal = find_scratch_file(save_journal_file);
    if (journal != nullptr) {
        // Read one byte more than a journal can hold, so that a longer file
        // is told apart.
        std::string text(longest_journal + 1, '\0');
        const std::size_t got = std::fread(text.data(), 1, text.size(), journal);
        std::fclose(journal);
        text.resize(got);
        // The last byte ends the path: the path itself may hold newlines.
        if (got >= 2 && got <= longest_journal && text.back() == '\n') {
            const std::string path = text.substr(0, got - 1);
            if (is_save_temporary_path(path) && is_plain_file(path)) delete_file(path);
        }
    }
    delete_scratch_file(save_journal_file);
}
