// Every test program runs headless: SDL's offscreen video and disk audio,
// unless a test or the caller chose otherwise. A failed heap block, a
// failing drive, progress texts and redraws are handled as in a real run.
#include <cstdlib>

#include "app/startup.h"

namespace {
const bool environment_set = [] {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "disk", 0);
    install_hooks();
    return true;
}();
}  // namespace
