#pragma once
// The program's entry, its ends, and the critical-error handler.

// The whole run, from the command line to the exit code.
int run_program(int argc, char** argv);
// The one exit taken when a heap block cannot be had. Never returns.
[[noreturn]] void fatal_memory_exit();
// The normal end, as the EXIT button gives it (also for a closed window,
// SIGINT and SIGTERM): a playback or recording is stopped first. Never returns.
// A window closed over unsaved changes is held for the main loop to ask
// about first; the signals end at once.
[[noreturn]] void end_program_normally();
// Records the failing drive of a disk error; the failing call simply fails.
void on_critical_error(int error_code, unsigned device_word);
// Hands the heap its out-of-memory handler, the drives their critical-error
// handler (the two above), the floors below the screen its progress text
// and redraws, the screen the control table, and the window's close the
// test for unsaved changes; the run does it first of all.
void install_hooks();
