#pragma once

// Runs until the EXIT button has been clicked.
void main_loop();
