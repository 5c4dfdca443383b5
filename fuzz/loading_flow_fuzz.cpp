// Any file chosen in the selector: either it is refused and nothing is
// written, or it becomes a complete, consistent work area.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "sound/loading.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    start_fuzz_load(data, size);
    check_load_or_abort(run_loading_flow());
    return 0;
}
