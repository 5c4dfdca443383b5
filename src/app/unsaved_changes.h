#pragma once
// Changes of the work area that File Save has not written: marked in the
// state and shown by an asterisk in the name field. A load or a File Save
// that succeeds clears the mark (sound/loading.h, sound/saving.h). Before
// they would go (the editor ends, another file is loaded) the user is asked.

// After an edit's command wrote the work area: unless it ended with a message
// code, the work area has changed.
void note_change();
// After an undo or a redo: the work area holds changes unless it is back to
// what the last load or File Save read or wrote.
void note_step_walked();
// The work area has changes that File Save has not written.
bool changes_unsaved();
// True when the changes may go: there are none, or the user chose to save
// them and the save succeeded, or not to save them ("Save changes?").
// False on Cancel, and when the save failed, its message code pending. Save
// runs File Save as its button does, in its format. A window closed while
// the question waits is answered by it.
bool changes_may_go();
