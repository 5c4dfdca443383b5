/*
 * Supplies the one line of text that names this edition.
 */
#include "platform/edition.h"

std::string_view edition_line() { return "Linux edition on SDL2"; }
