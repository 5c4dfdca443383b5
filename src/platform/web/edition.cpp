/*
 * Gives one fixed line; the view's literal lasts the whole run.
 */
#include "platform/edition.h"

std::string_view edition_line() { return "Browser edition on WebAssembly"; }
