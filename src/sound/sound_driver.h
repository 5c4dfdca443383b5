#pragma once
// The sound card's driver services over the platform's audio device. Output
// plays a voice file from an open handle and input records one, both in
// steps that the platform's audio worker takes (platform/audio_worker.h), so
// the caller goes on; driver_status() is non-zero while the driver works.

#include <cstdint>
#include <cstdio>

// Bit value 4 set when the device that io_base picks answers.
int driver_detect_card(uint16_t io_base);
// The interrupt line; the SDL device has none to find, so any answer is fine.
int driver_scan_irq(uint16_t io_base);
int driver_init(uint16_t io_base, int irq_line, int buffer_size);
void driver_speaker(int on);
// 0 when playing has started.
int driver_output(std::FILE* voice_file);
// 0 when recording has started.
int driver_input(std::FILE* voice_file, int32_t rate_hz);
void driver_stop();
int driver_error();
void driver_terminate();
int driver_status();
