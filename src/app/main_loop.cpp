#include "app/main_loop.h"

// Placeholder until this part is written.
void main_loop() {}
