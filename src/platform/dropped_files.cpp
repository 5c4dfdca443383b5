/*
 * Holds at most one dropped path, which file_dropped stores and take_dropped_file hands over once.
 */
#include "platform/dropped_files.h"

namespace {

struct Drops {
    bool accepted = false;
    bool file_seen = false;  // this drop has brought a file already
    std::optional<std::string> kept;
};

Drops drops;

}  // namespace

void accept_dropped_files(bool accept) {
    drops.accepted = accept;
    if (!accept) drops.kept.reset();
}

std::optional<std::string> take_dropped_file() {
    std::optional<std::string> file = std::move(drops.kept);
    // A moved-from optional still holds a value, so without this reset the next call would return
    // a file again.
    drops.kept.reset();
    return file;
}

void drop_begun_or_ended() { drops.file_seen = false; }

void file_dropped(const char* path) {
    // The first file uses up the drop even when it is not accepted.
    const bool first = !drops.file_seen;
    drops.file_seen = true;
    if (first && drops.accepted && path != nullptr) drops.kept = path;
}
