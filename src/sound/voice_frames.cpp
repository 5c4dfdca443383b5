/*
 * Turns the blocks of a voice file into averaged mono frames on demand: the source lambda keeps
 * its place in the block walk between calls, and the caller's function pulls as many frames as it
 * wants. That place, the buffers and the reader are locals, so the source must not outlive the
 * call of use.
 */
#include "sound/voice_frames.h"

#include <algorithm>

#include "platform/heap.h"
#include "platform/pointer.h"
#include "sound/scratch_store.h"

bool with_voice_frames(std::FILE* file, const VoiceSurvey& survey, const VoiceFramesUse& use) {
    HeapBlock buffer = take_block(stream_block);
    HeapBlock bytes = take_block(stream_block);
    VoiceReader reader = start_voice_reader(file, 0, buffer.get(), stream_block);
    reader.now_and_then = keep_window_answering;
    // A file shorter than surveyed has failed before its first frame, and the source then gives
    // none.
    if (reader.file_size < survey.file_size) reader.read_failed = true;
    reader.file_size = std::min(reader.file_size, survey.file_size);
    skip_voice_bytes(reader, voice_header_size);

    VoiceFormatWalk walk;
    VoiceSampleFormat format;
    uint64_t body_left = 0;
    uint64_t frames_left = survey.frames;
    bool packed = false;
    const FrameSource frames = [&](float* mono, std::size_t wanted) -> std::size_t {
        std::size_t done = 0;
        while (done < wanted && frames_left > 0 && !reader.read_failed) {
            const std::size_t frame_size = std::size_t{format.channels} * format.sample_bytes;
            // The tail of a body too short for a frame is passed over: of 10 bytes in 4-byte
            // frames, two frames are taken and 2 bytes skipped, so that the next read starts at a
            // block's type.
            if (body_left < frame_size) {
                skip_voice_bytes(reader, body_left);
                body_left = 0;
                VoiceBlock block;
                if (!read_voice_block(reader, block)) break;
                if (body_format(walk, block, format, packed)) {
                    body_left = block.data_length;
                } else {
                    skip_voice_bytes(reader, block.data_length);
                }
                continue;
            }
            // The last term keeps the read within the bytes buffer, the others within the request,
            // the body and the surveyed count.
            const std::size_t count = static_cast<std::size_t>(
                std::min<uint64_t>({wanted - done, body_left / frame_size, frames_left, stream_block / frame_size}));
            if (read_voice_bytes(reader, bytes.get(), count * frame_size) < count * frame_size) break;
            for (std::size_t frame = 0; frame < count; ++frame) {
                float sum = 0.0f;
                for (std::size_t channel = 0; channel < format.channels; ++channel) {
                    sum += voice_sample_value(bytes.get() + frame * frame_size + channel * format.sample_bytes,
                                              format.sample_bytes);
                }
                mono[done + frame] = sum / static_cast<float>(format.channels);
            }
            body_left -= count * frame_size;
            frames_left -= count;
            done += count;
        }
        return done;
    };
    return use(frames, reader.read_failed);
}
