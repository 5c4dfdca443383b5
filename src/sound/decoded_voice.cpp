/*
 * Turns float samples into a new numbered voice file, and a voice file that needs conversion into
 * a float WAV. Both directions hold a directory handle while they create, fill and, on failure,
 * delete their output, and both pass samples through buffers of play_block values. A caller gets a
 * name or true only after the file has been written and closed without an error.
 */
#include "sound/decoded_voice.h"

#include <algorithm>
#include <cstdio>

#include "platform/disk.h"
#include "platform/heap.h"
#include "sound/dither.h"
#include "sound/loading.h"
#include "sound/saving.h"
#include "sound/voice_format.h"
#include "sound/voice_frames.h"
#include "sound/wav_format.h"

namespace {

// The save format whose names the file takes: PC.VOC.
constexpr uint8_t voice_save_format = 0;

// A new file of the first free numbered name; nullptr when none can be made.
std::FILE* create_numbered_file(int directory, const std::string& source_name, std::string& name) {
    // Only a taken name moves on to the next number; any other failure ends the search with
    // nullptr, since it could repeat for every number and loop forever.
    for (int number = 1;; ++number) {
        name = numbered_converted_path(source_name, voice_save_format, number);
        bool taken = false;
        std::FILE* file = create_new_file_at(directory, name, 0666u, taken);
        if (file != nullptr || !taken) return file;
    }
}

}  // namespace

int32_t decoding_rate_hz() { return true_rate_from_time_constant(conversion_time_constant()); }

std::string write_decoded_voice_file(const std::string& directory, const std::string& source_name, int32_t rate_hz,
                                     uint64_t frames, const FrameSource& source) {
    if (rate_hz <= 0) return {};
    const uint8_t time_constant = time_constant_from_rate(rate_hz);
    // The header stores a time constant, not a rate, so a rate that does not survive the round
    // trip is refused; it would play at another speed.
    if (true_rate_from_time_constant(time_constant) != rate_hz) return {};
    const int handle = open_directory(directory);
    if (handle < 0) return {};
    std::string name;
    std::FILE* file = create_numbered_file(handle, source_name, name);
    if (file == nullptr) {
        close_directory(handle);
        return {};
    }

    HeapBlock mono = take_block(play_block * sizeof(float));
    HeapBlock block = take_block(play_block);
    Dither dither;
    // The float buffer holds play_block values, so count must not exceed that. The dither state
    // lives outside the lambda and carries on from block to block.
    const SampleSource samples = [&](uint8_t* into, std::size_t count) {
        float* values = reinterpret_cast<float*>(mono.get());
        const std::size_t got = source(values, count);
        for (std::size_t i = 0; i < got; ++i) into[i] = dithered_sample(values[i], dither);
        return got;
    };
    write_voice_header(file, standard_voice_header());
    bool written = write_sound_blocks(samples, file, frames, time_constant, block.get());
    // The close stands first so that it runs even after a failed write.
    written = close_written_file(file) && written;
    if (!written) delete_file_at(handle, name);
    close_directory(handle);
    return written ? name : std::string{};
}

bool write_voice_as_wave(const std::string& directory, const std::string& voice_name, const std::string& wave_name) {
    const VoiceSurvey survey = survey_voice_file(directory + "/" + voice_name);
    if (survey.result != VoiceCheckResult::converted || survey.rate_hz <= 0) return false;
    const int handle = open_directory(directory);
    if (handle < 0) return false;
    std::FILE* voice = open_file_at(handle, voice_name, "rb");
    // The wave is opened only once the voice is, because "wb" would empty an existing file for
    // nothing.
    std::FILE* wave = voice == nullptr ? nullptr : open_file_at(handle, wave_name, "wb");
    bool written = false;
    if (wave != nullptr) {
        // The header promises survey.frames before any sample is read, so the loop below must
        // deliver exactly that many.
        write_wav_header(wave, survey.frames, static_cast<uint32_t>(survey.rate_hz), WavSamples::float_32);
        HeapBlock mono = take_block(play_block * sizeof(float));
        written = with_voice_frames(voice, survey, [&](const FrameSource& frames, const bool& read_failed) {
            float* values = reinterpret_cast<float*>(mono.get());
            uint64_t left = survey.frames;
            while (left > 0) {
                const std::size_t got = frames(values, static_cast<std::size_t>(std::min<uint64_t>(left, play_block)));
                if (got == 0) break;
                std::fwrite(values, sizeof(float), got, wave);
                left -= got;
            }
            // An early end leaves left above zero and counts as failure, as the header would then
            // overstate the length.
            return left == 0 && !read_failed;
        });
        written = close_written_file(wave) && written;
        if (!written) delete_file_at(handle, wave_name);
    }
    if (voice != nullptr) std::fclose(voice);
    close_directory(handle);
    return written;
}
