#pragma once
// What the pointer asks of the page's sound. Browsers let a page's sound
// start only from the user's gesture: a press on the canvas hands it to the
// audio device while it is under way.

// Makes the page's audio context, or starts it again where the browser
// stopped it.
void audio_take_gesture();

// A sound plays or records: the device's output or capture is open.
bool audio_in_use();
