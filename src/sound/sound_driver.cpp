#include "sound/sound_driver.h"

// Placeholder until this part is written.
int driver_detect_card(uint16_t) { return 4; }
int driver_scan_irq(uint16_t) { return 0; }
int driver_init(uint16_t, int, int) { return 0; }
void driver_speaker(int) {}
int driver_output(std::FILE*) { return 1; }
int driver_input(std::FILE*, int32_t) { return 1; }
void driver_stop() {}
int driver_error() { return 0; }
void driver_terminate() {}
int driver_status() { return 0; }
