#pragma once
// The hit areas the main loop tests the boxes of the main screen with.

#include "ui/main_screen_layout.h"
#include "ui/widgets.h"

// x1 < x < x2 and y1 < y < y2; the right edge x2 itself counts where
// right_edge is set (the buttons and squares at the screen's right border).
struct HitArea {
    int x1 = 0;
    int y1 = 0;
    int x2 = 0;
    int y2 = 0;
    bool right_edge = false;
};

inline bool inside(const HitArea& area, int x, int y) {
    const bool within_right = area.right_edge ? x <= area.x2 : x < area.x2;
    return area.x1 < x && within_right && area.y1 < y && y < area.y2;
}

// The pointer strictly inside the box: its outline pixels do not count
// (a bottom edge of 480 lies below the screen, so y <= 479 is inside).
constexpr HitArea interior(const ScreenRect& box, bool right_edge = false) {
    return HitArea{box.x1, box.y1, box.x2, box.y2, right_edge};
}

inline void press(const ScreenRect& box) { press_button(box.x1, box.y1, box.x2, box.y2); }
inline void release(const ScreenRect& box) { release_button(box.x1, box.y1, box.x2, box.y2); }
