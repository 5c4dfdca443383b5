#pragma once
// The scratch files, the byte layout of the work area, and the shared
// operations on them. The scratch files live in the work directory (the one
// the editor was started in, or the one --scratch= chose), held open from
// start-up on (take_scratch_directory): every
// open, rename and delete of one goes through this store and acts there,
// wherever the process's current directory goes.
//
// "daten.tmp" (the work area):
//   0   26 bytes  VoiceHeader, the same bytes as "kopf.tmp"
//   26  1 byte    block type 1 (sound data)
//   27  3 bytes   block length = N + 2
//   30  1 byte    time constant
//   31  1 byte    pack = 0
//   32  N bytes   the samples
//   32+N 1 byte   terminator 0

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>

#include "platform/disk.h"  // NameFacts

inline constexpr const char* work_area_file = "daten.tmp";
inline constexpr const char* header_file = "kopf.tmp";
inline constexpr const char* play_file_name = "14041212.tmp";
inline constexpr const char* pass_file = "netad.tmp";
inline constexpr const char* rebuild_file = "2616.tmp";
inline constexpr const char* recording_file = "2616.voc";
inline constexpr const char* unused_scratch_file = "kelpa.tmp";
// An in-place rewrite of the work area keeps the old bytes it may change
// here until it has ended, so that a failed one can put them back.
inline constexpr const char* kept_bytes_file = "alt.tmp";
// A load writes its header here and its work area to "netad.tmp"; both take
// the places of "kopf.tmp" and "daten.tmp" only once both are complete.
inline constexpr const char* new_header_file = "fpok.tmp";
// Names the half-written file of a save while one runs (see sound/saving.h).
inline constexpr const char* save_journal_file = "sichern.tmp";
// Locked for the whole run, so that a second editor never works in the same
// directory; start-up writes and removes the probe to see the directory can
// hold the scratch files.
inline constexpr const char* lock_file = "sperre.tmp";
inline constexpr const char* probe_file = "probe.tmp";
// The name a file passes through where two cannot change places in one step.
inline constexpr const char* exchange_file = "tausch.tmp";

inline constexpr uint32_t work_area_data_offset = 32;  // first sample
inline constexpr uint32_t work_area_overhead = 33;     // header, block header, terminator
inline constexpr uint32_t work_area_length_offset = 27;
inline constexpr uint32_t work_area_time_constant_offset = 30;
inline constexpr uint32_t stream_block = 40000;

// The block length field has three bytes: a work area of more samples than
// this cannot be sealed. Every operation that grows the work area is refused
// before it writes when it would pass this.
inline constexpr uint32_t max_work_area_samples = 0xFFFFFF - 2;

enum class ScratchDirectory { ready, locked, unwritable, no_locking, lock_in_the_way, probe_in_the_way };
// At start-up, before anything is asked or written: hold the work directory
// open for the scratch files, lock it against a second editor and
// probe that it takes a file. locked: another editor holds it; unwritable:
// the lock or the probe file cannot be made; no_locking: its file system has
// no locks; lock_in_the_way, probe_in_the_way: something under that name,
// left from before, is not ours to remove (a link, a directory with entries,
// another user's file we cannot open or remove). A stale probe file, pipe or
// empty directory is removed. Only ready holds anything, and a refusal
// leaves no lock file of its own behind.
ScratchDirectory take_scratch_directory(const std::string& directory = ".");
// At an end: the lock file goes and the directory is let go.
void release_scratch_directory();

// The one open of a scratch file, in a stdio mode. A file that cannot be
// opened, or is no regular file, gives nullptr and message_work_files.
std::FILE* open_scratch_file(const std::string& name, const char* mode);
// The file opened for reading when there is one, without a message.
std::FILE* find_scratch_file(const std::string& name);
struct ScratchOpening {
    std::FILE** file;
    std::string name;
    const char* mode;
};
// Opens the files in the order given until one fails; then those opened are
// closed (the ones opened to be written deleted), every *file is nullptr and
// the answer is false, message_work_files. Files to be written come last.
bool open_scratch_files(std::initializer_list<ScratchOpening> openings);
// Closes each file that is open.
void close_scratch_files(std::initializer_list<std::FILE*> files);
// Deleting a missing scratch file is no error.
void delete_scratch_file(const std::string& name);
// One step; false with message_work_files when it cannot be done.
bool rename_scratch_file(const std::string& source, const std::string& target);
// The two scratch files change places (see exchange_files_at).
bool exchange_scratch_files(const std::string& first, const std::string& second);
// A scratch file's content, and then the directory's entries, put on the disk.
bool sync_scratch_file(const std::string& name);
void sync_scratch_directory();
// What a scratch name is, a link not followed.
NameFacts scratch_name_facts(const std::string& name);
// Length of a scratch file, -1 when there is none.
int64_t scratch_file_length(const std::string& name);
// Free bytes of the file system where the scratch files live.
uint32_t free_disk_space();

// The session record (edit/session_record.h) and its next version while
// that is written.
inline constexpr const char* session_file = "sitzung.tmp";
inline constexpr const char* new_session_file = "gnuztis.tmp";
// "undo%03d.tmp": the files of the undo history (edit/history.h).
inline constexpr int undo_files = 1000;
std::string undo_file_name(int number);

// "%03d.tmp" of a buffer number.
std::string buffer_file_name(int number);
// A buffer exists when its file opens for reading.
bool buffer_exists(int number);
// A buffer's file length in bytes, which is its sample count; 0 when there is
// no such buffer.
uint64_t buffer_length(int number);

// The free-space rule: true when free_disk_space() is strictly greater than
// the bytes to be written plus the margin; otherwise message_disk_full.
bool enough_free_space(uint64_t bound);
// The same rule asked of the file system that holds another directory.
bool enough_free_space_at(const std::string& directory, uint64_t bound);
// The growth limit: true when new_sample_count fits a work area; otherwise
// message_too_long.
bool growth_allowed(uint64_t new_sample_count);

// After a file that is or becomes the work area reached its final size S:
// length field = S - 31, sample_count = S - 33.
void seal_work_area(const char* name);

// Up to count bytes from the file's position; true when all of them came. A
// read error and a file that ends before them alike give false: every
// scratch file the program reads has a length it knows.
bool read_exactly(std::FILE* file, uint8_t* into, std::size_t count);
// Sets message_work_files_unreadable: a scratch file could not be read.
void work_files_unreadable();

// The end of every scratch file the program writes: flush and close it.
// False, with message_disk_full, when any write to it failed (the disk filled):
// the stream's error flag is sticky, so this one look at the end of a pass
// sees every write that failed during it. A file that never opened fails.
bool finish_written_file(std::FILE* file);
// The end of a pass that grew "daten.tmp" in place from old_size bytes. When
// a write failed, or a source of the pass could not be read (read false),
// the file is cut back to old_size and its last byte is the terminator again:
// the work area is as it was before the pass, its length field and
// sample_count untouched. False, with message_disk_full or
// message_work_files_unreadable, then.
bool finish_grown_work_area(std::FILE* file, uint64_t old_size, bool read = true);
// The end of a pass that wrote a new file under the scratch name `name` to
// take the place of `target`: when its sources were read (read) and every
// write went, it is renamed over target in one step. Otherwise it is
// deleted and target stays as it was: false with message_work_files_unreadable,
// message_disk_full or, when the rename failed, message_work_files.
bool install_scratch_file(std::FILE* new_file, const std::string& name, const std::string& target, bool read);
// The same for a buffer's new file: it takes the place of buffer number's
// file through the keeper when one is set (the undo history keeps the old
// one), else by one rename.
using BufferKeeper = bool (*)(const std::string& new_name, int number);
void set_buffer_keeper(BufferKeeper keeper);
bool install_buffer_file(std::FILE* new_file, const std::string& name, int number, bool read);
// When the free-space rule would refuse, it asks the giver for the bytes
// missing (the undo history drops its oldest steps, if together they hold
// that many; else it drops none and says false), and then looks again.
using SpaceGiver = bool (*)(uint64_t bytes);
void set_space_giver(SpaceGiver giver);
// Called just before a load's work area takes the place of the old one
// (the undo history, whose steps belong to the old one, is cleared).
void set_load_hook(void (*hook)());
// The end of a load: the new header ("fpok.tmp") and the new work area
// ("netad.tmp") are finished; when both are complete the work area is sealed
// and both are renamed into place. Otherwise both are deleted, "kopf.tmp" and
// "daten.tmp" stay as they were, and the result is false with message_disk_full.
bool install_loaded_files(std::FILE* header, std::FILE* work_area);
// A load whose source failed to read: the new header and work area are
// closed and removed, "kopf.tmp" and "daten.tmp" stay, message_unreadable.
void discard_loaded_files(std::FILE* header, std::FILE* work_area);

// The bytes of "daten.tmp" from offset on, count of them (as many as it
// holds), copied into "alt.tmp", and the file's size. False when the work
// area could not be read (message_work_files_unreadable) or the copy not
// written (message_disk_full); "alt.tmp" is then gone.
bool keep_work_area_bytes(uint64_t offset, uint64_t count, uint8_t* block, uint32_t block_size, uint64_t& size);
// Kept bytes (the whole of the scratch file from) written over the scratch
// file into from offset on, which is then cut to size, put on the disk and
// sealed as a work area: that file as it was when they were kept.
bool put_kept_bytes_back(const std::string& from, uint64_t offset, uint64_t size, uint8_t* block,
                         uint32_t block_size, const std::string& into = work_area_file);

// Copy count bytes from the source's position to the target's, through block
// in pieces of piece bytes and a last piece with the remainder. False when the
// source gave fewer (see read_exactly); what it gave is copied.
bool copy_bytes(std::FILE* source, std::FILE* target, uint64_t count, uint8_t* block,
                uint32_t piece = stream_block);

// Clean-up at start-up and at the ends (normal and fatal): every "%03d.tmp"
// from 000 to 999, so that no buffer outlives a run, and every scratch file
// the editor writes but the lock file, which goes when the directory is let
// go. Start-up runs the recovery of a killed save (sound/saving.h) before
// it, since it removes the journal.
void delete_scratch_files();
