#pragma once
// The mouse pointer as the window shows it: a classic arrow, black outline
// and white face, laid over a converted frame just before it is shown, so
// the framebuffer itself never holds it.

#include <cstdint>

inline constexpr int pointer_sprite_width = 12;
inline constexpr int pointer_sprite_height = 19;

// Lays the arrow with its tip at (x, y) over a screen_width x screen_height
// frame of 0x00RRGGBB values, clipped at the frame's edges.
void lay_pointer_sprite(uint32_t* rgb, int x, int y);
