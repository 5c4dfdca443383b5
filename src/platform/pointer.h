#pragma once
// The pointer services over the window's mouse: reset, counted hide and show,
// poll, and the count of left presses. Every loop that waits for the pointer
// polls here, and each poll brings the window up to date.

#include <cstdint>
#include <vector>

#include "platform/pointer_buttons.h"

// Non-zero when a mouse is there. The pointer starts hidden, and a reset
// hides it again: the first show_pointer brings it up.
int pointer_reset();
// One poll. A button that went down since the previous poll is reported down
// even when it is already up again. A poll with nothing new to report (the
// buttons and the position as the last poll reported them, no press or key
// since) waits for input, a button held or not: on the desktop until it
// comes (a move, a press, a release, a key, a dropped file, the window
// closed, a quit signal), bringing the window up to date meanwhile as its
// refresh allows; in a browser tab it gives the tab back for 10 ms, or with
// a button held for a moment (the polls of the grid below). When the user has
// asked to end the program (window closed, SIGINT, SIGTERM, SIGHUP) the poll
// runs the quit handler instead of returning, unless a close is held
// (platform/quit.h).
PointerPoll poll_pointer();
// The same, waiting at most this long: for a loop that has something to do at
// times of its own, as the playback bar has.
PointerPoll poll_pointer_within(uint32_t longest_wait_ms);
// The repeat of a held button is counted in polls on a grid of 50 us in
// time, so that 8000 polls are 0.4 s and 100 polls 5 ms: this waits until
// the next polls (1 or more) of the grid have passed and reports as a poll
// does, or ends at once when no button is down any more. It wakes for input
// only, not for each poll; polls missed in a long pause (a redraw, an
// operation) are made up for at most 10 ms, so that a held square never races
// afterwards. A scripted pointer takes as many polls from its list.
PointerPoll poll_held(uint32_t polls);
// During a long piece of work: take the window's events and bring it up to
// date, so that it goes on answering; a request to end is acted on here as
// at a poll. The pointer's buttons and presses are kept for the next poll.
void keep_window_answering();
// Left presses since the last call, and where the last one was.
LeftPresses left_presses();
// Keys pressed in the window since the last call, whichever they are: any
// key closes a fatal message shown in the window. The few keys the editor
// acts on come with the polls (PointerPoll::key).
int key_presses();

