/*
 * Gives the rest of the editor its scratch files through one directory handle, so a scratch name
 * means the same file even if the process changes its current directory. take_scratch_directory
 * has to succeed first for a locked directory; before it, and again after
 * release_scratch_directory, names resolve in the current directory. A pass writes its result
 * through a stdio stream, checks for failure once when the stream is closed, and only then renames
 * the file into place or deletes it. Failures reach the user through editor.message_code, where
 * the last one set stands. The undo history joins in through three optional hooks for buffers,
 * disk space and loads.
 */
#include "sound/scratch_store.h"

#include <algorithm>
#include <array>

#include "core/editor_state.h"
#include "platform/disk.h"

namespace {

constexpr int numbered_files = 1000;  // "000.tmp" to "999.tmp"

// Every file of a fixed name the editor writes in its directory, for both
// clean-ups. The lock file is not among them: it is held while they run.
constexpr const char* scratch_file_names[] = {
    work_area_file, header_file,   play_file_name,    pass_file,       rebuild_file,
    recording_file, unused_scratch_file, save_journal_file, new_header_file, probe_file,
    kept_bytes_file, exchange_file, new_session_file, session_file,
};

// Until start-up takes the directory, the scratch files are those of the
// current directory (tests drive the store so).
int scratch_directory = current_directory_handle();
// -1 means no directory is held, which release_scratch_directory tests. scratch_directory cannot
// serve for that, since it holds a usable handle at all times.
int held_directory = -1;
int lock_descriptor = -1;
BufferKeeper buffer_keeper = nullptr;
SpaceGiver space_giver = nullptr;
void (*load_hook)() = nullptr;

void delete_numbered_files() {
    for (int number = 0; number < numbered_files; ++number) delete_scratch_file(buffer_file_name(number));
    for (int number = 0; number < undo_files; ++number) delete_scratch_file(undo_file_name(number));
}

// A stale probe of a killed run goes when it is ours to remove: a file, a
// pipe or an empty directory, never a link or what it names.
Removal remove_stale_probe() {
    const NameKind kind = name_facts_at(scratch_directory, probe_file).kind;
    // A name that vanished since the failed creation counts as removed, so the caller goes on to
    // its second attempt.
    if (kind == NameKind::missing) return Removal::removed;
    if (kind != NameKind::plain_file && kind != NameKind::pipe && kind != NameKind::directory) return Removal::kept;
    return remove_entry_at(scratch_directory, probe_file, kind == NameKind::directory);
}

// The probe file is made anew, written, flushed and deleted again; it never
// writes into anything that was there before.
ScratchDirectory directory_takes_a_file() {
    bool taken = false;
    // taken tells a name that already exists from a directory that accepts no new file; only the
    // first is worth a removal and a second attempt.
    std::FILE* probe = create_new_file_at(scratch_directory, probe_file, 0666, taken);
    if (probe == nullptr && taken) {
        const Removal removal = remove_stale_probe();
        if (removal != Removal::removed) {
            return removal == Removal::unwritable ? ScratchDirectory::unwritable : ScratchDirectory::probe_in_the_way;
        }
        probe = create_new_file_at(scratch_directory, probe_file, 0666, taken);
    }
    // There is no third attempt: a name that is taken again after the removal is reported as in
    // the way.
    if (probe == nullptr) return taken ? ScratchDirectory::probe_in_the_way : ScratchDirectory::unwritable;
    // fputc returns the byte it wrote, here 0, or EOF on failure. The flush pushes that byte out
    // of the stream's buffer, so that a write error shows now.
    bool written = std::fputc(0, probe) == 0 && std::fflush(probe) == 0;
    // fclose stands first in the condition so that the stream is closed even when the write
    // failed.
    written = std::fclose(probe) == 0 && written;
    delete_file_at(scratch_directory, probe_file);
    // The name must also be gone afterwards: a directory where files can be made but not deleted
    // is of no use for scratch files and is refused.
    return written && name_facts_at(scratch_directory, probe_file).kind == NameKind::missing ? ScratchDirectory::ready
                                                                                       : ScratchDirectory::unwritable;
}

ScratchDirectory refusal_of(LockResult lock) {
    switch (lock) {
        case LockResult::held_elsewhere: return ScratchDirectory::locked;
        case LockResult::not_supported: return ScratchDirectory::no_locking;
        case LockResult::in_the_way: return ScratchDirectory::lock_in_the_way;
        default: return ScratchDirectory::unwritable;
    }
}

// Modes starting with 'w' create or empty the file, so nothing old is lost by deleting it after a
// failure. "rb" and "rb+" open existing content, which has to survive.
bool is_written(const char* mode) { return mode[0] == 'w'; }

}  // namespace

ScratchDirectory take_scratch_directory(const std::string& path) {
    // Lets go of a directory taken earlier, so that a second call leaks neither its handle nor its
    // lock.
    release_scratch_directory();
    const int directory = open_directory(path);
    if (directory < 0) return ScratchDirectory::unwritable;
    int descriptor = -1;
    const LockResult lock = lock_file_at(directory, lock_file, descriptor);
    if (lock != LockResult::taken) {
        // The handle is not yet in held_directory, so release_scratch_directory would not close
        // it.
        close_directory(directory);
        return refusal_of(lock);
    }
    held_directory = directory;
    // Set before the probe, because directory_takes_a_file works on scratch_directory.
    scratch_directory = directory;
    lock_descriptor = descriptor;
    const ScratchDirectory probed = directory_takes_a_file();
    // A refusal leaves no lock file behind.
    if (probed != ScratchDirectory::ready) release_scratch_directory();
    return probed;
}

void release_scratch_directory() {
    if (held_directory < 0) return;
    // Deleted while still locked: an editor that opened it meanwhile finds
    // its lock on a file no longer at the name and takes a new one.
    delete_file_at(held_directory, lock_file);
    release_lock(lock_descriptor);
    close_directory(held_directory);
    lock_descriptor = -1;
    held_directory = -1;
    // From here on scratch names resolve in the current directory, so any clean-up of the held one
    // has to run before the release.
    scratch_directory = current_directory_handle();
}

std::FILE* open_scratch_file(const std::string& name, const char* mode) {
    std::FILE* file = open_file_at(scratch_directory, name, mode);
    if (file == nullptr) editor.message_code = message_work_files;
    return file;
}

std::FILE* find_scratch_file(const std::string& name) { return open_file_at(scratch_directory, name, "rb"); }

bool open_scratch_files(std::initializer_list<ScratchOpening> openings) {
    // All pointers are cleared first, since the undo loop below takes the first null one as the
    // end of what was opened.
    for (const ScratchOpening& opening : openings) *opening.file = nullptr;
    for (const ScratchOpening& opening : openings) {
        *opening.file = open_scratch_file(opening.name, opening.mode);
        if (*opening.file != nullptr) continue;
        for (const ScratchOpening& opened : openings) {
            if (*opened.file == nullptr) break;
            std::fclose(*opened.file);
            *opened.file = nullptr;
            if (is_written(opened.mode)) delete_scratch_file(opened.name);
        }
        return false;
    }
    return true;
}

void close_scratch_files(std::initializer_list<std::FILE*> files) {
    for (std::FILE* file : files) {
        if (file != nullptr) std::fclose(file);
    }
}

void delete_scratch_file(const std::string& name) { delete_file_at(scratch_directory, name); }

bool rename_scratch_file(const std::string& source, const std::string& target) {
    if (rename_file_at(scratch_directory, source, target)) return true;
    editor.message_code = message_work_files;
    return false;
}

bool exchange_scratch_files(const std::string& first, const std::string& second) {
    if (exchange_files_at(scratch_directory, first, second, exchange_file)) return true;
    editor.message_code = message_work_files;
    return false;
}

bool sync_scratch_file(const std::string& name) {
    // Opened directly and not through open_scratch_file, so a failure is told by the result alone
    // and message_code stays as it is.
    std::FILE* file = open_file_at(scratch_directory, name, "rb");
    if (file == nullptr) return false;
    const bool synced = flush_to_disk(file);
    std::fclose(file);
    return synced;
}

void sync_scratch_directory() { sync_directory_at(scratch_directory); }

NameFacts scratch_name_facts(const std::string& name) { return name_facts_at(scratch_directory, name); }

int64_t scratch_file_length(const std::string& name) { return file_length_at(scratch_directory, name); }

uint32_t free_disk_space() { return free_disk_space_at(scratch_directory); }

std::string undo_file_name(int number) {
    std::array<char, 16> name{};
    // Numbers 0 to 999 give 11 characters, which fit with their end mark: 7 becomes "undo007.tmp".
    std::snprintf(name.data(), name.size(), "undo%03d.tmp", number);
    return name.data();
}

std::string buffer_file_name(int number) {
    std::array<char, 16> name{};
    std::snprintf(name.data(), name.size(), "%03d.tmp", number);
    return name.data();
}

bool buffer_exists(int number) {
    // Asked without a message: a missing buffer has its own.
    std::FILE* file = find_scratch_file(buffer_file_name(number));
    if (file == nullptr) return false;
    std::fclose(file);
    return true;
}

uint64_t buffer_length(int number) {
    const int64_t length = scratch_file_length(buffer_file_name(number));
    // A missing buffer and an empty one both give 0; buffer_exists tells them apart.
    return length < 0 ? 0 : static_cast<uint64_t>(length);
}

namespace {

// The free space is at most 4294967295, so a larger bound never passes.
bool room_beyond(uint32_t free_bytes, uint64_t bound) {
    if (bound < uint64_t{free_bytes}) return true;
    editor.message_code = message_disk_full;
    return false;
}

}  // namespace

bool enough_free_space(uint64_t bound) {
    const uint64_t free_bytes = free_disk_space();
    // Asks for one byte more than the gap because the rule is strict: with 1000 bytes free and a
    // bound of 1500 it asks for 501, and 1501 free then passes.
    if (space_giver != nullptr && bound >= free_bytes) space_giver(bound - free_bytes + 1);
    // The giver's answer is not used; the free space is measured again, and that figure decides.
    return room_beyond(free_disk_space(), bound);
}

bool enough_free_space_at(const std::string& directory, uint64_t bound) {
    // The space giver is not called here, so a refusal leaves the undo history alone.
    return room_beyond(free_disk_space_of(directory), bound);
}

bool growth_allowed(uint64_t new_sample_count) {
    // The largest count is 16777213; with the 2 bytes added for time constant and pack, the block
    // length is 16777215, the most three bytes hold.
    if (new_sample_count <= max_work_area_samples) return true;
    editor.message_code = message_too_long;
    return false;
}

void seal_work_area(const char* name) {
    std::FILE* file = open_scratch_file(name, "rb+");
    if (file == nullptr) return;
    const int64_t size = open_file_length(file);
    // The 31 bytes are the 30 before the time constant and the terminator. For 1000 samples the
    // file has 1033 bytes and the length is 1002, stored low byte first as EA 03 00. The file must
    // already have at least its 33 bytes of overhead, or the subtraction wraps.
    const uint32_t length = static_cast<uint32_t>(size - 31);
    std::fseek(file, work_area_length_offset, SEEK_SET);
    std::fputc(static_cast<int>(length & 0xFF), file);
    std::fputc(static_cast<int>((length >> 8) & 0xFF), file);
    std::fputc(static_cast<int>((length >> 16) & 0xFF), file);
    std::fclose(file);
    editor.sample_count = static_cast<uint32_t>(size - work_area_overhead);
}

bool read_exactly(std::FILE* file, uint8_t* into, std::size_t count) {
    return std::fread(into, 1, count, file) == count;
}

void work_files_unreadable() { editor.message_code = message_work_files_unreadable; }

bool finish_written_file(std::FILE* file) {
    const bool written = file != nullptr && close_written_file(file);
    if (!written) editor.message_code = message_disk_full;
    return written;
}

bool finish_grown_work_area(std::FILE* file, uint64_t old_size, bool read) {
    // finish_written_file comes first in the condition so that the stream is closed even when read
    // is false.
    if (finish_written_file(file) && read) return true;
    if (!read) work_files_unreadable();
    // The stream is closed first, so that nothing it still held is written
    // after the cut. The old last byte lies in space the file already had.
    if (old_size < work_area_overhead) return false;
    std::FILE* work_area = open_scratch_file(work_area_file, "rb+");
    if (work_area == nullptr) return false;
    truncate_open_file(work_area, static_cast<int64_t>(old_size));
    // For an old size of 1033 the terminator belongs at offset 1032, where the failed pass may
    // already have put a sample.
    std::fseek(work_area, static_cast<long>(old_size - 1), SEEK_SET);
    std::fputc(0, work_area);
    std::fclose(work_area);
    return false;
}

bool install_scratch_file(std::FILE* new_file, const std::string& name, const std::string& target, bool read) {
    const bool written = finish_written_file(new_file);
    // Set after the file is finished, so that an unreadable source replaces the disk-full message
    // when both happened.
    if (!read) work_files_unreadable();
    if (read && written && rename_scratch_file(name, target)) return true;
    delete_scratch_file(name);
    return false;
}

void set_buffer_keeper(BufferKeeper keeper) { buffer_keeper = keeper; }
void set_space_giver(SpaceGiver giver) { space_giver = giver; }
void set_load_hook(void (*hook)()) { load_hook = hook; }

bool install_buffer_file(std::FILE* new_file, const std::string& name, int number, bool read) {
    // Handed on before the stream is touched, because finish_written_file closes it and must run
    // only once. With a keeper set, it receives a complete, closed file.
    if (buffer_keeper == nullptr) return install_scratch_file(new_file, name, buffer_file_name(number), read);
    const bool written = finish_written_file(new_file);
    if (!read) work_files_unreadable();
    if (read && written && buffer_keeper(name, number)) return true;
    delete_scratch_file(name);
    return false;
}

namespace {

void delete_loaded_files() {
    delete_scratch_file(new_header_file);
    delete_scratch_file(pass_file);
}

}  // namespace

bool install_loaded_files(std::FILE* header, std::FILE* work_area) {
    // Both streams are finished before either result is looked at, so that neither stays open when
    // the other failed.
    const bool header_written = finish_written_file(header);
    const bool work_area_written = finish_written_file(work_area);
    if (!header_written || !work_area_written) {
        delete_loaded_files();
        return false;
    }
    // seal_work_area sets sample_count to the new file's count, so the old one is kept for the
    // case that the rename fails and the old work area stays.
    const uint32_t kept_count = editor.sample_count;
    // Sealed under its temporary name, so that "daten.tmp" is replaced by a file whose length
    // field is already right.
    seal_work_area(pass_file);
    if (load_hook != nullptr) load_hook();
    // The work area goes first: when its rename fails, the old header has not been touched and
    // still matches the old work area.
    if (rename_scratch_file(pass_file, work_area_file)) {
        rename_scratch_file(new_header_file, header_file);
        return true;
    }
    editor.sample_count = kept_count;
    delete_loaded_files();
    return false;
}

void discard_loaded_files(std::FILE* header, std::FILE* work_area) {
    // Either stream may be null, as when a load stopped before opening it.
    if (header != nullptr) std::fclose(header);
    if (work_area != nullptr) std::fclose(work_area);
    delete_loaded_files();
    editor.message_code = message_unreadable;
}

// block must hold at least piece bytes. A count of 100000 with a piece of 40000 goes in steps of
// 40000, 40000 and 20000; a count of 0 reads nothing and gives true. A failed write does not show
// in the result: it stays in the target's error flag, for finish_written_file to find.
bool copy_bytes(std::FILE* source, std::FILE* target, uint64_t count, uint8_t* block, uint32_t piece) {
    while (count > 0) {
        const std::size_t wanted = count < piece ? static_cast<std::size_t>(count) : piece;
        const std::size_t got = std::fread(block, 1, wanted, source);
        std::fwrite(block, 1, got, target);
        if (got < wanted) return false;
        count -= got;
    }
    return true;
}

// Buffers never outlive a run: start-up and both ends remove every numbered
// file, so a later run never finds a stale one.
void delete_scratch_files() {
    delete_numbered_files();
    for (const char* name : scratch_file_names) delete_scratch_file(name);
}

bool keep_work_area_bytes(uint64_t offset, uint64_t count, uint8_t* block, uint32_t block_size, uint64_t& size) {
    std::FILE* work = nullptr;
    std::FILE* copy = nullptr;
    if (!open_scratch_files({{&work, work_area_file, "rb"}, {&copy, kept_bytes_file, "wb"}})) return false;
    const int64_t length = open_file_length(work);
    size = length < 0 ? 0 : static_cast<uint64_t>(length);
    // Clipped to the file: with a size of 1033, offset 1000 and count 100 give 33 bytes. An offset
    // at or past the end copies nothing, leaves "alt.tmp" empty and still succeeds.
    const uint64_t end = std::min(offset + count, size);
    bool read = length >= 0 && std::fseek(work, static_cast<long>(offset), SEEK_SET) == 0;
    if (read && end > offset) read = copy_bytes(work, copy, end - offset, block, block_size);
    std::fclose(work);
    const bool written = finish_written_file(copy);
    // Comes after finish_written_file for the same reason as in install_scratch_file: the read
    // failure is the message that stands.
    if (!read) work_files_unreadable();
    if (read && written) return true;
    delete_scratch_file(kept_bytes_file);
    return false;
}

bool put_kept_bytes_back(const std::string& from, uint64_t offset, uint64_t size, uint8_t* block,
                         uint32_t block_size, const std::string& into) {
    std::FILE* source = nullptr;
    std::FILE* target = nullptr;
    if (!open_scratch_files({{&source, from, "rb"}, {&target, into, "rb+"}})) return false;
    const int64_t count = open_file_length(source);
    bool done = count >= 0 && std::fseek(target, static_cast<long>(offset), SEEK_SET) == 0;
    if (done && count > 0) done = copy_bytes(source, target, static_cast<uint64_t>(count), block, block_size);
    std::fclose(source);
    // Cut only after a complete copy. This takes off whatever the failed rewrite had added beyond
    // the old size.
    done = done && truncate_open_file(target, static_cast<int64_t>(size));
    // The flush and the close below stand left of their &&, so both run even after an earlier step
    // failed.
    done = flush_to_disk(target) && done;
    done = finish_written_file(target) && done;
    // Sealing reopens the file by name, so it has to follow the close. It also brings sample_count
    // back in line with the restored size. The file the bytes came from is not deleted here.
    if (done) seal_work_area(into.c_str());
    return done;
}
