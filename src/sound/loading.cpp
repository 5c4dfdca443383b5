#include "sound/loading.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "core/editor_state.h"
#include "core/screen_hooks.h"
#include "platform/disk.h"
#include "platform/heap.h"
#include "platform/pointer.h"
#include "sound/converting.h"
#include "sound/sam_format.h"
#include "sound/scratch_store.h"
#include "sound/voice_format.h"

namespace {

// The most a load writes: the header copy and the largest work area. A
// longer file is measured against this, so that a file longer than the
// free-space number reaches (4 GiB) is refused by the length limit, not
// for want of room.
constexpr uint64_t largest_load = voice_header_size + uint64_t{max_work_area_samples} + work_area_overhead;

bool room_to_load(int64_t length) {
    return enough_free_space(std::min(static_cast<uint64_t>(length), largest_load));
}

// A file that cannot even be measured cannot be read.
bool measurable(int64_t length) {
    if (length >= 0) return true;
    editor.message_code = message_unreadable;
    return false;
}

// A ".sam" file is raw samples: its length is its sample count.
bool run_sam_loading_flow() {
    const int64_t length = file_length(editor.file_path);
    if (!measurable(length) || !room_to_load(length)) return false;
    if (!growth_allowed(static_cast<uint64_t>(length))) return false;
    return load_sam_file(static_cast<uint64_t>(length));
}

// The strip's text while a file converts, in place of the load's.
void show_conversion() {
    end_progress();
    begin_progress(progress_converting);
}

bool converted(bool loaded) {
    if (loaded && editor.sample_rate == 0) editor.sample_rate = sam_default_rate_hz;
    return loaded;
}

// Sound of another kind, or in the newer blocks, goes through a conversion,
// whose free-space rule measures the converted length, not the file's.
bool run_voice_loading_flow(bool& converted_load) {
    const int64_t length = file_length(editor.file_path);
    if (!measurable(length)) return false;
    const VoiceSurvey survey = survey_voice_file(editor.file_path, keep_window_answering);
    // A file with the voice signature is read by the walk alone.
    if (survey.result == VoiceCheckResult::not_voice_file && !survey.signature_seen) {
        show_conversion();
        converted_load = converted(load_decoded_file(conversion_time_constant()));
        return converted_load;
    }
    const bool resampled = survey.result == VoiceCheckResult::ok && editor.resample_voice_files &&
                           survey.time_constant != conversion_time_constant();
    if (survey.result == VoiceCheckResult::converted || resampled) {
        show_conversion();
        converted_load = converted(load_converted_voice_file(survey, conversion_time_constant()));
        return converted_load;
    }
    if (!room_to_load(length)) return false;
    if (survey.result == VoiceCheckResult::unreadable) {
        editor.message_code = message_unreadable;
        return false;
    }
    if (survey.result == VoiceCheckResult::packed) {
        editor.message_code = message_packed_file;
        return false;
    }
    if (survey.result == VoiceCheckResult::not_voice_file) {
        editor.message_code = message_not_voice_file;
        return false;
    }
    if (!growth_allowed(survey.samples)) return false;
    return load_voice_file(survey);
}

// File Save writes only into the directory the loaded file was in, never
// into another one that takes that directory's name later. A file just
// loaded has no changes to lose.
void remember_loaded_file(bool converted_load) {
    editor.work_area_changed = false;
    editor.loaded_file_converted = converted_load;
    editor.paths_of_this_run.push_back(editor.file_path);
    const std::string directory = std::filesystem::path(editor.file_path).parent_path().string();
    const FileIdentity identity = file_identity(directory.empty() ? "." : directory);
    editor.loaded_directory_device = identity.device;
    editor.loaded_directory_inode = identity.inode;
}

}  // namespace

bool run_loading_flow() {
    // A long walk or copy shows that it runs, and the window goes on
    // answering meanwhile. The flow shows it itself: File Load, a file named
    // on the command line and a dropped file all run it.
    begin_progress(progress_loading);
    bool converted_load = false;
    const bool loaded = editor.load_format == 1 ? run_sam_loading_flow() : run_voice_loading_flow(converted_load);
    if (loaded) remember_loaded_file(converted_load);
    end_progress();
    return loaded;
}

uint8_t current_time_constant() {
    if (editor.file_time_constant_rate_hz != 0 && editor.sample_rate == editor.file_time_constant_rate_hz) {
        return editor.file_time_constant;
    }
    return time_constant_from_rate(editor.sample_rate);
}

void forget_file_time_constant() { editor.file_time_constant_rate_hz = 0; }

uint8_t conversion_time_constant() {
    return editor.sample_rate == 0 ? time_constant_from_rate(sam_default_rate_hz) : current_time_constant();
}

namespace {

// The chosen file and the new header and work area beside the old ones;
// false, with nothing left open, when the file has gone since it was checked
// (nothing is loaded, nothing written) or a scratch file cannot be had.
bool open_load_files(std::FILE*& source, std::FILE*& header, std::FILE*& data) {
    source = open_file(editor.file_path);
    if (source == nullptr) {
        editor.message_code = message_unreadable;
        return false;
    }
    if (open_scratch_files({{&header, new_header_file, "wb"}, {&data, pass_file, "wb"}})) return true;
    std::fclose(source);
    return false;
}

}  // namespace

bool load_voice_file(const VoiceSurvey& survey) {
    HeapBlock block = take_block(stream_block + 10);
    HeapBlock gathered = take_block(stream_block);
    std::FILE* source = nullptr;
    std::FILE* header = nullptr;
    std::FILE* data = nullptr;
    if (!open_load_files(source, header, data)) return false;

    VoiceReader reader = start_voice_reader(source, 0, block.get(), stream_block);
    reader.now_and_then = keep_window_answering;
    // What the check walked and measured, and no more, whatever the file has
    // become since: one that shrank could not be read.
    if (reader.file_size < survey.file_size) reader.read_failed = true;
    reader.file_size = std::min(reader.file_size, survey.file_size);
    uint64_t samples_left = survey.samples;
    VoiceHeader file_header;
    read_voice_bytes(reader, file_header.bytes, voice_header_size);
    write_voice_header(header, file_header);
    write_voice_header(data, file_header);

    // The work area's block header comes first, even where a file carries
    // bytes ahead of its first sound-data block: those follow it, at its
    // rate. Its time constant is known only after the walk, so it is written
    // again then (sealing sets its length).
    write_sound_block_header(data, 0, 0);
    GatheredWrites samples{data, gathered.get(), stream_block};
    bool sound_block_seen = false;
    uint8_t time_constant = 0;
    VoiceBlock voice_block;
    while (read_voice_block(reader, voice_block)) {
        if (voice_block.type == voice_sound_data_block && !sound_block_seen) {
            sound_block_seen = true;
            time_constant = voice_block.time_constant;
        }
        if (body_is_sound(voice_block)) {
            const uint64_t count = std::min<uint64_t>(voice_block.data_length, samples_left);
            copy_voice_bytes(reader, samples, count);
            samples_left -= count;
        } else {
            skip_voice_bytes(reader, voice_block.data_length);
        }
    }
    flush_gathered(samples);
    std::fputc(0, data);
    std::fclose(source);
    if (reader.read_failed) {
        discard_loaded_files(header, data);
        return false;
    }
    std::fseek(data, static_cast<long>(voice_header_size), SEEK_SET);
    write_sound_block_header(data, 0, time_constant);
    if (!install_loaded_files(header, data)) return false;
    // A file without a sound-data block brings no rate.
    editor.sample_rate = sound_block_seen ? rate_from_time_constant(time_constant) : 0;
    if (sound_block_seen) {
        editor.file_time_constant = time_constant;
        editor.file_time_constant_rate_hz = editor.sample_rate;
    }
    return true;
}

bool build_play_file(uint32_t start, uint32_t end, int buffer_number) {
    HeapBlock block = take_block(stream_block + 10);
    const uint8_t time_constant = current_time_constant();
    std::FILE* source = nullptr;
    if (buffer_number == 0) {
        source = open_scratch_file(work_area_file, "rb");
        if (source != nullptr) std::fseek(source, static_cast<long>(work_area_data_offset + uint64_t{start}), SEEK_SET);
    } else {
        const std::string name = buffer_file_name(buffer_number);
        end = static_cast<uint32_t>(scratch_file_length(name));
        source = open_scratch_file(name, "rb");
    }
    if (source == nullptr) return false;
    const uint32_t count = end - start;

    std::FILE* header = nullptr;
    std::FILE* play = nullptr;
    if (!open_scratch_files({{&header, header_file, "rb"}, {&play, play_file_name, "wb"}})) {
        std::fclose(source);
        return false;
    }
    const bool read = copy_bytes(header, play, voice_header_size, block.get()) &&
                      write_sound_blocks(source, play, count, time_constant, block.get());
    std::fclose(source);
    std::fclose(header);
    if (!read) work_files_unreadable();
    if (finish_written_file(play) && read) return true;
    delete_scratch_file(play_file_name);
    return false;
}

bool load_sam_file(uint64_t checked_length) {
    HeapBlock block = take_block(stream_block + 10);
    std::FILE* source = nullptr;
    std::FILE* header = nullptr;
    std::FILE* data = nullptr;
    if (!open_load_files(source, header, data)) return false;
    const int32_t rate_hz = editor.sample_rate == 0 ? sam_default_rate_hz : editor.sample_rate;
    // The length the flow checked, whatever the file has become since.
    const uint64_t samples = checked_length;

    const VoiceHeader own_header = standard_voice_header();
    write_voice_header(header, own_header);
    write_voice_header(data, own_header);
    write_sound_block_header(data, static_cast<uint32_t>(samples), time_constant_from_rate(rate_hz));
    const bool read = read_sam_samples(source, data, samples, block.get());
    std::fputc(0, data);
    std::fclose(source);
    if (!read) {
        discard_loaded_files(header, data);
    } else if (install_loaded_files(header, data)) {
        // A ".sam" file has no time constant of its own: the rate's applies.
        editor.sample_rate = rate_hz;
        forget_file_time_constant();
        return true;
    }
    return false;
}
