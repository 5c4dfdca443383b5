/*
 * Turns the global editor state and undo history into lines of text and back again. The field
 * tables drive both directions: session_record_text walks them to write name and value, and
 * take_session_record_text looks each name up in them and checks the value against the range
 * beside it. Reading fills local copies and assigns them to the globals once the whole text has
 * passed, so a bad line near the end costs nothing. write_session_record compares the new text
 * with the one it last wrote, and replaces the file through a second file and a rename.
 * read_session_record gathers the file into one string and hands it to the same parser.
 */
#include "edit/session_record.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <vector>

#include "core/editor_state.h"
#include "edit/history.h"
#include "platform/disk.h"
#include "sound/scratch_store.h"

namespace {

// Compared exactly on reading, so a changed text here makes every record with the old line
// unreadable.
constexpr const char* first_line = "tonspindel session 1";

// A number of the editor's state, with the values it may take.
template <typename Field>
struct NumberField {
    // The reader takes the name as one word, so it must hold no blanks. It must also differ from
    // end, step, cursor, pending and path_of_this_run, which are tested before the tables.
    const char* name;
    Field EditorState::*member;
    // Both bounds are inclusive and are checked on reading, not on writing: a value outside them
    // is still written, but the whole record is then refused at the next start.
    int64_t lowest;
    int64_t highest;
};

// A new entry here is written and read without further code. A record without its line is still
// accepted and leaves the field as the editor has it, while a name that is in no table makes the
// record fail.
constexpr NumberField<uint8_t> small_fields[] = {
    {"play_whole", &EditorState::play_whole, 0, 1},
    {"room_whole", &EditorState::room_whole, 0, 1},
    {"echo_whole", &EditorState::echo_whole, 0, 1},
    {"hall_whole", &EditorState::hall_whole, 0, 1},
    {"volume_up_whole", &EditorState::volume_up_whole, 0, 1},
    {"volume_down_whole", &EditorState::volume_down_whole, 0, 1},
    {"fade_in_whole", &EditorState::fade_in_whole, 0, 1},
    {"fade_out_whole", &EditorState::fade_out_whole, 0, 1},
    {"filter_whole", &EditorState::filter_whole, 0, 1},
    {"load_format", &EditorState::load_format, 0, 1},
    {"save_format", &EditorState::save_format, 0, 2},
    {"reverse_whole", &EditorState::reverse_whole, 0, 1},
    {"show_seconds", &EditorState::show_seconds, 0, 1},
    {"volume_down_setting", &EditorState::volume_down_setting, 1, 4},
    {"volume_up_setting", &EditorState::volume_up_setting, 1, 4},
    {"hall_intensity", &EditorState::hall_intensity, 1, 4},
    {"echo_intensity", &EditorState::echo_intensity, 1, 4},
    {"room_intensity", &EditorState::room_intensity, 1, 4},
    {"mix_intensity", &EditorState::mix_intensity, 1, 4},
    {"low_pass_setting", &EditorState::low_pass_setting, 1, 4},
    {"speed_setting", &EditorState::speed_setting, 1, 4},
    {"speed_up_interval", &EditorState::speed_up_interval, 1, 10},
    {"speed_down_interval", &EditorState::speed_down_interval, 1, 9},
    {"file_time_constant", &EditorState::file_time_constant, 0, 255},
};
constexpr NumberField<int16_t> buffer_fields[] = {
    {"read_buffer", &EditorState::read_buffer, 1, 999},
    {"insert_buffer", &EditorState::insert_buffer, 1, 999},
    {"overwrite_buffer", &EditorState::overwrite_buffer, 1, 999},
    {"play_buffer", &EditorState::play_buffer, 1, 999},
    {"save_buffer", &EditorState::save_buffer, 1, 999},
    {"mix_buffer", &EditorState::mix_buffer, 1, 999},
    {"append_buffer", &EditorState::append_buffer, 1, 999},
    {"record_buffer", &EditorState::record_buffer, 1, 999},
};
constexpr NumberField<int32_t> rate_fields[] = {
    {"sample_rate", &EditorState::sample_rate, 0, 1000000},
    {"file_time_constant_rate_hz", &EditorState::file_time_constant_rate_hz, 0, 1000000},
};
// Numbers of all tables pass through int64_t on their way in and out, which is why the upper bound
// is INT64_MAX and not the full range of the field.
constexpr NumberField<uint64_t> identity_fields[] = {
    {"loaded_directory_device", &EditorState::loaded_directory_device, 0, INT64_MAX},
    {"loaded_directory_inode", &EditorState::loaded_directory_inode, 0, INT64_MAX},
};
constexpr NumberField<bool> flag_fields[] = {
    {"loaded_file_converted", &EditorState::loaded_file_converted, 0, 1},
    {"work_area_changed", &EditorState::work_area_changed, 0, 1},
};

// Texts go out in hexadecimal because the reader splits at white space: a blank or line break in a
// file name would otherwise end the value early.
struct TextField {
    const char* name;
    std::string EditorState::*member;
};
constexpr TextField text_fields[] = {
    {"file_name", &EditorState::file_name},
    {"file_path", &EditorState::file_path},
};

// Two digits a byte after a leading x: "Ab" becomes "x4162", and an empty text becomes "x".
std::string hex_of(const std::string& text) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string hex = "x";  // never empty, so that a line always has its value
    // Unsigned, so that bytes above 127 give indices from 0 to 15: 0xe4 gives 14 and 4, the digits
    // e and 4. A negative char would index before the array.
    for (const unsigned char c : text) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

// Takes the lower-case digits hex_of writes; capitals give -1 like any other character.
int digit_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The inverse of hex_of. A valid value has odd length, the x and then whole pairs, which also
// keeps hex[i + 1] inside the string. After a failure text may be partly filled, so the caller has
// to discard it.
bool text_of(const std::string& hex, std::string& text) {
    if (hex.empty() || hex[0] != 'x' || hex.size() % 2 == 0) return false;
    text.clear();
    for (std::size_t i = 1; i < hex.size(); i += 2) {
        const int high = digit_value(hex[i]);
        const int low = digit_value(hex[i + 1]);
        if (high < 0 || low < 0) return false;
        text += static_cast<char>(high * 16 + low);
    }
    return true;
}

// The numbers of a step, in the order they are written.
void write_step(std::ostream& out, const HistoryStep& step) {
    // The casts to int make the values print as numbers; a byte sent to a stream would come out as
    // a character. read_step finds the nine values by position alone, so both must change
    // together.
    out << static_cast<int>(step.kind) << ' ' << step.file << ' ' << step.offset << ' ' << step.other_size << ' '
        << step.buffer << ' ' << (step.other_exists ? 1 : 0) << ' ' << step.sample_rate << ' '
        << static_cast<int>(step.file_time_constant) << ' ' << step.file_time_constant_rate_hz;
}

// Fails on a missing number, on one too large for int64_t and on one out of range. Reading "12x"
// gives 12 and leaves the x, which the check for leftover words then catches. value may have
// changed even when the result is false.
bool read_number(std::istream& in, int64_t lowest, int64_t highest, int64_t& value) {
    in >> value;
    return !in.fail() && value >= lowest && value <= highest;
}

bool read_step(std::istream& in, HistoryStep& step) {
    int64_t v[9] = {};
    const int64_t lowest[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
    // Checked before the casts below narrow the values, so that an oversized number is refused
    // instead of being cut to a different one that looks valid.
    const int64_t highest[9] = {2, undo_files - 1, INT64_MAX, INT64_MAX, 999, 1, 1000000, 255, 1000000};
    for (int i = 0; i < 9; ++i) {
        if (!read_number(in, lowest[i], highest[i], v[i])) return false;
    }
    step.kind = static_cast<StepKind>(v[0]);
    step.file = static_cast<uint16_t>(v[1]);
    step.offset = static_cast<uint64_t>(v[2]);
    step.other_size = static_cast<uint64_t>(v[3]);
    step.buffer = static_cast<int16_t>(v[4]);
    step.other_exists = v[5] == 1;
    step.sample_rate = static_cast<int32_t>(v[6]);
    step.file_time_constant = static_cast<uint8_t>(v[7]);
    step.file_time_constant_rate_hz = static_cast<int32_t>(v[8]);
    // Buffer number 0 passes the range check for the sake of the other kinds; a step on a buffer
    // must name one from 1 up.
    return step.kind != StepKind::buffer || step.buffer >= 1;
}

// A name that is not in this table is no failure: the result is true and known stays as it was, so
// the caller can chain the tables with &&. False means the name was found but its value was bad.
template <typename Field, std::size_t n>
bool read_field(const NumberField<Field> (&fields)[n], const std::string& name, std::istream& in, EditorState& into,
                bool& known) {
    for (const NumberField<Field>& field : fields) {
        if (name != field.name) continue;
        known = true;
        int64_t value = 0;
        if (!read_number(in, field.lowest, field.highest, value)) return false;
        into.*field.member = static_cast<Field>(value);
        return true;
    }
    return true;
}

template <typename Field, std::size_t n>
void write_fields(std::ostream& out, const NumberField<Field> (&fields)[n]) {
    // Widened to int64_t so that the uint8_t fields print as numbers, not characters.
    for (const NumberField<Field>& field : fields) out << field.name << ' ' << int64_t(editor.*field.member) << '\n';
}

}  // namespace

std::string session_record_text() {
    std::ostringstream out;
    out << first_line << '\n';
    for (const TextField& field : text_fields) out << field.name << ' ' << hex_of(editor.*field.member) << '\n';
    write_fields(out, small_fields);
    write_fields(out, buffer_fields);
    write_fields(out, rate_fields);
    write_fields(out, identity_fields);
    write_fields(out, flag_fields);
    for (const std::string& path : editor.paths_of_this_run) out << "path_of_this_run " << hex_of(path) << '\n';
    for (const HistoryStep& step : history.steps) {
        out << "step ";
        write_step(out, step);
        out << '\n';
    }
    // Written even when there are no steps, since a record without a cursor line is refused.
    out << "cursor " << history.cursor << '\n';
    if (history.pending.kind != PendingKind::none) {
        out << "pending " << static_cast<int>(history.pending.kind) << ' ' << (history.pending.undoing ? 1 : 0) << ' '
            << history.pending.inode << ' ' << (history.pending.range_kept ? 1 : 0) << ' ';
        write_step(out, history.pending.step);
        out << '\n';
    }
    // Marks the record as complete: a text cut short lacks this line and is refused.
    out << "end\n";
    return out.str();
}

bool take_session_record_text(const std::string& text) {
    std::istringstream lines(text);
    std::string line;
    if (!std::getline(lines, line) || line != first_line) return false;
    // Starts from the present state, so that whatever the record does not mention keeps its value.
    EditorState state = editor;
    // The record's paths are appended one by one, so the list must start empty or it would mix
    // with the present run's.
    state.paths_of_this_run.clear();
    History found;
    // Stands for no cursor line yet; it lets a second one be noticed below and a missing one after
    // the loop.
    int64_t cursor = -1;
    bool ended = false;
    while (!ended && std::getline(lines, line)) {
        std::istringstream in(line);
        std::string name;
        in >> name;
        bool known = false;
        bool good = true;
        if (name == "end") {
            ended = true;
            known = true;
        } else if (name == "step") {
            HistoryStep step;
            good = read_step(in, step) && found.steps.size() < static_cast<std::size_t>(undo_files);
            found.steps.push_back(step);
            known = true;
        } else if (name == "cursor") {
            // Bounded by undo_files for now, as the number of steps is not known until all lines
            // are read.
            good = cursor < 0 && read_number(in, 0, undo_files, cursor);
            known = true;
        } else if (name == "pending") {
            int64_t kind = 0;
            int64_t undoing = 0;
            int64_t inode = 0;
            int64_t range_kept = 0;
            // The order is that of session_record_text: four numbers, then the nine of the step.
            // The kind starts at 1 because a record with nothing pending has no such line.
            good = found.pending.kind == PendingKind::none && read_number(in, 1, 4, kind) &&
                   read_number(in, 0, 1, undoing) && read_number(in, 0, INT64_MAX, inode) &&
                   read_number(in, 0, 1, range_kept) && read_step(in, found.pending.step);
            found.pending.kind = static_cast<PendingKind>(kind);
            found.pending.undoing = undoing == 1;
            found.pending.inode = static_cast<uint64_t>(inode);
            found.pending.range_kept = range_kept == 1;
            known = true;
        } else if (name == "path_of_this_run") {
            std::string hex;
            std::string path;
            in >> hex;
            good = text_of(hex, path);
            state.paths_of_this_run.push_back(path);
            known = true;
        } else {
            for (const TextField& field : text_fields) {
                if (name != field.name) continue;
                std::string hex;
                in >> hex;
                good = text_of(hex, state.*field.member);
                known = true;
            }
            // known stays false if no table holds the name, and the line is then refused. A field
            // given twice keeps its later value.
            good = good && read_field(small_fields, name, in, state, known) &&
                   read_field(buffer_fields, name, in, state, known) &&
                   read_field(rate_fields, name, in, state, known) &&
                   read_field(identity_fields, name, in, state, known) &&
                   read_field(flag_fields, name, in, state, known);
        }
        std::string rest;
        // Words left over refuse the record too: "cursor 3 4" fails although 3 is a valid cursor.
        // An empty line fails as an unknown name.
        if (!known || !good || (in >> rest)) return false;
    }
    // The cursor may equal the number of steps: with three steps, 0 to 3 are valid and 4 is not.
    if (!ended || cursor < 0 || static_cast<std::size_t>(cursor) > found.steps.size()) return false;
    found.cursor = static_cast<std::size_t>(cursor);
    editor = state;
    history = found;
    return true;
}

// The record is kept as well as it can be: a record that could not be
// written leaves the last one, and the operation's own message stands.
void write_session_record() {
    // A pass that changed nothing the record holds writes nothing: the main
    // loop asks after every click.
    static std::string last_written;
    const std::string text = session_record_text();
    // Equal text alone is not enough to skip the writing: the file's length is asked for as well,
    // so that a record that has gone is written again.
    if (text == last_written && scratch_file_length(session_file) >= 0) return;
    // Put back at the end, whatever the calls in between set, so that a trouble with the record
    // does not replace the message of the operation.
    const uint8_t message = editor.message_code;
    std::FILE* file = open_scratch_file(new_session_file, "wb");
    if (file != nullptr) {
        std::fwrite(text.data(), 1, text.size(), file);
        // Flushed before the rename: otherwise a crash could leave the record's name on a file
        // whose contents had not reached the disk.
        const bool synced = flush_to_disk(file);
        // finish_written_file comes first so that it runs even when the flush failed; the rename
        // needs both to have succeeded.
        if (finish_written_file(file) && synced && rename_scratch_file(new_session_file, session_file)) {
            sync_scratch_directory();
            // Set after the rename has succeeded, so that a failed attempt is repeated at the next
            // call even if the text is the same.
            last_written = text;
        } else {
            delete_scratch_file(new_session_file);
        }
    }
    editor.message_code = message;
}

bool read_session_record() {
    std::FILE* file = find_scratch_file(session_file);
    if (file == nullptr) return false;
    std::string text;
    char piece[4096];
    std::size_t got = 0;
    // A record is a few kilobytes at most; a longer file is none of ours.
    while ((got = std::fread(piece, 1, sizeof piece, file)) > 0 && text.size() < 1 << 20) text.append(piece, got);
    std::fclose(file);
    // A file cut off by the length limit above is judged like any other text, by its lines and its
    // end mark.
    return take_session_record_text(text);
}
