// Writes the seeds too large to keep in the repository, made at fuzz time:
// voice files that reach the readers' edges (a block header across the
// end of the first 40,000-byte read, more blocks than the walk takes
// between two calls of its hook), the same as dropped files, and journals
// naming the journal target's decoys by their absolute paths.
//   fuzz_seeds DIRECTORY  (writes DIRECTORY/voice, DIRECTORY/drop, DIRECTORY/journal)
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "sound/saving.h"
#include "sound/scratch_store.h"
#include "sound/voice_format.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

void append(Bytes& bytes, const Bytes& more) { bytes.insert(bytes.end(), more.begin(), more.end()); }

Bytes block(uint8_t type, const Bytes& body) {
    const auto length = static_cast<uint32_t>(body.size());
    Bytes bytes = {type, static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8),
                   static_cast<uint8_t>(length >> 16)};
    append(bytes, body);
    return bytes;
}

Bytes samples(std::size_t count) {
    Bytes bytes(count);
    for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(i * 7);
    return bytes;
}

Bytes sound_block(std::size_t count) {
    Bytes body = {165, 0};
    append(body, samples(count));
    return block(voice_sound_data_block, body);
}

Bytes header() {
    const VoiceHeader standard = standard_voice_header();
    return Bytes(standard.bytes, standard.bytes + voice_header_size);
}

// The second block's header begins `before` bytes ahead of the first
// read's end, so that its type, length or fixed fields lie across it.
Bytes straddling_file(std::size_t before, bool silence) {
    Bytes file = header();
    append(file, sound_block(stream_block - before - file.size() - 6));
    append(file, silence ? block(voice_silence_block, {0x10, 0x00, 165}) : sound_block(300));
    append(file, sound_block(100));
    file.push_back(0);
    return file;
}

// Small blocks of every type, past both the first read's end and the walk's
// hook interval.
Bytes many_blocks_file() {
    Bytes file = header();
    append(file, sound_block(1));
    const std::vector<Bytes> kinds = {
        block(voice_continuation_block, samples(3)), block(voice_silence_block, {0x20, 0x00, 165}),
        block(4, {1, 0}),                            block(voice_text_block, {'a', 0}),
        block(6, {2, 0}),                            block(7, {}),
        block(voice_continuation_block, {}),         block(voice_continuation_block, samples(11)),
    };
    for (uint32_t i = 0; i < blocks_between_hooks + 2000; ++i) append(file, kinds[i % kinds.size()]);
    file.push_back(0);
    return file;
}

Bytes text_bytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

void write_seed(const fs::path& path, const Bytes& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
        std::perror(path.c_str());
        std::exit(1);
    }
    std::fclose(file);
}

void write_journal_seeds(const fs::path& to) {
    const std::string directory = journal_fuzz_directory();
    const std::string temporary = save_temporary_path(directory, 0);
    const std::vector<std::string> lines = {
        temporary,
        save_temporary_path(directory, 1),  // a directory
        save_temporary_path(directory, 2),  // a symbolic link
        save_temporary_path(directory + "/sub", 0),
        save_temporary_path(directory + "/link", 0),
        save_temporary_path(directory + "/./sub/..", 3),
        directory + "/target.voc",
        temporary + "\n" + save_temporary_path(directory, 3),
    };
    int number = 0;
    for (const std::string& line : lines) write_seed(to / std::to_string(number++), text_bytes(line + "\n"));
    write_seed(to / std::to_string(number++), text_bytes(temporary));
    // A path as long as a journal holds, and one byte longer each way.
    for (const std::size_t size : {4096, 4097, 4098}) {
        const std::size_t padding = size - temporary.size() - 2;
        const std::string long_path = save_temporary_path(directory + "/" + std::string(padding, 'a'), 0);
        write_seed(to / std::to_string(number++), text_bytes(long_path + "\n"));
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: fuzz_seeds DIRECTORY\n", stderr);
        return 2;
    }
    const fs::path root = argv[1];
    for (const char* kind : {"voice", "drop", "journal"}) fs::create_directories(root / kind);

    for (std::size_t before = 0; before < 8; ++before) {
        const Bytes file = straddling_file(before, before % 2 == 0);
        write_seed(root / "voice" / ("straddling_" + std::to_string(before) + ".voc"), file);
    }
    const Bytes many = many_blocks_file();
    write_seed(root / "voice" / "many_blocks.voc", many);

    // A dropped file: its name, a zero byte, its content.
    const auto dropped = [](const std::string& name, const Bytes& content) {
        Bytes bytes = text_bytes(name);
        bytes.push_back(0);
        append(bytes, content);
        return bytes;
    };
    write_seed(root / "drop" / "many_blocks", dropped("many.voc", many));
    write_seed(root / "drop" / "straddling", dropped("edge.VOC", straddling_file(3, false)));
    write_seed(root / "drop" / "long_sam", dropped("long.sam", samples(stream_block + 1000)));

    write_journal_seeds(root / "journal");
    return 0;
}
