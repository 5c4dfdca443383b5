#include "sound/converting.h"

#include <sndfile.h>
#include <soxr.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/editor_state.h"
#include "platform/decoded_sounds.h"
#include "platform/disk.h"
#include "platform/heap.h"
#include "platform/pointer.h"
#include "sound/dither.h"
#include "sound/name_endings.h"
#include "sound/scratch_store.h"
#include "sound/voice_frames.h"

namespace {

// Frames the resampler takes and gives at a time, and the samples of all
// channels a decoder read brings: however many channels a file has, the
// memory stays the same.
constexpr std::size_t block_frames = 4096;
constexpr std::size_t block_samples = 16384;

float* floats(HeapBlock& block) { return reinterpret_cast<float*>(block.get()); }

HeapBlock take_floats(std::size_t count) { return take_block(count * sizeof(float)); }

struct ResamplerInput {
    FrameSource* source = nullptr;
    float* mono = nullptr;
};

std::size_t feed_resampler(void* state, soxr_in_t* data, std::size_t requested) {
    ResamplerInput& input = *static_cast<ResamplerInput*>(state);
    *data = input.mono;
    return (*input.source)(input.mono, std::min(requested, block_frames));
}

enum class Conversion { done, too_long, failed };

// The whole source, resampled from in_rate to out_rate, dithered and
// written to target; too_long as soon as it passes the largest work area.
Conversion convert_frames(FrameSource& source, double in_rate, double out_rate, std::FILE* target) {
    HeapBlock mono = take_floats(block_frames);
    HeapBlock resampled = take_floats(block_frames);
    HeapBlock bytes = take_block(block_frames);
    // Medium quality keeps its aliasing and ripple far below the 8-bit
    // step, which is all the result can hold.
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_MQ, 0);
    const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
    soxr_error_t error = nullptr;
    soxr_t resampler = soxr_create(in_rate, out_rate, 1, &error, &io, &quality, &runtime);
    if (error != nullptr) return Conversion::failed;
    ResamplerInput input{&source, floats(mono)};
    soxr_set_input_fn(resampler, feed_resampler, &input, block_frames);

    Dither dither;
    uint64_t written = 0;
    Conversion end = Conversion::done;
    for (;;) {
        keep_window_answering();
        const std::size_t got = soxr_output(resampler, floats(resampled), block_frames);
        if (got == 0) break;
        for (std::size_t i = 0; i < got; ++i) bytes[i] = dithered_sample(floats(resampled)[i], dither);
        std::fwrite(bytes.get(), 1, got, target);
        written += got;
        if (written > max_work_area_samples) {
            end = Conversion::too_long;
            break;
        }
    }
    if (soxr_error(resampler) != nullptr) end = Conversion::failed;
    soxr_delete(resampler);
    return end;
}

// The free-space rule and the growth limit on the converted length, when
// the source's is known (0: it is not).
bool room_for_conversion(uint64_t in_frames, double in_rate, double out_rate) {
    if (in_frames == 0) return true;
    // What the resampler gives, the ratio's length rounded, at most.
    const double converted = std::ceil(static_cast<double>(in_frames) * out_rate / in_rate - 0.5);
    const uint64_t samples = converted > double{max_work_area_samples} ? uint64_t{max_work_area_samples} + 1
                                                                      : static_cast<uint64_t>(converted);
    return enough_free_space(voice_header_size + samples + work_area_overhead) && growth_allowed(samples);
}

// What went wrong in a source, for its message.
enum class SourceFault { none, unreadable, undecodable };

// The new header and work area of a conversion, written and put in place
// as a voice load's are; source_fault tells a failed source's message.
bool convert_into_work_area(FrameSource& source, double in_rate, uint8_t time_constant,
                            const SourceFault& source_fault) {
    std::FILE* header = nullptr;
    std::FILE* data = nullptr;
    if (!open_scratch_files({{&header, new_header_file, "wb"}, {&data, pass_file, "wb"}})) return false;
    const VoiceHeader own_header = standard_voice_header();
    write_voice_header(header, own_header);
    write_voice_header(data, own_header);
    // Sealing sets the block's length.
    write_sound_block_header(data, 0, time_constant);
    const Conversion end =
        convert_frames(source, in_rate, true_rate_from_time_constant(time_constant), data);
    std::fputc(0, data);
    if (end != Conversion::done || source_fault != SourceFault::none) {
        discard_loaded_files(header, data);
        if (end == Conversion::too_long) {
            editor.message_code = message_too_long;
        } else if (source_fault != SourceFault::unreadable) {
            editor.message_code = message_undecodable;
        }
        return false;
    }
    return install_loaded_files(header, data);
}

// The mean of each frame's channels. A frame with a value that is no number
// (a damaged float file) is silence, before the resampler's filter would
// spread it over its neighbours.
void average_channels(const float* interleaved, std::size_t frames, int channels, float* mono) {
    for (std::size_t frame = 0; frame < frames; ++frame) {
        float sum = 0.0f;
        for (int channel = 0; channel < channels; ++channel) sum += interleaved[frame * channels + channel];
        mono[frame] = std::isnan(sum) ? 0.0f : sum / static_cast<float>(channels);
    }
}

SourceFault fault_of(SNDFILE* file) {
    const int error = sf_error(file);
    if (error == SF_ERR_NO_ERROR) return SourceFault::none;
    return error == SF_ERR_SYSTEM ? SourceFault::unreadable : SourceFault::undecodable;
}

// libsndfile reads through the disk services' stream, so that a failed
// read is told apart from the file's end, and takes no byte past the length
// the file had when the load began.
struct SoundFileSource {
    std::FILE* file = nullptr;
    sf_count_t length = 0;
    bool read_failed = false;
};

SoundFileSource& source_of(void* state) { return *static_cast<SoundFileSource*>(state); }

SF_VIRTUAL_IO sound_file_io() {
    SF_VIRTUAL_IO io{};
    io.get_filelen = [](void* state) { return source_of(state).length; };
    io.seek = [](sf_count_t offset, int whence, void* state) -> sf_count_t {
        SoundFileSource& source = source_of(state);
        const sf_count_t from = whence == SEEK_SET   ? 0
                                : whence == SEEK_END ? source.length
                                                     : static_cast<sf_count_t>(std::ftell(source.file));
        const sf_count_t to = from + offset;
        if (from < 0 || to < 0 || std::fseek(source.file, static_cast<long>(to), SEEK_SET) != 0) return -1;
        return to;
    };
    io.read = [](void* into, sf_count_t count, void* state) -> sf_count_t {
        SoundFileSource& source = source_of(state);
        const long at = std::ftell(source.file);
        if (at < 0) {
            source.read_failed = true;
            return 0;
        }
        const auto wanted = static_cast<std::size_t>(std::clamp<sf_count_t>(source.length - at, 0, count));
        const std::size_t got = std::fread(into, 1, wanted, source.file);
        // Short of the length measured at the start: the read failed, or the
        // file shrank under the load.
        if (got < wanted) source.read_failed = true;
        return static_cast<sf_count_t>(got);
    };
    io.write = [](const void*, sf_count_t, void*) -> sf_count_t { return 0; };
    io.tell = [](void* state) -> sf_count_t { return std::ftell(source_of(state).file); };
    return io;
}

}  // namespace

bool has_decodable_ending(std::string_view name) {
    return std::any_of(decodable_endings.begin(), decodable_endings.end(),
                       [&](std::string_view ending) { return has_ending(name, ending); });
}

bool load_decoded_file(uint8_t time_constant) {
    std::FILE* file = open_file(editor.file_path);
    if (file == nullptr) {
        editor.message_code = message_unreadable;
        return false;
    }
    SoundFileSource reading{file, open_file_length(file)};
    SF_VIRTUAL_IO io = sound_file_io();
    SF_INFO info{};
    SNDFILE* sound = reading.length < 0 ? nullptr : sf_open_virtual(&io, SFM_READ, &info, &reading);
    if (sound == nullptr) {
        const bool unknown = sf_error(nullptr) == SF_ERR_UNRECOGNISED_FORMAT;
        if (reading.length < 0 || reading.read_failed) {
            editor.message_code = message_unreadable;
        } else {
            editor.message_code =
                unknown && !has_decodable_ending(editor.file_path) ? message_not_voice_file : message_undecodable;
        }
        std::fclose(file);
        return false;
    }
    // A file whose decoder cannot tell its length (an Ogg stream cut short)
    // is measured as it converts.
    const bool length_known = info.frames > 0 && info.frames < SF_COUNT_MAX;
    const uint64_t frames = length_known ? static_cast<uint64_t>(info.frames) : 0;
    bool loaded = false;
    if (info.samplerate > 0 && info.channels > 0 &&
        room_for_conversion(frames, info.samplerate, true_rate_from_time_constant(time_constant))) {
        const int channels = info.channels;
        const std::size_t frames_per_read = std::max<std::size_t>(1, block_samples / static_cast<std::size_t>(channels));
        HeapBlock interleaved = take_floats(frames_per_read * static_cast<std::size_t>(channels));
        // No frame past the length the decoder gave at the start: a file that
        // grows meanwhile is loaded as it was.
        uint64_t frames_left = length_known ? frames : UINT64_MAX;
        SourceFault fault = SourceFault::none;
        FrameSource source = [&](float* mono, std::size_t wanted) -> std::size_t {
            const std::size_t asked = static_cast<std::size_t>(std::min<uint64_t>({wanted, frames_per_read, frames_left}));
            if (asked == 0) return 0;
            const sf_count_t got = sf_readf_float(sound, floats(interleaved), static_cast<sf_count_t>(asked));
            if (got <= 0) fault = fault_of(sound);
            // A failed read may look like the sound's end to the decoder.
            if (reading.read_failed) fault = SourceFault::unreadable;
            if (got <= 0 || fault != SourceFault::none) return 0;
            average_channels(floats(interleaved), static_cast<std::size_t>(got), channels, mono);
            frames_left -= static_cast<uint64_t>(got);
            return static_cast<std::size_t>(got);
        };
        loaded = convert_into_work_area(source, info.samplerate, time_constant, fault);
    } else if (info.samplerate <= 0 || info.channels <= 0) {
        editor.message_code = message_undecodable;
    }
    sf_close(sound);
    std::fclose(file);
    return loaded;
}

bool load_converted_voice_file(const VoiceSurvey& survey, uint8_t time_constant) {
    if (!room_for_conversion(survey.frames, survey.rate_hz, true_rate_from_time_constant(time_constant))) {
        return false;
    }
    std::FILE* file = open_file(editor.file_path);
    if (file == nullptr) {
        editor.message_code = message_unreadable;
        return false;
    }
    const bool loaded = with_voice_frames(file, survey, [&](const FrameSource& frames, const bool& read_failed) {
        SourceFault fault = SourceFault::none;
        FrameSource source = [&](float* mono, std::size_t wanted) {
            const std::size_t got = frames(mono, wanted);
            if (read_failed) fault = SourceFault::unreadable;
            return got;
        };
        return convert_into_work_area(source, survey.rate_hz, time_constant, fault);
    });
    std::fclose(file);
    return loaded;
}
