/*
 * Keeps one program-wide copy of the hooks, replaced whole when set.
 */
#include "platform/decoded_sounds.h"

namespace {
// Until set, its function pointers are null and its spans empty.
DecodedSoundHooks hooks;
}

void set_decoded_sound_hooks(const DecodedSoundHooks& new_hooks) { hooks = new_hooks; }

const DecodedSoundHooks& decoded_sound_hooks() { return hooks; }
