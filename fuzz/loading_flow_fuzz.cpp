// Any file chosen in the selector: either it is refused and nothing is
// written, or it becomes a complete, consistent work area.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/editor_state.h"
#include "fuzz_support.h"
#include "platform/disk.h"
#include "sound/loading.h"
#include "sound/scratch_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    editor = EditorState{};
    editor.file_path = write_fuzz_input(data, size);
    editor.file_name = "input";
    delete_scratch_file(work_area_file);
    delete_scratch_file(header_file);
    if (run_loading_flow()) {
        check_work_area_or_abort();
    } else if (editor.message_code == message_none || file_length("daten.tmp") >= 0) {
        std::abort();
    }
    // The new work area and header were written under other names.
    if (file_length("netad.tmp") >= 0 || file_length("fpok.tmp") >= 0) std::abort();
    return 0;
}
