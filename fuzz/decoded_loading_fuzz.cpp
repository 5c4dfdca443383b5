// Any file of another kind of sound, as libsndfile decodes it and the
// converter resamples and dithers it: either it is refused with a message
// and nothing is written, or it becomes a complete, consistent work area.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/editor_state.h"
#include "fuzz_support.h"
#include "platform/disk.h"
#include "sound/converting.h"
#include "sound/scratch_store.h"
#include "sound/voice_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    editor = EditorState{};
    editor.file_path = write_fuzz_input(data, size);
    editor.file_name = "input";
    delete_scratch_file(work_area_file);
    delete_scratch_file(header_file);
    // The lowest rate keeps each input's conversion short.
    if (load_decoded_file(time_constant_from_rate(4000))) {
        check_work_area_or_abort();
    } else if (editor.message_code == message_none || file_length("daten.tmp") >= 0) {
        std::abort();
    }
    if (file_length("netad.tmp") >= 0 || file_length("fpok.tmp") >= 0) std::abort();
    return 0;
}
