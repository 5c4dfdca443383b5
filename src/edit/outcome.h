#pragma once
// What an editing operation returns: how it ended, the message the screen
// shows for it, and the kind of change it had declared before it wrote. The
// control table sets message_code from it and reads its redraw rule against
// it.

#include <cstdint>

#include "core/message_codes.h"

enum class Ended : uint8_t {
    done,           // the change was written
    refused,        // a check said no before the change was declared: nothing was written
    failed,         // the change was declared but did not go through: the work area is as it was
    nothing_to_do,  // the operation found nothing to change
};

// What an operation declares before it writes (edit/edit_frame.h).
enum class ChangeKind : uint8_t {
    none,           // nothing declared
    in_place,       // a range of the work area rewritten where it lies, after any growth
    new_work_area,  // a rebuild: a new file takes the place of "daten.tmp"
    buffer,         // a buffer's file written anew
};

struct Outcome {
    Ended ended = Ended::done;
    MessageCode message = message_none;
    ChangeKind change = ChangeKind::none;
};
