#pragma once
// Shared by the fuzz targets: each input is written as a whole file in a
// directory of its own, which becomes the current directory, as the editor's
// scratch files expect.

#include <cstddef>
#include <cstdint>
#include <string>

// Enter the fuzzing directory (made once) and write the input as "input" there.
std::string write_fuzz_input(const uint8_t* data, std::size_t size);
// Where the journal target makes its decoys and journal: fixed under the
// temporary directory, so that seeds made beforehand can name them.
std::string journal_fuzz_directory();
// Abort when "daten.tmp" is not a consistent work area for sample_count.
void check_work_area_or_abort();
// A fresh editor about to load the input as the file "input", with no work
// area or header left from the input before.
void start_fuzz_load(const uint8_t* data, std::size_t size);
// Abort unless the load either made a consistent work area, or was refused
// with a message and left none; and unless no new work area or header of
// a load is left behind.
void check_load_or_abort(bool loaded);
