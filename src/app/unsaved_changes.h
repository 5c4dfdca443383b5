#pragma once
// Changes of the work area that File Save has not written: marked in the
// state and shown by an asterisk in the name field. A load or a File Save
// that succeeds clears the mark (sound/loading.h, sound/saving.h).

// After an edit's command has run: unless it was refused (a message code is
// pending), the work area has changed.
void note_change();
