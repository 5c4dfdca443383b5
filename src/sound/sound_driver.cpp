#include "sound/sound_driver.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <thread>

#include "platform/audio_device.h"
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

constexpr uint8_t voice_silence = 127;
constexpr std::size_t file_chunk = 4096;
constexpr auto worker_nap = std::chrono::milliseconds(1);

std::atomic<int> status{0};
std::atomic<bool> stop_asked{false};
std::atomic<int> last_error{0};
int output_device = default_output_device;
SampleRing ring;
// Only the worker uses these while it runs.
std::array<uint8_t, file_chunk> chunk{};
std::array<uint8_t, stream_block> walk_buffer{};
std::array<uint8_t, play_block> record_block{};

// Never destroyed: a joinable thread destroyed when the program ends would
// abort it, and the program can end from anywhere.
std::thread& worker() {
    static std::thread* const thread = new std::thread();
    return *thread;
}

void join_worker() {
    if (worker().joinable()) worker().join();
}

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

// Output: the device is opened at a block's rate when the first sample of
// that rate is due, and drained and reopened when the rate changes.
struct Output {
    VoiceReader reader;
    int32_t device_rate_hz = 0;  // 0 while no device is open
    bool resumed = false;
};

void resume(Output& out) {
    if (out.resumed) return;
    audio_resume_output();
    out.resumed = true;
}

// Wait until the device has taken every byte of the ring.
bool drain(Output& out) {
    if (out.device_rate_hz == 0) return true;
    resume(out);
    while (ring_held(ring) > 0) {
        if (stopping()) return false;
        std::this_thread::sleep_for(worker_nap);
    }
    return true;
}

bool use_rate(Output& out, int32_t rate_hz) {
    if (out.device_rate_hz == rate_hz) return true;
    if (!drain(out)) return false;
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
// with a gap.
bool put(Output& out, const uint8_t* data, std::size_t count) {
    while (count > 0) {
        const std::size_t n = ring_put(ring, data, count);
        data += n;
        count -= n;
        if (n > 0) resume(out);
        if (count == 0) break;
        if (stopping()) return false;
        std::this_thread::sleep_for(worker_nap);
    }
    return !stopping();
}

bool play_samples(Output& out, uint32_t count, int32_t rate_hz) {
    if (count == 0) return true;
    if (!use_rate(out, rate_hz)) return false;
    while (count > 0) {
        const std::size_t wanted = std::min<std::size_t>(count, chunk.size());
        const std::size_t got = read_voice_bytes(out.reader, chunk.data(), wanted);
        if (!put(out, chunk.data(), got)) return false;
        if (got < wanted) {
            if (out.reader.read_failed) fail(read_failed);
            return !stopping();
        }
        count -= static_cast<uint32_t>(got);
    }
    return true;
}

// Silence keeps its length at the rate the device already runs at.
bool play_silence(Output& out, uint64_t count, int32_t rate_hz) {
    if (out.device_rate_hz == 0) {
        if (!use_rate(out, rate_hz)) return false;
    } else {
        count = count * static_cast<uint64_t>(out.device_rate_hz) / static_cast<uint64_t>(rate_hz);
    }
    std::array<uint8_t, file_chunk> quiet{};
    quiet.fill(voice_silence);
    while (count > 0) {
        const std::size_t n = static_cast<std::size_t>(std::min<uint64_t>(count, quiet.size()));
        if (!put(out, quiet.data(), n)) return false;
        count -= n;
    }
    return true;
}

void walk_blocks(Output& out) {
    VoiceBlock block;
    // Continuation blocks play at the rate of the last sound-data block;
    // before the first one they have none and are passed over.
    int32_t sound_rate_hz = 0;
    while (!stopping() && read_voice_block(out.reader, block)) {
        bool going = true;
        switch (block.type) {
        case 1:
            sound_rate_hz = true_rate_from_time_constant(block.time_constant);
            // Packed data is nothing this driver can turn into sound.
            if (block.pack != 0) {
                skip_voice_bytes(out.reader, block.data_length);
            } else {
                going = play_samples(out, block.data_length, sound_rate_hz);
            }
            break;
        case 2:
            if (sound_rate_hz == 0) {
                skip_voice_bytes(out.reader, block.data_length);
            } else {
                going = play_samples(out, block.data_length, sound_rate_hz);
            }
            break;
        case 3:
            skip_voice_bytes(out.reader, block.data_length);
            going = play_silence(out, uint64_t{block.period} + 1, true_rate_from_time_constant(block.time_constant));
            break;
        default:
            skip_voice_bytes(out.reader, block.data_length);
            break;
        }
        if (!going) break;
    }
}

void output_worker(std::FILE* file, uint64_t first_block) {
    Output out;
    out.reader = start_voice_reader(file, first_block, walk_buffer.data(), walk_buffer.size());
    walk_blocks(out);
    if (!stopping() && drain(out)) {
        // Closing lets the device play what it still holds.
        audio_close_output();
        status.store(0);
        return;
    }
    // Stopped: silent at once, done; the device closes afterwards.
    audio_pause_output();
    status.store(0);
    audio_close_output();
}

bool write_record_block(std::FILE* file, std::size_t samples, uint8_t time_constant) {
    if (samples == 0) return true;
    write_sound_block_header(file, static_cast<uint32_t>(samples), time_constant);
    return std::fwrite(record_block.data(), 1, samples, file) == samples && std::ferror(file) == 0;
}

// Moves what the ring holds into whole blocks; the rest stays in record_block.
bool store_captured(std::FILE* file, std::size_t& held, uint8_t time_constant) {
    while (true) {
        held += ring_take(ring, record_block.data() + held, record_block.size() - held);
        if (held < record_block.size()) return true;
        if (!write_record_block(file, held, time_constant)) return false;
        held = 0;
    }
}

void input_worker(std::FILE* file, uint8_t time_constant) {
    std::size_t held = 0;
    bool written = true;
    while (!stopping() && written) {
        written = store_captured(file, held, time_constant);
        std::this_thread::sleep_for(worker_nap);
    }
    audio_pause_capture();
    written = written && store_captured(file, held, time_constant) &&
              write_record_block(file, held, time_constant);
    const uint8_t terminator = 0;
    written = std::fwrite(&terminator, 1, 1, file) == 1 && written;
    written = std::fflush(file) == 0 && written;
    if (!written) last_error.store(write_failed);
    status.store(0);
    audio_close_capture();
}

// Ready for a new job: the last one's thread gone, the ring empty.
bool start_job() {
    if (status.load() != 0) return false;
    join_worker();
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
    status.store(1);
    worker() = std::thread(output_worker, voice_file, uint64_t{first_block_offset(header)});
    return 0;
}

int driver_input(std::FILE* voice_file, int32_t rate_hz) {
    if (!start_job()) return driver_busy;
    if (rate_hz <= 0) return bad_rate;
    if (!audio_start()) return no_audio;
    if (!audio_open_capture(rate_hz, ring)) return device_failed;
    write_voice_header(voice_file, standard_voice_header());
    status.store(1);
    worker() = std::thread(input_worker, voice_file, time_constant_from_rate(rate_hz));
    return 0;
}

void driver_stop() {
    if (status.load() != 0) stop_asked.store(true);
}

int driver_error() { return last_error.load(); }

void driver_terminate() {
    driver_stop();
    join_worker();
    audio_finish();
}

int driver_status() { return status.load(); }
