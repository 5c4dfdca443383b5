// Any file chosen in the selector with the ".sam" format: it becomes a
// complete, consistent work area holding every byte of it, as samples.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/editor_state.h"
#include "fuzz_support.h"
#include "platform/disk.h"
#include "sound/loading.h"
#include "sound/sam_format.h"
#include "sound/scratch_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    editor = EditorState{};
    editor.load_format = 1;
    editor.file_path = write_fuzz_input(data, size);
    editor.file_name = "input";
    delete_scratch_file(work_area_file);
    delete_scratch_file(header_file);
    // No input may be refused here, not even an empty one.
    if (!run_loading_flow()) std::abort();
    check_work_area_or_abort();
    if (file_length("netad.tmp") >= 0 || file_length("fpok.tmp") >= 0) std::abort();
    if (editor.sample_count != size || editor.sample_rate <= 0) std::abort();
    std::FILE* work_area = std::fopen("daten.tmp", "rb");
    std::vector<uint8_t> samples(size);
    // The samples start after 26 header bytes, 4 of block header and 2 fixed bytes. The checks
    // above already tie the file's length to the count, so exactly size bytes lie between here and
    // the closing zero.
    std::fseek(work_area, 32, SEEK_SET);
    // An empty vector may have a null data pointer, so nothing is read for it.
    const std::size_t got = size == 0 ? 0 : std::fread(samples.data(), 1, size, work_area);
    std::fclose(work_area);
    if (got != size) std::abort();
    for (std::size_t i = 0; i < size; ++i) {
        if (samples[i] != sample_from_sam_value(data[i])) std::abort();
    }
    return 0;
}
