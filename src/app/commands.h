#pragma once
// Commands the application core carries out itself. The main loop runs them
// from the control table, which presses and releases their buttons around
// them and tests their guards; each reports a refusal through message_code.

#include <string>

// The whole work area, played where it lies (no copy, so no space test).
void play_work_area();
// Samples [m1, m2) through a play file; the view stays, and the marked length
// becomes m2 - m1, which can be one more than the marks gave.
void play_marked_part();
// The whole buffer play_buffer; the play box names it "Puffer.%03d".
void play_buffer_command();
// A new file from the selector; Cancel or a refusal keeps the work area,
// file_path and file_name.
void load_command();
// The file at this path through the same loading flow, as if the selector
// had chosen it; a name ending in ".sam" loads as such, any other as a voice
// file, and the load-format toggle shows which. A refusal sets message_code
// and keeps the work area, file_path, file_name and the toggle. Nothing is
// redrawn but the toggle: true when the file has become the work area.
bool load_named_file(const std::string& path);
// A file dropped on the main screen: load_named_file, then the new sample,
// its rate and its name are shown as load_command shows them.
void load_dropped_file(const std::string& path);

// File Save; the name field then shows the file written, which after a
// converted load is another than the loaded one, and the unsaved changes
// gone.
void save_file_command();

// The rate readout and the name field of a newly loaded file.
void draw_file_readouts();
