#pragma once
// tonspindel --convert IN OUT [--rate HZ]: a file through the loading flow
// and File Save's writers, without a window, a sound device or a lock on the
// current directory. Its scratch files live in a private directory of its
// own, made for the run and removed at its end, so that any number of
// conversions run at once, anywhere.

#include "app/arguments.h"

// The whole conversion; ends the process with 0, or with 1 and a message on
// standard error, OUT then as it was.
[[noreturn]] void run_converter(const ProgramArguments& arguments);
