#pragma once
// A user at the window in a second thread while the main thread runs a
// dialog. The user acts only once the program is ready for it, and timed
// windows run on the test clock (use_test_clock), so nothing depends on how
// fast the machine is.

#include <functional>

// Runs the dialog in this thread and the user in a second one, with the
// quit handler that answers wait_until_polling_again and end_dialog. The
// dialog's result, or -1 when it was ended; the test clock is off after it.
int run_with_user(const std::function<int()>& dialog, const std::function<void()>& user);
// A left click at (x, y), pushed into the window's event queue as the mouse
// would send it. The offscreen window shows the screen at scale 1.
void push_click(int x, int y);
// Sends a marker through the event queue and waits until a pointer poll has
// taken it and everything before it: that poll reports no button, so the
// program is done with the last click, its wait for the release included,
// and the next click reaches the poll that waits for it.
bool wait_until_polling_again();
// Until this many delays have begun on the test clock.
bool wait_until_delays_begun(int count);
// Ends the dialog at its next poll, as closing the window would, and lets
// any delay under way end.
void end_dialog();
// Until the dialog has ended by itself; when it has not by the deadline it
// is ended (end_dialog).
bool wait_until_dialog_ends();
