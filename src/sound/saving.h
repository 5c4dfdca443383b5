#pragma once
// Keeping edits: File Save writes the work area over the loaded file (as a
// voice file, a ".sam" file or a WAVE file, after save_format), Save
// Buffer writes a buffer as "PUFF_%03d.VOC". A save never loses data: the new file is
// written completely beside its target and only then renamed over it, and
// a journal names the half-written file so that the next start removes it.
// A save keeps what the replaced file had: its mode, its owner and group
// where the system permits, and its links. It saves through a symbolic link
// (or a chain of them) to the file named, and writes a file of more than
// one name (hard links) over in place from the complete new file.

#include <cstdint>
#include <string>

// The journal save_journal_file (sound/scratch_store.h) in the scratch
// directory, present only while a save runs (or after one was killed),
// holds the temporary file's full path and a newline; for an in-place save
// the path, a zero byte, a state byte, the target's name in the temporary
// file's directory and a newline. The state is save_journal_writing while
// the temporary file is written (the next start removes it) and
// save_journal_complete once it is whole and on the disk (the next start
// copies it over the target, then removes it).
// The temporary file is hidden and has a short name of fixed length,
// whatever the target's name: ".tonspindel-save-" and two digits, the first
// of 00 to 99 that is free in the target's directory.
inline constexpr const char* save_temporary_prefix = ".tonspindel-save-";
inline constexpr int save_temporary_names = 100;
inline constexpr char save_journal_writing = 'w';
inline constexpr char save_journal_complete = 'c';

// File Save: the work area to the loaded file's path (ending after
// save_format), or beside a converted one, under progress_save_file. After a
// converted load, file_name becomes the saved file's name. Once written,
// the work area has no unsaved changes.
// message_disk_full when the target's file system has too little room,
// message_save_failed when the file could not be written or the loaded
// file's directory is no longer at its path; the old file then stays as it
// was.
void save_work_area_file();
// Save Buffer: buffer save_buffer as "PUFF_%03d.VOC" in the directory of
// the loaded file (the current one while no file is loaded), under
// progress_save_buffer. message_missing_buffer when the buffer does not
// exist, message_disk_full and message_save_failed as for File Save.
void save_buffer_file();

// Start-up, before the scratch clean-up: remove the temporary file of a save
// that was killed, or finish its in-place copy, and remove the journal. Only
// a name of exactly the form the saving code makes is ever removed, only a
// regular file in the same directory written over, and no symbolic link
// followed on the way; a journal of any other form is ignored.
void recover_interrupted_save();

// The path File Save writes for a loaded file's path: with format 0 a ".sam"
// ending (in any case) becomes ".voc"; with format 1 (".sam") or 2 (".wav")
// the format's own ending stays, a ".voc" ending (with format 2 a ".sam"
// ending too) becomes the format's and any other path gets it appended.
std::string save_target_path(const std::string& loaded_path, uint8_t save_format);
// The path File Save writes after a load that converted its file, never the
// source: NAME.VOC (NAME.SAM with format 1, NAME.WAV with 2) beside it, or where that name is
// the source's or taken by a file this run neither loaded nor saved (see
// editor.paths_of_this_run), the first of NAME-2.VOC, NAME-3.VOC, ... that
// is free or this run's.
std::string converted_save_path(const std::string& loaded_path, uint8_t save_format);
// NAME.VOC, then NAME-2.VOC, NAME-3.VOC, ... (.SAM and .WAV with
// save_format 1 and 2), NAME being the path without the ending of its last
// part: the one of this number, from 1 on.
std::string numbered_converted_path(const std::string& source_path, uint8_t save_format, int number);
// "PUFF_%03d.VOC".
std::string buffer_save_name(int number);
// Temporary name number 0 to 99 in this (resolved) directory.
std::string save_temporary_path(const std::string& directory, int number);
// True for a path of exactly that form: absolute, no "." or ".." parts, no
// empty parts, a last part ".tonspindel-save-" and two digits. The
// directory's names may hold any byte but the zero byte, a newline too.
bool is_save_temporary_path(const std::string& path);
