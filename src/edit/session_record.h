#pragma once
// The session record, "sitzung.tmp" beside the scratch files: what a start
// after a crash needs to bring the session back as it was after its last
// completed operation. The loaded file's name and path and where it was
// loaded from, the formats, the rate and time constant, the buffer numbers,
// the scope toggles, the setup values, whether the work area has changed
// since it was loaded or saved, and the undo history with the step under
// way. It is written anew, through "gnuztis.tmp" and one rename, and put on
// the disk each time one of these changes.
//
// Lines of text: "tonspindel session 1", then a line a field ("name
// value", texts in hexadecimal), then "end".

#include <string>

// Written from the editor's state and the history.
void write_session_record();
// The record found at start: true when there is one that reads whole and
// whose every value lies in its range; it is then taken into the editor's
// state and the history. Otherwise both stay as they are.
bool read_session_record();

// The record's text, and the reading of one (tests and fuzzing).
std::string session_record_text();
bool take_session_record_text(const std::string& text);
