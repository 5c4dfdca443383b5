// Every test program runs headless: SDL's offscreen video and disk audio,
// unless a test or the caller chose otherwise.
#include <cstdlib>

namespace {
const bool environment_set = [] {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "disk", 0);
    return true;
}();
}  // namespace
