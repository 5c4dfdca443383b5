// Any bytes as the session record found at start: the reading ends and
// either refuses it, leaving the state and the history as they were, or
// takes it; a record it takes is written again to the same text, and every
// step it took names a file and a kind that exist.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/editor_state.h"
#include "edit/history.h"
#include "edit/session_record.h"
#include "sound/scratch_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    reset_editor_state();
    history = {};
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string untouched = session_record_text();
    if (!take_session_record_text(text)) {
        if (session_record_text() != untouched) std::abort();
        return 0;
    }
    if (history.cursor > history.steps.size()) std::abort();
    for (const HistoryStep& step : history.steps) {
        if (step.file >= undo_files || static_cast<int>(step.kind) > 2) std::abort();
    }
    const std::string written = session_record_text();
    reset_editor_state();
    history = {};
    if (!take_session_record_text(written) || session_record_text() != written) std::abort();
    return 0;
}
