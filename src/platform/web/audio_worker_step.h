#pragma once
// The audio device's callbacks give the sound driver's job its steps.

// One step of the job under way, if any.
void step_audio_worker();
