#pragma once
// Keeping edits: File Save writes the work area over the loaded file (as a
// voice file or a ".sam" file, after save_format), Save Buffer writes a
// buffer as "PUFF_%03d.VOC". A save never loses data: the new file is
// written completely beside its target and only then renamed over it, and
// a journal names the half-written file so that the next start removes it.

#include <cstdint>
#include <string>

// The journal save_journal_file (sound/scratch_store.h) in the scratch
// directory holds the temporary file's full path and a newline, present only
// while a save runs (or after one was killed).
// The temporary file is hidden and has a short name of fixed length,
// whatever the target's name: ".tonspindel-save-" and two digits, the first
// of 00 to 99 that is free in the target's directory.
inline constexpr const char* save_temporary_prefix = ".tonspindel-save-";
inline constexpr int save_temporary_names = 100;

// File Save: the work area to the loaded file's path (ending after
// save_format), progress 120. Message 2 when the target's file system has
// too little room, 7 when the file could not be written; the old file then
// stays as it was.
void save_work_area_file();
// Save Buffer: buffer save_buffer as "PUFF_%03d.VOC" in the current
// directory, progress 102. Message 1 when the buffer does not exist, 2 and
// 7 as for File Save.
void save_buffer_file();

// Start-up, before the scratch clean-up: remove the temporary file of a save
// that was killed, and the journal. Only a name of exactly the form the
// saving code makes is ever removed.
void recover_interrupted_save();

// The path File Save writes for a loaded file's path: with format 0 a ".sam"
// ending (in any case) becomes ".voc"; with format 1 a ".voc" ending becomes
// ".sam", a ".sam" ending stays and any other path gets ".sam" appended.
std::string save_target_path(const std::string& loaded_path, uint8_t save_format);
// "PUFF_%03d.VOC".
std::string buffer_save_name(int number);
// Temporary name number 0 to 99 in this (resolved) directory.
std::string save_temporary_path(const std::string& directory, int number);
// True for a path of exactly that form: absolute, no "." or ".." parts, no
// empty parts, a last part ".tonspindel-save-" and two digits. The
// directory's names may hold any byte but the zero byte, a newline too.
bool is_save_temporary_path(const std::string& path);
