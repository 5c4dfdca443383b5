#pragma once
// Rectangles of the screen, inclusive corners.

struct ScreenRect {
    int x1 = 0;
    int y1 = 0;
    int x2 = 0;
    int y2 = 0;
};

struct ScreenPoint {
    int x = 0;
    int y = 0;
};

// The pointer strictly inside: the outline pixels do not count.
inline bool strictly_inside(const ScreenRect& box, int x, int y) {
    return box.x1 < x && x < box.x2 && box.y1 < y && y < box.y2;
}
