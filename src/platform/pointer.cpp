#include "platform/pointer.h"

// Placeholder until this part is written.
int pointer_reset() { return 1; }
void hide_pointer() {}
void show_pointer() {}
bool pointer_visible() { return false; }
PointerPoll poll_pointer() { return {}; }
LeftPresses left_presses() { return {}; }
void use_scripted_pointer(std::vector<PointerPoll>) {}
int scripted_polls_left() { return 0; }
void set_mouse_present(bool) {}
