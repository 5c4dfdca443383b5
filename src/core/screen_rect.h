#pragma once
// Rectangles of the screen, inclusive corners.

struct ScreenRect {
    int x1 = 0;
    int y1 = 0;
    int x2 = 0;
    int y2 = 0;
};

// The screen the rectangles lie on.
inline constexpr int screen_columns = 640;
inline constexpr int screen_rows = 480;

// True when the box lies on the screen. Its far corner may stand one past
// the last column or row, where EXIT and the lowest squares end: their
// outline there is clipped.
constexpr bool on_screen(const ScreenRect& box) {
    return 0 <= box.x1 && box.x1 <= box.x2 && box.x2 <= screen_columns && 0 <= box.y1 && box.y1 <= box.y2 &&
           box.y2 <= screen_rows;
}

struct ScreenPoint {
    int x = 0;
    int y = 0;
};

// The pointer strictly inside: the outline pixels do not count.
inline bool strictly_inside(const ScreenRect& box, int x, int y) {
    return box.x1 < x && x < box.x2 && box.y1 < y && y < box.y2;
}
