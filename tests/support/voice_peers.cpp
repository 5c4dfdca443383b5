/*
 * Runs sox and ffmpeg through the shell to make or decode voice files. The writers turn the exit
 * status into their result. The readers decode into a temporary raw file, which read_raw loads and
 * then deletes. Each function looks for its tool first, so a missing one creates no file.
 */
#include "support/voice_peers.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "support/scratch_dir.h"

namespace {

// Keeps spaces and dollar signs literal for the shell; the text must hold no single quote itself.
std::string quoted(const std::string& text) { return "'" + text + "'"; }

// A decoded copy goes to a file of its own in the temporary directory, never
// beside its source: the source may be a shared fixture that parallel tests
// read at the same time.
std::string new_raw_path() {
    std::string name = (std::filesystem::temp_directory_path() / "tonspindel-peer-XXXXXX").string();
    // mkstemp creates the file as well as naming it, so parallel tests cannot get the same name.
    // Only the name is needed, hence the close.
    const int fd = mkstemp(name.data());
    if (fd >= 0) close(fd);
    return name;
}

bool read_raw(const std::string& command, const std::string& raw_path, std::vector<uint8_t>& samples) {
    samples.clear();
    const bool decoded = run_command(command) == 0;
    if (decoded) samples = read_file_bytes(raw_path);
    // Removed after a failed decode too, since the file exists before the tool runs.
    std::remove(raw_path.c_str());
    return decoded;
}

// Ends in a space so that the caller can append codec, format and output path. -nostdin keeps
// ffmpeg from reading the test's own input.
std::string ffmpeg_sine(int rate_hz, double seconds) {
    return "ffmpeg -nostdin -loglevel error -y -f lavfi -i sine=frequency=440:sample_rate=" +
           std::to_string(rate_hz) + ":duration=" + std::to_string(seconds) + " -ac 1 ";
}

}  // namespace

bool sox_write_voice(const std::string& path, int rate_hz, double seconds) {
    if (!have_program("sox")) return false;
    // -D turns dithering off, which would otherwise add random noise to the samples.
    return run_command("sox -n -r " + std::to_string(rate_hz) + " -b 8 -e unsigned -c 1 -D " + quoted(path) +
                       " synth " + std::to_string(seconds) + " sine 440 2>/dev/null") == 0;
}

bool ffmpeg_write_voice(const std::string& path, int rate_hz, double seconds) {
    if (!have_program("ffmpeg")) return false;
    return run_command(ffmpeg_sine(rate_hz, seconds) + "-c:a pcm_u8 -f voc " + quoted(path)) == 0;
}

bool ffmpeg_write_default_voice(const std::string& path, int rate_hz, double seconds) {
    if (!have_program("ffmpeg")) return false;
    // With no -c:a given, ffmpeg picks the format's default codec.
    return run_command(ffmpeg_sine(rate_hz, seconds) + "-f voc " + quoted(path)) == 0;
}

bool sox_read_samples(const std::string& path, std::vector<uint8_t>& samples) {
    if (!have_program("sox")) return false;
    const std::string raw = new_raw_path();
    return read_raw("sox " + quoted(path) + " -t raw -e unsigned -b 8 " + quoted(raw) + " 2>/dev/null", raw,
                    samples);
}

bool ffmpeg_read_samples(const std::string& path, std::vector<uint8_t>& samples) {
    if (!have_program("ffmpeg")) return false;
    const std::string raw = new_raw_path();
    // -y is needed because the output file already exists and ffmpeg would otherwise refuse to
    // overwrite it.
    return read_raw("ffmpeg -nostdin -loglevel error -y -i " + quoted(path) + " -f u8 -c:a pcm_u8 " + quoted(raw),
                    raw, samples);
}
