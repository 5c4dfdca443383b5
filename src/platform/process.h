#pragma once
// The process side of the program's ends: console messages, the key wait and
// the exit code.

#include <string_view>

// A console message in code page 437 bytes, written to standard error as UTF-8.
void console_message(std::string_view cp437_text);
// UTF-8 text to standard output, as --help and --version print it.
void print_text(std::string_view utf8_text);
// Wait for one line when standard input is a terminal; otherwise go on at once.
void wait_for_key();
// End the process with this code.
[[noreturn]] void end_process(int code);

