#pragma once
// Tests of the sound driver against SDL's disk audio driver: what is played
// lands in a file, and what is recorded comes from one.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/pointer.h"
#include "support/scratch_dir.h"

// The disk driver in the test's directory: "out.raw" receives what is played,
// "in.raw" is what the capture device hears. fast runs the device far faster
// than real time.
class DiskAudioTest : public ScratchDirTest {
protected:
    void SetUp() override;
    void TearDown() override;
    void use_disk_audio(bool fast);
    // The main screen's clicks as in a run: the capture device hears 20000
    // samples of 90, the card is open at 220 with its speaker on, the play
    // box unpaced.
    void ready_card_for_clicks();
    std::string out_path;
    std::string in_path;
};

// Waits (wait_until) until driver_status() is 0.
bool driver_finishes();
// Waits (wait_until) until the capture device has delivered at least this
// many samples.
bool captured_at_least(uint64_t samples);

// What the output device received holds these samples as one run with only
// SDL's own silence (128) before and after it.
::testing::AssertionResult played_exactly(const std::vector<uint8_t>& device_bytes,
                                          const std::vector<uint8_t>& samples);

// A voice file as the card's recording: its header, sound-data blocks and
// terminator taken apart; false (with a failure) where the layout is wrong.
struct RecordedVoice {
    std::vector<uint8_t> header;
    std::vector<uint8_t> time_constants;  // one per block
    std::vector<uint8_t> samples;
};
bool parse_recording(const std::vector<uint8_t>& file, RecordedVoice& recorded);

// The screen as it was when stop_and_end ran.
extern std::vector<uint8_t> screen_at_quit;
// A quit handler as the program's own: keep the screen, stop the driver,
// wait for it, end.
void stop_and_end();
// count polls with these buttons in the middle of the screen.
std::vector<PointerPoll> polls(int count, int buttons);
std::vector<PointerPoll> operator+(std::vector<PointerPoll> a, const std::vector<PointerPoll>& b);
