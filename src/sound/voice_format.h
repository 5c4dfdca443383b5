#pragma once
// The Creative Voice File format as the editor reads and writes it. Every
// byte of the layout is written here and nowhere else.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

inline constexpr const char* voice_ending = ".voc";
inline constexpr std::size_t voice_header_size = 26;
inline constexpr uint32_t play_block = 16378;  // samples in a full play-file block

struct VoiceHeader {
    uint8_t bytes[voice_header_size] = {};
};

// converted: sound the load converts to 8-bit mono (stereo through the
// extended block, or the newer block type of 8- or 16-bit samples).
enum class VoiceCheckResult { ok, not_voice_file, packed, unreadable, converted };

// The rest position of the unsigned samples: what silence is written as.
inline constexpr uint8_t silence_value = 127;

// The block types the editor tells apart.
inline constexpr uint8_t voice_sound_data_block = 1;
inline constexpr uint8_t voice_continuation_block = 2;
inline constexpr uint8_t voice_silence_block = 3;
inline constexpr uint8_t voice_text_block = 5;
// Sets the rate, packing and channels of the sound-data block after it.
inline constexpr uint8_t voice_extended_block = 8;
// The newer sound block: its own rate, sample size, channels and codec.
inline constexpr uint8_t voice_newer_sound_block = 9;
// The newer block's codecs of plain samples; every other one is packed.
inline constexpr uint16_t voice_codec_unsigned_8 = 0;
inline constexpr uint16_t voice_codec_signed_16 = 4;

// One block as the walk reads it: its type, its length field, its fixed body
// fields, and the size of the rest of its body.
struct VoiceBlock {
    uint8_t type = 0;           // 0 terminator, 1 sound data, 2 continuation, 3 silence, ...
    uint32_t length = 0;        // body bytes after the 3-byte length field
    uint8_t time_constant = 0;  // types 1 and 3
    uint8_t pack = 0;           // types 1 and 8
    uint16_t period = 0;        // type 3
    uint16_t extended_time_constant = 0;  // type 8
    uint32_t rate_hz = 0;       // type 9
    uint8_t bits = 0;           // type 9
    uint8_t channels = 0;       // types 8 (mode + 1) and 9
    uint16_t codec = 0;         // type 9
    uint32_t data_length = 0;   // rest of the body after the fixed fields
};

// A long walk calls this once every blocks_between_hooks blocks, so that the
// window goes on answering.
using WalkHook = void (*)();
inline constexpr uint32_t blocks_between_hooks = 4096;

// A voice file read from a position on through a buffer of the caller's:
// the walk takes block headers from memory, so a file of many small blocks
// costs one read a buffer, not one a block. The file's length is taken once,
// when the reader starts; the walk never reads past it.
struct VoiceReader {
    std::FILE* file = nullptr;
    uint8_t* buffer = nullptr;
    std::size_t capacity = 0;
    std::size_t at = 0;         // next byte in the buffer
    std::size_t held = 0;       // bytes in the buffer
    uint64_t buffer_start = 0;  // file offset of buffer[0]
    uint64_t file_size = 0;
    // A read error, or the file ended before the length it had at the start.
    bool read_failed = false;
    WalkHook now_and_then = nullptr;  // called by read_voice_block
    uint32_t blocks_read = 0;
};

VoiceReader start_voice_reader(std::FILE* file, uint64_t position, uint8_t* buffer, std::size_t capacity);
// Read the next block's type, length and fixed fields, leaving the reader at
// the rest of its body. False where the walk ends: the terminator, a type
// above 7, or the end of the file, also inside a block's length or fixed
// fields. A body cut short by the end of the file gets the data_length the
// file still holds, so a walk never reads past the end.
bool read_voice_block(VoiceReader& reader, VoiceBlock& block);
// Up to count bytes into target; how many there were.
std::size_t read_voice_bytes(VoiceReader& reader, uint8_t* target, std::size_t count);
void skip_voice_bytes(VoiceReader& reader, uint64_t count);
// Bytes on their way to a file, gathered in a buffer of the caller's, so
// that the samples of many small blocks cost one write a buffer, not one a
// block. A piece as long as the buffer or longer is written as it is; with
// no buffer (capacity 0) every piece is.
struct GatheredWrites {
    std::FILE* file = nullptr;
    uint8_t* buffer = nullptr;
    std::size_t capacity = 0;
    std::size_t held = 0;
};
// count bytes (fewer where the file ends) to the target, after what it
// holds already.
void copy_voice_bytes(VoiceReader& reader, GatheredWrites& target, uint64_t count);
// What the target holds, to its file.
void flush_gathered(GatheredWrites& target);
// The bodies a load takes as samples: every block's but a text block's.
bool body_is_sound(const VoiceBlock& block);

// How the samples of a sound body are laid out: a frame holds one sample
// of each channel, each sample_bytes long (1: unsigned, 2: signed, low byte
// first).
struct VoiceSampleFormat {
    int32_t rate_hz = 0;
    uint8_t channels = 1;
    uint8_t sample_bytes = 1;
};
// What the walk knows when a sound body comes: the format of the block before
// (a continuation goes on in it) and an extended block's, which the next
// sound-data block takes instead of its own.
struct VoiceFormatWalk {
    VoiceSampleFormat current;
    VoiceSampleFormat extended;
    bool extended_pending = false;
    bool format_seen = false;
};
// The format of this block's body; false for a block of no samples, or of
// packed ones (set then). Every block passes through it in order.
bool body_format(VoiceFormatWalk& walk, const VoiceBlock& block, VoiceSampleFormat& format, bool& packed);
// One sample of a frame as -1 to 1.
float voice_sample_value(const uint8_t* sample, uint8_t sample_bytes);

// What one walk learns of a voice file: the check's answer, and what a load
// takes from it.
struct VoiceSurvey {
    VoiceCheckResult result = VoiceCheckResult::not_voice_file;
    bool signature_seen = false;
    bool sound_block_seen = false;
    uint8_t time_constant = 0;  // of the first sound-data block
    uint64_t samples = 0;
    uint64_t file_size = 0;  // the length the walk read; a load reads no further
    // For a converted file: the rate of its first sound and its frames.
    int32_t rate_hz = 0;
    uint64_t frames = 0;
};
VoiceSurvey survey_voice_file(const std::string& path, WalkHook now_and_then = nullptr);
// ok only for a file with the signature, at least one plain sound-data block
// and no packed one; converted for one with stereo or newer blocks and no
// packed one; unreadable when the file cannot be opened or a read fails.
VoiceCheckResult check_voice_file(const std::string& path);

// The editor's rate of a time constant, rounded to 100 Hz.
int32_t rate_from_time_constant(uint8_t time_constant);
// The rate the card plays a time constant at: 1000000 / (256 - tc), unrounded.
int32_t true_rate_from_time_constant(uint8_t time_constant);
uint8_t time_constant_from_rate(int32_t rate_hz);

// Where the header says the first block starts.
uint16_t first_block_offset(const VoiceHeader& header);
// The check word is the complement of the version plus 0x1234 (mod 65536).
bool check_word_matches(const VoiceHeader& header);

void write_voice_header(std::FILE* target, const VoiceHeader& header);
// Type 1, length samples + 2, the time constant and pack 0.
void write_sound_block_header(std::FILE* target, uint32_t samples, uint8_t time_constant);

// A header of the editor's own (version 0x010A, check word 0x1129), for files
// that bring none.
VoiceHeader standard_voice_header();

// Up to count samples into `into`; how many there were.
using SampleSource = std::function<std::size_t(uint8_t* into, std::size_t count)>;
// The play-file layout after the header: count samples from source, in
// sound-data blocks of at most play_block samples, all with this time
// constant, and the terminator. False when the source gave fewer samples;
// the file is then shorter. block holds play_block samples.
bool write_sound_blocks(const SampleSource& source, std::FILE* target, uint64_t count, uint8_t time_constant,
                        uint8_t* block);
// The same with the samples read from a file's position (see read_exactly).
bool write_sound_blocks(std::FILE* source, std::FILE* target, uint64_t count,
                        uint8_t time_constant, uint8_t* block);
// Bytes of a whole voice file in that layout: header, blocks, terminator.
uint64_t voice_file_size(uint64_t count);
