/*
 * Writes console text, waits for a line of input and ends the process, flushing after each message
 * so that text appears at once.
 */
#include "platform/process.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "platform/cp437.h"
#include "platform/process_testing.h"

namespace {
bool throw_instead = false;
}

void console_message(std::string_view cp437_text) {
    const std::string text = utf8_from_cp437(cp437_text);
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

void print_text(std::string_view utf8_text) {
    std::fwrite(utf8_text.data(), 1, utf8_text.size(), stdout);
    std::fflush(stdout);
}

void wait_for_key() {
    if (isatty(STDIN_FILENO) == 0) return;
    int c = 0;
    // End of input stops the wait as well as a newline, or a closed terminal would keep it
    // looping.
    while ((c = std::getchar()) != EOF && c != '\n') {
    }
}

void end_process(int code) {
    // Both ways out leave without returning, as callers rely on.
    if (throw_instead) throw ProcessEnded{code};
    std::fflush(nullptr);
    std::exit(code);
}

void throw_on_process_end(bool enabled) { throw_instead = enabled; }
