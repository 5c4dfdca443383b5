#pragma once
// The web page around the canvas: files the user opens or drops on the page
// go into drive B's directory, every saved file is offered as a download,
// leaving the page while the work area holds unsaved changes asks first, and
// the canvas is sized to the tab. Only the web layer calls these.

// Once, when the window is first opened.
void attach_page();
// Size the canvas to the tab: the largest whole scale that fits, or smaller
// than 640x480 where the tab is; the scale, 0 when shrunk.
int fit_canvas_to_tab();
