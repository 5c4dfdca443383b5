/*
 * Holds the one shared record; a reset assigns a fresh default over it.
 */
#include "core/editor_state.h"

EditorState editor;

void reset_editor_state() { editor = EditorState{}; }
