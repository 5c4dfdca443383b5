#include "sound/scratch_store.h"

// Placeholder until this part is written.
std::string buffer_file_name(int) { return {}; }
bool buffer_exists(int) { return false; }
bool enough_free_space(uint64_t) { return true; }
bool growth_allowed(uint64_t) { return true; }
void seal_work_area(const char*) {}
void copy_bytes(std::FILE*, std::FILE*, uint64_t, uint8_t*, uint32_t) {}
void delete_scratch_files() {}
void delete_scratch_files_fatal() {}
