#pragma once
// What only tests use of the process's end: a whole run of the program
// driven inside a test.

// end_process throws ProcessEnded instead of ending the process, so a
// whole run of the program can be driven inside a test.
struct ProcessEnded {
    int code;
};
void throw_on_process_end(bool enabled);
