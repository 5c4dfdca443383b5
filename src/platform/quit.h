#pragma once
// A request to end the program from outside: the window closed, SIGINT,
// SIGTERM or SIGHUP, or a scripted pointer that ran out. It is acted on at the next
// pointer poll, which calls the quit handler; a closed window only while the
// close guard lets it. Also the signals that must never end it.

using QuitHandler = void (*)();
using CloseGuard = bool (*)();

// SIGINT, SIGTERM and SIGHUP.
void install_quit_signals();
// Whether a quit signal came (the session is then kept for recovery).
bool quit_by_signal();
// Until the window exists nothing polls, and opening the display may wait
// for ever on a server that never answers. at_once: a quit signal ends the
// process there and then, the file of the lock held deleted, with code 128
// plus the signal's number (130 for SIGINT, 143 for SIGTERM), as a shell
// gives it for a program a signal ended; otherwise it is a request for the
// next poll.
void end_at_once_on_quit_signal(bool at_once);
// A write past the file size limit (SIGXFSZ) or into a pipe nobody reads
// (SIGPIPE) fails with an error, which the writer reports, instead of ending
// the process.
void ignore_write_signals();
void request_quit();
// The window's close button, or the desktop asking the program to quit.
void request_window_close();
// True when the next poll must run the quit handler: a quit, or a window
// close that the guard does not hold.
// Each quit signal and each request_quit writes a byte to this descriptor
// (-1: none), so that a wait for input that no event would end learns of the
// request at once, whichever thread made it.
void wake_on_quit_request(int descriptor);
bool quit_requested();
void clear_quit_request();
void set_quit_handler(QuitHandler handler);
// While the guard answers true (there is something to ask about first), a
// window close is held instead: the polls go on, and the close waits until
// the program takes it.
void set_close_guard(CloseGuard guard);
bool window_close_held();
// The held close, taken away: true when there was one.
bool take_window_close();
// Called by the poll when a quit is pending; runs the handler (which ends the
// program) or, without one, ends the process with code 0.
void run_quit_handler();
