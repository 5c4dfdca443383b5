// The browser build has no decoder or resampler: it lists and loads plain
// voice files only, and refuses the rest.
#include "core/editor_state.h"
#include "sound/converting.h"

bool has_decodable_ending(std::string_view) { return false; }

bool load_decoded_file(uint8_t) {
    editor.message_code = message_not_voice_file;
    return false;
}

bool load_converted_voice_file(const VoiceSurvey&, uint8_t) {
    editor.message_code = message_undecodable;
    return false;
}
