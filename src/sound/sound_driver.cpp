#include "sound/sound_driver.h"

#include <algorithm>
#include <array>
#include <atomic>

#include "platform/audio_device.h"
#include "platform/audio_worker.h"
#include "sound/scratch_store.h"
#include "sound/voice_format.h"

namespace {

// Results of driver_output and driver_input, and what driver_error reports.
constexpr int driver_busy = 1;
constexpr int no_audio = 2;
constexpr int not_playable = 3;  // no whole header, or a check word that does not fit the version
constexpr int device_failed = 4;
constexpr int read_failed = 5;
constexpr int write_failed = 6;
constexpr int bad_rate = 7;

constexpr int card_answers = 4;
constexpr uint16_t default_card_address = 0x220;
// The other addresses pick SDL's listed devices in this order.
constexpr std::array<uint16_t, 5> listed_card_addresses = {0x210, 0x230, 0x240, 0x250, 0x260};
constexpr int no_device = -2;

constexpr std::size_t file_chunk = 4096;

std::atomic<int> status{0};
std::atomic<bool> stop_asked{false};
std::atomic<int> last_error{0};
int output_device = default_output_device;
SampleRing ring;
// Only the job's steps use these while it runs.
std::array<uint8_t, stream_block> walk_buffer{};
std::array<uint8_t, play_block> record_block{};

int device_of_address(uint16_t io_base) {
    if (io_base == default_card_address) return default_output_device;
    const auto found = std::find(listed_card_addresses.begin(), listed_card_addresses.end(), io_base);
    if (found == listed_card_addresses.end()) return no_device;
    return static_cast<int>(found - listed_card_addresses.begin());
}

void fail(int error) {
    last_error.store(error);
    stop_asked.store(true);
}

bool stopping() { return stop_asked.load(); }

// Output walks the file's blocks a step at a time: each step moves what fits
// into the ring and returns, so that it never waits itself. The device is
// opened at a block's rate when the first sample of that rate is due, and
// drained and reopened when the rate changes.
struct Output {
    VoiceReader reader;
    int32_t device_rate_hz = 0;  // 0 while no device is open
    bool resumed = false;
    // Continuation blocks play at the rate of the last sound-data block;
    // before the first one they have none and are passed over.
    int32_t sound_rate_hz = 0;
    uint64_t samples_left = 0;  // of the block under way, at sound_rate_hz
    uint64_t silence_left = 0;  // at the device's rate
    bool walked = false;
    // Bytes read or made but not yet in the ring.
    std::array<uint8_t, file_chunk> chunk{};
    std::size_t chunk_start = 0;
    std::size_t chunk_end = 0;
};
Output output;

void resume(Output& out) {
    if (out.resumed) return;
    audio_resume_output();
    out.resumed = true;
}

// True once the device has taken every byte of the ring.
bool drained(Output& out) {
    if (out.device_rate_hz == 0) return true;
    resume(out);
    return ring_held(ring) == 0;
}

// False when the device does not open; the job then stops.
bool open_at(Output& out, int32_t rate_hz) {
    audio_close_output();
    out.device_rate_hz = 0;
    out.resumed = false;
    if (!audio_open_output(output_device, rate_hz, ring)) {
        fail(device_failed);
        return false;
    }
    out.device_rate_hz = rate_hz;
    return true;
}

// The device starts once it has its first bytes, so that it does not begin
// with a gap. False while the ring has no room for the rest.
bool put_chunk(Output& out) {
    const std::size_t n = ring_put(ring, out.chunk.data() + out.chunk_start, out.chunk_end - out.chunk_start);
    out.chunk_start += n;
    if (n > 0) resume(out);
    return out.chunk_start == out.chunk_end;
}

void fill_chunk(Output& out, std::size_t count) {
    out.chunk_start = 0;
    out.chunk_end = count;
}

// Takes the next block's work on; silence keeps its length at the rate the
// device already runs at. False where the walk ends.
bool next_block(Output& out) {
    VoiceBlock block;
    if (!read_voice_block(out.reader, block)) return false;
    switch (block.type) {
    case voice_sound_data_block:
        out.sound_rate_hz = true_rate_from_time_constant(block.time_constant);
        // Packed data is nothing this driver can turn into sound.
        if (block.pack != 0) {
            skip_voice_bytes(out.reader, block.data_length);
        } else {
            out.samples_left = block.data_length;
        }
        break;
    case voice_continuation_block:
        if (out.sound_rate_hz == 0) {
            skip_voice_bytes(out.reader, block.data_length);
        } else {
            out.samples_left = block.data_length;
        }
        break;
    case voice_silence_block: {
        skip_voice_bytes(out.reader, block.data_length);
        const int32_t rate_hz = true_rate_from_time_constant(block.time_constant);
        uint64_t count = uint64_t{block.period} + 1;
        if (out.device_rate_hz == 0) {
            if (!open_at(out, rate_hz)) return false;
        } else {
            count = count * static_cast<uint64_t>(out.device_rate_hz) / static_cast<uint64_t>(rate_hz);
        }
        out.silence_left = count;
        break;
    }
    default:
        skip_voice_bytes(out.reader, block.data_length);
        break;
    }
    return true;
}

// Moves the next chunk into place; false while the device must drain first.
bool take_samples(Output& out) {
    if (out.device_rate_hz != out.sound_rate_hz) {
        if (!drained(out)) return false;
        if (!open_at(out, out.sound_rate_hz)) return true;
    }
    const std::size_t wanted = static_cast<std::size_t>(std::min<uint64_t>(out.samples_left, file_chunk));
    const std::size_t got = read_voice_bytes(out.reader, out.chunk.data(), wanted);
    fill_chunk(out, got);
    out.samples_left -= got;
    if (got < wanted) {
        if (out.reader.read_failed) fail(read_failed);
        out.samples_left = 0;
    }
    return true;
}

void end_output(Output& out, bool played_out) {
    if (played_out) {
        // Closing lets the device play what it still holds.
        audio_close_output();
        status.store(0);
    } else {
        // Stopped: silent at once, done; the device closes afterwards.
        audio_pause_output();
        status.store(0);
        audio_close_output();
    }
    out.device_rate_hz = 0;
}

bool step_output() {
    Output& out = output;
    while (!stopping()) {
        if (out.chunk_start < out.chunk_end) {
            if (!put_chunk(out)) return true;
        } else if (out.silence_left > 0) {
            const std::size_t n = static_cast<std::size_t>(std::min<uint64_t>(out.silence_left, file_chunk));
            std::fill_n(out.chunk.begin(), n, silence_value);
            fill_chunk(out, n);
            out.silence_left -= n;
        } else if (out.samples_left > 0) {
            if (!take_samples(out)) return true;
        } else if (!out.walked) {
            out.walked = !next_block(out);
        } else {
            if (!drained(out)) return true;
            end_output(out, true);
            return false;
        }
    }
    end_output(out, false);
    return false;
}

bool write_record_block(std::FILE* file, std::size_t samples, uint8_t time_constant) {
    if (samples == 0) return true;
    write_sound_block_header(file, static_cast<uint32_t>(samples), time_constant);
    return std::fwrite(record_block.data(), 1, samples, file) == samples && std::ferror(file) == 0;
}

struct Input {
    std::FILE* file = nullptr;
    uint8_t time_constant = 0;
    std::size_t held = 0;  // captured bytes in record_block, short of a whole block
    bool written = true;
};
Input input;

// Moves what the ring holds into whole blocks; the rest stays in record_block.
bool store_captured(Input& in) {
    while (true) {
        in.held += ring_take(ring, record_block.data() + in.held, record_block.size() - in.held);
        if (in.held < record_block.size()) return true;
        if (!write_record_block(in.file, in.held, in.time_constant)) return false;
        in.held = 0;
    }
}

bool step_input() {
    Input& in = input;
    if (!stopping() && in.written) {
        in.written = store_captured(in);
        if (in.written) return true;
    }
    audio_pause_capture();
    bool written = in.written && store_captured(in) && write_record_block(in.file, in.held, in.time_constant);
    const uint8_t terminator = 0;
    written = std::fwrite(&terminator, 1, 1, in.file) == 1 && written;
    written = std::fflush(in.file) == 0 && written;
    if (!written) last_error.store(write_failed);
    status.store(0);
    audio_close_capture();
    return false;
}

// Ready for a new job: the last one's steps done, the ring empty.
bool start_job() {
    if (status.load() != 0) return false;
    audio_wait_for_worker();
    ring_clear(ring);
    stop_asked.store(false);
    last_error.store(0);
    return true;
}

}  // namespace

int driver_detect_card(uint16_t io_base) {
    const int device = device_of_address(io_base);
    if (device == no_device) return 0;
    return audio_output_opens(device) ? card_answers : 0;
}

int driver_scan_irq(uint16_t) { return 5; }

int driver_init(uint16_t io_base, int, int) {
    const int device = device_of_address(io_base);
    output_device = device == no_device ? default_output_device : device;
    return audio_start() ? 0 : no_audio;
}

void driver_speaker(int on) { audio_mute_output(on == 0); }

int driver_output(std::FILE* voice_file) {
    if (!start_job()) return driver_busy;
    if (!audio_start()) return no_audio;
    VoiceHeader header;
    if (std::fread(header.bytes, 1, voice_header_size, voice_file) != voice_header_size) return not_playable;
    if (!check_word_matches(header)) return not_playable;
    output = Output{};
    output.reader = start_voice_reader(voice_file, first_block_offset(header), walk_buffer.data(), walk_buffer.size());
    status.store(1);
    audio_start_worker(step_output);
    return 0;
}

int driver_input(std::FILE* voice_file, int32_t rate_hz) {
    if (!start_job()) return driver_busy;
    if (rate_hz <= 0) return bad_rate;
    if (!audio_start()) return no_audio;
    if (!audio_open_capture(rate_hz, ring)) return device_failed;
    write_voice_header(voice_file, standard_voice_header());
    input = Input{voice_file, time_constant_from_rate(rate_hz)};
    status.store(1);
    audio_start_worker(step_input);
    return 0;
}

void driver_stop() {
    if (status.load() == 0) return;
    stop_asked.store(true);
    audio_nudge_worker();
}

int driver_error() { return last_error.load(); }

void driver_terminate() {
    driver_stop();
    audio_wait_for_worker();
    audio_finish();
}

int driver_status() { return status.load(); }
