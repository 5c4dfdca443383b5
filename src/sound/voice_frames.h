#pragma once
// The frames of a voice file of stereo or newer blocks (8- or 16-bit, any
// number of channels), each frame's channels averaged, from -1 to 1, as its
// survey found them: no byte past the length the survey walked and no more
// frames than it counted, whatever the file has become since.

#include <cstdio>
#include <functional>

#include "platform/decoded_sounds.h"
#include "sound/voice_format.h"

// use runs on a source of the frames of the file (open at any position);
// read_failed turns true once a read of it fails, which a file that shrank
// since its survey meets. The answer is use's.
using VoiceFramesUse = std::function<bool(const FrameSource& frames, const bool& read_failed)>;
bool with_voice_frames(std::FILE* file, const VoiceSurvey& survey, const VoiceFramesUse& use);
