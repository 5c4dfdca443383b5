#pragma once

// Sets english and io_base; ends with the pointer hidden and the dialog on screen.
void run_start_dialog();
