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

// The last column inside the area.
constexpr int last_inside_x(const HitArea& area) { return area.right_edge ? area.x2 : area.x2 - 1; }

constexpr bool inside(const HitArea& area, int x, int y) {
    return area.x1 < x && x <= last_inside_x(area) && area.y1 < y && y < area.y2;
}

// Whether some point lies inside both.
constexpr bool areas_overlap(const HitArea& a, const HitArea& b) {
    return a.x1 < last_inside_x(b) && b.x1 < last_inside_x(a) && a.y1 + 1 < b.y2 && b.y1 + 1 < a.y2;
}

// The pointer strictly inside the box: its outline pixels do not count
// (a bottom edge of 480 lies below the screen, so y <= 479 is inside).
constexpr HitArea interior(const ScreenRect& box, bool right_edge = false) {
    return HitArea{box.x1, box.y1, box.x2, box.y2, right_edge};
}

inline void press(const ScreenRect& box) { press_button(box.x1, box.y1, box.x2, box.y2); }
inline void release(const ScreenRect& box) { release_button(box.x1, box.y1, box.x2, box.y2); }
