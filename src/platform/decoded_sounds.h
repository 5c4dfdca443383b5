#pragma once
// Sound of other kinds that a platform decodes with decoders of its own: a
// browser tab decodes a WAV, MP3, ... file it is given with the browser's
// decoders, mono at the rate the hooks ask for, and hands the frames to them
// to be written as a voice file that the file selector lists. The floors
// above set the hooks at start-up; a platform that decodes nothing itself
// never calls them.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

// Mono frames from -1 to 1, up to `frames` of them into `mono`; how many
// there were, fewer than asked only at the sound's end.
using FrameSource = std::function<std::size_t(float* mono, std::size_t frames)>;

struct DecodedSoundHooks {
    // The endings (".voc", letters in either case) of the files the editor
    // loads as they are, and of those it takes once they are decoded.
    std::span<const std::string_view> plain_endings;
    std::span<const std::string_view> decoded_endings;
    // The rate (Hz) to decode at, as the editor stands now.
    int32_t (*rate_hz)() = nullptr;
    // The sound of the file named source_name, frames long at rate_hz, as a
    // voice file in directory under a name of its own: that name, or "" when
    // it could not be written (and nothing of it is left).
    std::string (*write_voice_file)(const std::string& directory, const std::string& source_name, int32_t rate_hz,
                                    uint64_t frames, const FrameSource& source) = nullptr;
    // A voice file in directory that the editor loads only converted (of
    // stereo or newer blocks), its frames averaged to mono and written there
    // at its own rate as a WAVE file of wave_name, for the platform to decode
    // at rate_hz as any other sound: true when it was written; false, with
    // nothing of it left, for a voice file that loads as it is, or one that
    // could not be read or written.
    bool (*voice_as_wave)(const std::string& directory, const std::string& voice_name,
                          const std::string& wave_name) = nullptr;
    // A message box's text (core/message_codes.h) in UTF-8, in English or
    // in German.
    std::string_view (*message_text)(int code, bool english) = nullptr;
};

void set_decoded_sound_hooks(const DecodedSoundHooks& hooks);
const DecodedSoundHooks& decoded_sound_hooks();
