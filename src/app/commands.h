#pragma once
// Commands the application core carries out itself. The main loop's command
// table presses and releases their buttons around them and tests their
// guards; each reports a refusal through message_code.

// The whole buffer insert_buffer in front of the sample at mark 1.
void insert_from_buffer();
// The whole work area, played where it lies (no copy, so no space test).
void play_work_area();
// Samples [m1, m2) through a play file; view_length keeps m2 - m1 afterwards.
void play_marked_part();
// The whole buffer play_buffer; the play box names it "Puffer.%03d".
void play_buffer_command();
// A new file from the selector; a refusal keeps the work area, file_path and
// file_name.
void load_command();

// The rate readout and the name field of a newly loaded file.
void draw_file_readouts();
