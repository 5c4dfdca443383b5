#include "sound/saving.h"

#include <algorithm>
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
#include "sound/name_endings.h"
#include "sound/sam_format.h"
#include "sound/scratch_store.h"
#include "sound/voice_format.h"
#include "sound/wav_format.h"

namespace {

constexpr uint64_t save_margin = 50;
// The longest journal: a path as long as the system resolves (PATH_MAX), the
// zero byte and state of an in-place save, the longest name and the newline.
constexpr std::size_t longest_journal = 4096 + 2 + 255 + 1;
// Symbolic links followed from the saved name before the save gives up, as
// many as the system itself follows.
constexpr int most_links = 40;
// The pieces in which a start finishes an in-place copy.
constexpr std::size_t recovery_piece = 4096;

// Writes the new file's bytes into target through block; false when its
// sources could not be opened.
using FileWriter = std::function<bool(std::FILE* target, uint8_t* block)>;

// The file a save writes: a name in a directory, links followed.
struct SaveTarget {
    std::string directory;  // resolved, for the journal
    int handle = -1;        // that directory, held for the whole save
    std::string name;
    NameFacts found;        // what stands under the name now
};

// A journal as the saving code writes it, read back.
struct JournalEntry {
    std::string temporary;  // path
    bool in_place = false;
    char state = 0;
    std::string target;  // name, in the temporary file's directory
};

std::string in_directory(const std::string& directory, const std::string& name) {
    return directory == "/" ? directory + name : directory + "/" + name;
}

std::string directory_part(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
}

std::string name_part(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool is_plain_name(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

std::string temporary_name(int number) {
    std::array<char, 8> digits{};
    std::snprintf(digits.data(), digits.size(), "%02d", number % save_temporary_names);
    return save_temporary_prefix + std::string(digits.data());
}

// The directory of path resolved and held open, the name in it.
bool open_target(const std::string& path, SaveTarget& target) {
    target.name = name_part(path);
    if (!is_plain_name(target.name)) return false;
    target.directory = resolved_directory(directory_part(path));
    if (target.directory.empty()) return false;
    close_directory(target.handle);
    target.handle = open_directory(target.directory);
    return target.handle >= 0;
}

// From the name through its symbolic links, each read from the directory of
// the link, to the file they end at, which may not exist yet. False when
// the end is anything but a regular file or nothing.
bool follow_links(SaveTarget& target) {
    for (int followed = 0; followed <= most_links; ++followed) {
        target.found = name_facts_at(target.handle, target.name);
        if (target.found.kind != NameKind::symbolic_link) {
            return target.found.kind == NameKind::plain_file || target.found.kind == NameKind::missing;
        }
        const std::string text = link_text_at(target.handle, target.name);
        if (text.empty()) return false;
        if (!open_target(text.starts_with('/') ? text : in_directory(target.directory, text), target)) return false;
    }
    return false;
}

// The target of a save to path. A directory identity given (not 0 and 0)
// must be that of path's directory as it is now: a directory moved away
// and another one made under its name is not where the file was.
bool find_target(const std::string& path, const FileIdentity& directory, SaveTarget& target) {
    if (!open_target(path, target)) return false;
    if (directory != FileIdentity{} && directory_identity(target.handle) != directory) return false;
    return follow_links(target);
}

// The free-space rule, asked of the file system the file goes to.
bool room_for(const std::string& directory, uint64_t bytes) {
    return enough_free_space_at(directory, bytes + save_margin);
}

std::string journal_text(const std::string& temporary_path, const SaveTarget& target, bool in_place) {
    std::string text = temporary_path;
    if (in_place) text += std::string(1, '\0') + save_journal_writing + target.name;
    return text + "\n";
}

bool write_journal(const std::string& text) {
    std::FILE* journal = open_scratch_file(save_journal_file, "wb");
    if (journal == nullptr) return false;
    bool written = std::fwrite(text.data(), 1, text.size(), journal) == text.size();
    written = flush_to_disk(journal) && written;
    return std::fclose(journal) == 0 && written;
}

// The one byte that tells the next start to finish the copy instead of
// removing the temporary file.
bool mark_journal_complete(const std::string& temporary_path) {
    std::FILE* journal = open_scratch_file(save_journal_file, "rb+");
    if (journal == nullptr) return false;
    bool marked = std::fseek(journal, static_cast<long>(temporary_path.size() + 1), SEEK_SET) == 0 &&
                  std::fputc(save_journal_complete, journal) != EOF;
    marked = flush_to_disk(journal) && marked;
    return std::fclose(journal) == 0 && marked;
}

// A new temporary file beside the target, named in the journal before it is
// made, so that a save killed at any moment leaves nothing the next start
// does not find. A name already taken (another save, a link, whatever it
// is) is left alone and the next one tried. nullptr when none can be had.
// A file that is to replace another one is private until it has that one's
// owner and mode; a new file gets the mode any new file gets.
std::FILE* create_temporary(const SaveTarget& target, bool in_place, std::string& temporary) {
    const unsigned permissions = target.found.kind == NameKind::missing ? 0666u : 0600u;
    for (int number = 0; number < save_temporary_names; ++number) {
        temporary = temporary_name(number);
        if (!write_journal(journal_text(in_directory(target.directory, temporary), target, in_place))) return nullptr;
        bool taken = false;
        std::FILE* file = create_new_file_at(target.handle, temporary, permissions, taken);
        if (file != nullptr || !taken) return file;
    }
    return nullptr;
}

// The safe replace: journal, the complete new file under the temporary name,
// on the disk, then one rename over the target, which it takes the owner,
// group and mode of. A file of more than one name (hard links) is instead
// written over in place from the complete temporary file, so that every
// name keeps the new content: the journal then says the temporary file is
// complete, and a start after a kill finishes the copy. On any failure
// before the target changed it is as it was and the temporary file is gone;
// a copy that failed midway keeps the temporary file, the one whole copy of
// the new content, and the journal.
bool replace_file(const SaveTarget& target, uint64_t size, const FileWriter& write) {
    const bool replaces = target.found.kind == NameKind::plain_file;
    const bool in_place = replaces && target.found.links > 1;
    HeapBlock block = take_block(stream_block + 10);
    std::string temporary;
    std::FILE* file = create_temporary(target, in_place, temporary);
    if (file == nullptr) {
        delete_scratch_file(save_journal_file);
        return false;
    }
    // Where the system permits no owner or mode, the new file stays the
    // saving user's and private: never more open than the old one.
    if (replaces && !in_place) {
        take_owner_and_mode(file, target.found.owner, target.found.group, target.found.permissions);
    }
    bool saved = write(file, block.get());
    saved = flush_to_disk(file) && saved;
    // A source that ended early or a write that failed leaves it short.
    saved = saved && std::ferror(file) == 0 && open_file_length(file) == static_cast<int64_t>(size);
    saved = std::fclose(file) == 0 && saved;
    bool torn = false;
    if (saved && in_place) {
        saved = mark_journal_complete(in_directory(target.directory, temporary));
        const CopyOutcome copy = saved ? copy_file_over_at(target.handle, temporary, target.name, block.get(),
                                                           stream_block)
                                       : CopyOutcome::untouched;
        saved = copy == CopyOutcome::copied;
        torn = copy == CopyOutcome::torn;
    } else if (saved) {
        saved = rename_file_at(target.handle, temporary, target.name);
    }
    if (torn) return false;
    if (in_place || !saved) delete_file_at(target.handle, temporary);
    sync_directory_at(target.handle);
    delete_scratch_file(save_journal_file);
    if (saved) saved_file_written(in_directory(target.directory, target.name));
    return saved;
}

void save_failed() { editor.message_code = message_save_failed; }

// Both saves show their progress text themselves, not from the command
// table: only once the target is found and its own file system has room.
// True when the file was written.
bool save_to(const std::string& path, const FileIdentity& directory, uint64_t size, MessageCode progress,
             const FileWriter& write) {
    SaveTarget target;
    bool saved = false;
    if (!find_target(path, directory, target)) {
        save_failed();
    } else if (room_for(target.directory, size)) {
        begin_progress(progress);
        saved = replace_file(target, size, write);
        end_progress();
        if (saved) {
            editor.paths_of_this_run.push_back(path);
        } else {
            save_failed();
        }
    }
    close_directory(target.handle);
    return saved;
}

bool read_journal(JournalEntry& entry) {
    std::FILE* journal = find_scratch_file(save_journal_file);
    if (journal == nullptr) return false;
    // Read one byte more than a journal can hold, so that a longer file is
    // told apart.
    std::string text(longest_journal + 1, '\0');
    const std::size_t got = std::fread(text.data(), 1, text.size(), journal);
    std::fclose(journal);
    text.resize(got);
    // The last byte ends the line: the paths themselves may hold newlines.
    if (got < 2 || got > longest_journal || text.back() != '\n') return false;
    text.pop_back();
    const std::size_t zero = text.find('\0');
    entry.temporary = text.substr(0, zero);
    if (!is_save_temporary_path(entry.temporary)) return false;
    if (zero == std::string::npos) return true;
    entry.in_place = true;
    if (zero + 1 >= text.size()) return false;
    entry.state = text[zero + 1];
    entry.target = text.substr(zero + 2);
    const bool known_state = entry.state == save_journal_writing || entry.state == save_journal_complete;
    return known_state && is_plain_name(entry.target) &&
           !is_save_temporary_path(in_directory(directory_part(entry.temporary), entry.target));
}

// Only regular files of the journal's names in the temporary file's
// directory, reached without a symbolic link anywhere, are touched.
void finish_interrupted_save(const JournalEntry& entry) {
    const int directory = open_directory_without_links(directory_part(entry.temporary));
    if (directory < 0) return;
    const std::string temporary = name_part(entry.temporary);
    bool done = name_facts_at(directory, temporary).kind == NameKind::plain_file;
    if (entry.in_place) done = done && name_facts_at(directory, entry.target).kind == NameKind::plain_file;
    if (done && entry.state == save_journal_complete) {
        // The temporary file holds the only whole copy of the new content
        // until the target has all of it. No heap block: the end after a
        // failed one runs this recovery too.
        std::array<uint8_t, recovery_piece> piece{};
        done = copy_file_over_at(directory, temporary, entry.target, piece.data(), piece.size()) ==
               CopyOutcome::copied;
    }
    if (done) {
        delete_file_at(directory, temporary);
        sync_directory_at(directory);
    }
    close_directory(directory);
}

bool write_work_area_voice(std::FILE* target, uint8_t* block) {
    std::FILE* header = nullptr;
    std::FILE* data = nullptr;
    bool opened = open_scratch_files({{&header, header_file, "rb"}, {&data, work_area_file, "rb"}});
    if (opened) {
        VoiceHeader loaded_header;
        opened = read_exactly(header, loaded_header.bytes, voice_header_size);
        write_voice_header(target, loaded_header);
        std::fseek(data, work_area_data_offset, SEEK_SET);
        opened = write_sound_blocks(data, target, editor.sample_count, current_time_constant(), block) && opened;
    }
    close_scratch_files({header, data});
    return opened;
}

bool write_work_area_sam(std::FILE* target, uint8_t* block) {
    std::FILE* data = open_scratch_file(work_area_file, "rb");
    if (data == nullptr) return false;
    std::fseek(data, work_area_data_offset, SEEK_SET);
    const bool read = write_sam_samples(data, target, editor.sample_count, block);
    std::fclose(data);
    return read;
}

bool write_work_area_wav(std::FILE* target, uint8_t* block) {
    std::FILE* data = open_scratch_file(work_area_file, "rb");
    if (data == nullptr) return false;
    std::fseek(data, work_area_data_offset, SEEK_SET);
    const uint64_t samples = editor.sample_count;
    write_wav_header(target, samples, static_cast<uint32_t>(true_rate_from_time_constant(current_time_constant())));
    const bool read = copy_bytes(data, target, samples, block);
    write_wav_end(target, samples);
    std::fclose(data);
    return read;
}

}  // namespace

std::string save_target_path(const std::string& loaded_path, uint8_t save_format) {
    const std::string stem = loaded_path.substr(0, loaded_path.size() < 4 ? 0 : loaded_path.size() - 4);
    if (save_format == 0) return has_ending(loaded_path, sam_ending) ? stem + voice_ending : loaded_path;
    const std::string ending = save_format == 1 ? sam_ending : wav_ending;
    if (has_ending(loaded_path, ending)) return loaded_path;
    const bool replaced = has_ending(loaded_path, voice_ending) ||
                          (save_format == 2 && has_ending(loaded_path, sam_ending));
    return replaced ? stem + ending : loaded_path + ending;
}

std::string numbered_converted_path(const std::string& source_path, uint8_t save_format, int number) {
    const std::string name = name_part(source_path);
    const std::size_t dot = name.rfind('.');
    const std::string stem = source_path.substr(0, source_path.size() - name.size() + std::min(dot, name.size()));
    const std::array<const char*, 3> endings{".VOC", ".SAM", ".WAV"};
    return stem + (number == 1 ? "" : "-" + std::to_string(number)) + endings.at(save_format);
}

std::string converted_save_path(const std::string& loaded_path, uint8_t save_format) {
    const int directory = open_directory(directory_part(loaded_path));
    // Without its directory the save fails anyway, at the first name.
    if (directory < 0) return numbered_converted_path(loaded_path, save_format, 1);
    std::string path;
    for (int number = 1;; ++number) {
        path = numbered_converted_path(loaded_path, save_format, number);
        if (path == loaded_path) continue;
        if (name_facts_at(directory, name_part(path)).kind == NameKind::missing) break;
        const std::vector<std::string>& ours = editor.paths_of_this_run;
        if (std::find(ours.begin(), ours.end(), path) != ours.end()) break;
    }
    close_directory(directory);
    return path;
}

std::string buffer_save_name(int number) {
    std::array<char, 24> name{};
    std::snprintf(name.data(), name.size(), "PUFF_%03d.VOC", number);
    return name.data();
}

std::string save_temporary_path(const std::string& directory, int number) {
    return in_directory(directory, temporary_name(number));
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

void save_work_area_file() {
    const uint64_t samples = editor.sample_count;
    const std::array<uint64_t, 3> sizes{voice_file_size(samples), samples, wav_file_size(samples)};
    const std::array<FileWriter, 3> writers{write_work_area_voice, write_work_area_sam, write_work_area_wav};
    const uint64_t size = sizes.at(editor.save_format);
    const FileIdentity loaded{editor.loaded_directory_device, editor.loaded_directory_inode};
    const bool converted = editor.loaded_file_converted;
    const std::string target = converted ? converted_save_path(editor.file_path, editor.save_format)
                                         : save_target_path(editor.file_path, editor.save_format);
    const bool saved = save_to(target, loaded, size, progress_save_file, writers.at(editor.save_format));
    if (saved) editor.work_area_changed = false;
    if (saved && converted) editor.file_name = name_part(target);
}

void save_buffer_file() {
    const int number = editor.save_buffer;
    if (!buffer_exists(number)) {
        editor.message_code = message_missing_buffer;
        return;
    }
    const std::string buffer_name = buffer_file_name(number);
    const uint64_t samples = buffer_length(number);
    // Beside the loaded file, never among the scratch files of the work
    // directory; under the same guard as File Save's.
    const FileIdentity loaded{editor.loaded_directory_device, editor.loaded_directory_inode};
    save_to(in_directory(directory_part(editor.file_path), buffer_save_name(number)), loaded,
            voice_file_size(samples), progress_save_buffer,
            [&](std::FILE* file, uint8_t* block) {
                std::FILE* buffer = open_scratch_file(buffer_name, "rb");
                if (buffer == nullptr) return false;
                write_voice_header(file, standard_voice_header());
                const bool read = write_sound_blocks(buffer, file, samples, current_time_constant(), block);
                std::fclose(buffer);
                return read;
            });
}

void recover_interrupted_save() {
    JournalEntry entry;
    if (read_journal(entry)) finish_interrupted_save(entry);
    delete_scratch_file(save_journal_file);
}
