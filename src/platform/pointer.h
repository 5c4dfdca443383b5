#pragma once
// The pointer services over the window's mouse: reset, counted hide and show,
// poll, and the count of left presses. Every loop that waits for the pointer
// polls here, and each poll brings the window up to date.

#include <vector>

#include "platform/pointer_buttons.h"

// Non-zero when a mouse is there. The pointer starts hidden, and a reset
// hides it again: the first show_pointer brings it up.
int pointer_reset();
// One poll. A button that went down since the previous poll is reported down
// even when it is already up again. Polls that find a button down take 50 us
// each in the mean (they come in bursts between short sleeps); one that
// finds none may wait up to 10 ms for input. When the user
// has asked to end the program (window closed, SIGINT, SIGTERM) the poll runs
// the quit handler instead of returning, unless a close is held
// (platform/quit.h).
PointerPoll poll_pointer();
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

