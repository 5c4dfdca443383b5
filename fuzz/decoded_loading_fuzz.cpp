// Any file of another kind of sound, as libsndfile decodes it and the
// converter resamples and dithers it: either it is refused with a message
// and nothing is written, or it becomes a complete, consistent work area.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "sound/converting.h"
#include "sound/voice_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    start_fuzz_load(data, size);
    // The lowest rate keeps each input's conversion short.
    check_load_or_abort(load_decoded_file(time_constant_from_rate(4000)));
    return 0;
}
