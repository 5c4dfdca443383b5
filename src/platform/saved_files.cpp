/*
 * Keeps one replaceable callback and passes it each saved path; nullptr turns it off.
 */
#include "platform/saved_files.h"

namespace {
SavedFileHook saved_file_hook = nullptr;
}

void set_saved_file_hook(SavedFileHook hook) { saved_file_hook = hook; }

void saved_file_written(const std::string& path) {
    if (saved_file_hook != nullptr) saved_file_hook(path);
}
