#pragma once
// The session a run left behind when it did not end cleanly (killed, a power
// cut, a quit signal over unsaved work): its work area, buffers, history and
// the state its record names, offered back after the start dialog.

// Whether the work directory holds such a session: a work area and a record
// that reads whole. Its state is then taken in, to be kept or let go.
bool session_left_behind();
// Yes: whatever was under way is rolled back, and the session is as after
// its last completed operation.
void take_session_back();
// No: the state is as it was before the record was read, and the history is
// empty; the scratch files are then cleared as at any start.
void let_session_go();
