// bench/compare.sh times each edit operation against the sox command that
// does the same thing, as bench/sox_pairings.txt pairs them. Here each
// operation runs with its benchmark's settings on a small work area of a
// tone sweep, sox runs its paired command on the same samples, and the two
// results are compared: byte for byte where sox's command is exact, else
// within a tolerance each check states.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/control_table.h"
#include "core/editor_state.h"
#include "edit/buffer_ops.h"
#include "edit/delay_effects.h"
#include "edit/edit_frame.h"
#include "edit/reverse_delete.h"
#include "edit/sample_rules.h"
#include "support/edit_checks.h"
#include "support/scratch_dir.h"
#include "support/signal_checks.h"
#include "support/work_area.h"

namespace {

using Samples = std::vector<uint8_t>;

// 100 samples a column of the whole view, so that the whole view's part is
// the whole work area; long enough for the delay windows, the speed blocks
// and a reverse through the pass file to come round more than once.
constexpr uint32_t work_length = 63900;
constexpr int bench_buffer = 77;

struct Pairing {
    std::string operation;
    std::string benchmark;
    std::vector<std::string> inputs;
    std::string effect;
};

std::vector<Pairing> read_pairings() {
    std::ifstream file(source_dir() + "/bench/sox_pairings.txt");
    std::vector<Pairing> pairings;
    std::string line;
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> fields;
        std::stringstream row(line);
        for (std::string field; std::getline(row, field, '|');) fields.push_back(field);
        fields.resize(4);
        Pairing p{fields[0], fields[1], {}, fields[3]};
        std::stringstream inputs(fields[2]);
        for (std::string input; inputs >> input;) p.inputs.push_back(input);
        pairings.push_back(p);
    }
    return pairings;
}

// Output of a shell command, "" when it failed.
std::string command_output(const std::string& command) {
    if (run_command(command + " >output.txt 2>/dev/null") != 0) return "";
    const Samples bytes = read_file_bytes("output.txt");
    return std::string(bytes.begin(), bytes.end());
}

// 8-bit samples from sox's synth at the work area's rate: a sweep through
// the lower half of the band, which keeping every other sample does not
// fold over, with a second tone beating against it.
Samples synth(uint32_t length, const std::string& tones) {
    const std::string rate = std::to_string(1000000.0 / (256 - 165));
    if (run_command("sox -D -r " + rate + " -n -t raw -e unsigned -b 8 -c 1 synth.raw synth " +
                    std::to_string(length) + "s " + tones + " 2>/dev/null") != 0) {
        return {};
    }
    return read_file_bytes("synth.raw");
}

// The effect with its placeholders filled in as compare.sh fills them: the
// delay in milliseconds from the rate soxi reports, to one decimal.
std::string expanded(std::string effect, uint32_t length, uint32_t column, int rate) {
    const auto replace = [&effect](const std::string& from, const std::string& to) {
        for (std::size_t at; (at = effect.find(from)) != std::string::npos;) effect.replace(at, from.size(), to);
    };
    replace("{length}", std::to_string(length));
    replace("{column}", std::to_string(column));
    for (std::size_t at; (at = effect.find("{ms ")) != std::string::npos;) {
        const std::size_t end = effect.find('}', at);
        const int samples = std::stoi(effect.substr(at + 4, end - at - 4));
        char ms[32];
        std::snprintf(ms, sizeof ms, "%.1f", 1000.0 * samples / rate);
        effect.replace(at, end - at + 1, ms);
    }
    return effect;
}

// sox's result: its inputs written as voice files holding these samples,
// its output as raw samples. -D: sox would dither its 8-bit output, noise
// the tolerances below would have to carry; the effect itself is the same.
Samples sox_result(const Pairing& p, const std::vector<Samples>& inputs, const std::string& effect) {
    std::string command = "sox -D";
    for (std::size_t i = 0; i < p.inputs.size(); ++i) {
        write_file_bytes(p.inputs[i], voice_file_bytes(inputs[i]));
        command += " " + p.inputs[i];
    }
    if (run_command(command + " -t raw -e unsigned -b 8 sox.raw " + effect + " 2>/dev/null") != 0) return {};
    return read_file_bytes("sox.raw");
}

int largest_difference(const Samples& a, const Samples& b, std::size_t first, std::size_t end) {
    int largest = 0;
    for (std::size_t i = first; i < end; ++i) largest = std::max(largest, std::abs(a[i] - b[i]));
    return largest;
}

// How an operation's result is held against sox's.
using Check = std::function<void(const Samples& work, const Samples& editor, const Samples& sox)>;

void exactly_equal(const Samples&, const Samples& editor, const Samples& sox) { EXPECT_EQ(editor, sox); }

// sox's echo has no negative decay: it adds three quarters of the delayed
// copy a[i - d] where the editor takes it away, so editor + sox = 2 a[i].
// Off by up to 3: the editor halves the sample and counts the copy in whole
// quarters, each rounded toward the rest position (up to 1 and 3/4), its
// rest is 127 where sox's is 128 (3/4), and sox rounds (1/2).
void mirrored_delay(const Samples& work, const Samples& editor, const Samples& sox) {
    ASSERT_EQ(editor.size(), sox.size());
    int largest = 0;
    for (std::size_t i = 0; i < editor.size(); ++i) {
        const int a = i < work.size() ? work[i] : silence_value;
        largest = std::max(largest, std::abs(editor[i] + sox[i] - 2 * a));
    }
    EXPECT_LE(largest, 3);
}

// The level rules count the distance from the rest position in whole
// quarters, rounded toward it, from 127 where sox's rest is 128.
Check within_levels(int levels) {
    return [levels](const Samples&, const Samples& editor, const Samples& sox) {
        ASSERT_EQ(editor.size(), sox.size());
        EXPECT_LE(largest_difference(editor, sox, 0, editor.size()), levels);
    };
}

// The fades run over the whole view's part, the whole work area: sox's
// level on a straight line, the editor's in steps of a quarter softer each
// sixth of it. The fade in starts at a third of the level, not at nothing,
// and the fade out ends at a quarter; the samples still rise or fall alike,
// to a correlation above 0.97 on the sweep.
void stepped_fade(const Samples& work, const Samples& editor, const Samples& sox) {
    ASSERT_EQ(editor.size(), work.size());
    ASSERT_EQ(sox.size(), work.size());
    EXPECT_GT(correlation(editor, sox), 0.97);
}

// The editor drops or repeats whole samples where sox resamples: each of
// its samples lies up to 4/5 of a sample from the instant sox's stands for,
// and it ends a sample or two short of sox. Slowing down also loses the last
// sample of each block of 12500 it writes (confirmed behaviour), so that
// sample is taken from sox's result too before they are held together:
// every 0 keeps all. On a sweep that stays below a quarter of the rate, the
// two then agree to a correlation above 0.99.
Check resampled(std::size_t every) {
    return [every](const Samples&, const Samples& editor, const Samples& sox) {
        Samples aligned;
        for (std::size_t i = 0; i < sox.size(); ++i) {
            if (every == 0 || i % every != every - 1) aligned.push_back(sox[i]);
        }
        const std::size_t common = std::min(editor.size(), aligned.size());
        EXPECT_LE(std::max(editor.size(), aligned.size()) - common, 2u);
        EXPECT_GT(correlation(editor, aligned), 0.99);
    };
}

struct Run {
    std::function<void()> operation;
    Check check;
    bool buffer_result = false;  // the result is the buffer, not the work area
};

// Each benchmark's operation as bench/edit_bench.cpp and edit2_bench.cpp run
// it, with their settings; the rest stay at the editor's first values
// (delay effects at 3 quarters, Volume Up at 4, Volume Down at 1, Speed Down
// by 4).
const std::map<std::string, Run>& runs() {
    static const std::map<std::string, Run> table = {
        {"hall_whole", {[] { delay_effect_whole(hall_delay, editor.hall_intensity); }, mirrored_delay}},
        {"echo_whole", {[] { delay_effect_whole(echo_delay, editor.echo_intensity); }, mirrored_delay}},
        {"room_whole", {[] { delay_effect_whole(room_delay, editor.room_intensity); }, mirrored_delay}},
        {"echo_part", {[] { delay_effect_part(marked_part(), echo_delay, editor.echo_intensity); }, mirrored_delay}},
        // Twice the distance held to 0..255, less up to 3 for the quarters
        // and 1 for the rest position.
        {"volume_up", {[] { run_command(Control::volume_up); }, within_levels(4)}},
        // Three quarters of the distance, rounded toward the rest position
        // from 127: within a level.
        {"volume_down", {[] { run_command(Control::volume_down); }, within_levels(1)}},
        {"fade_in", {[] { run_command(Control::fade_in); }, stepped_fade}},
        {"fade_out", {[] { run_command(Control::fade_out); }, stepped_fade}},
        {"speed_up_part", {[] {
                               editor.speed_up_interval = 2;
                               run_command(Control::speed_up);
                           },
                           resampled(0)}},
        {"speed_down_part", {[] {
                                 editor.speed_down_interval = 4;
                                 run_command(Control::speed_down);
                             },
                             resampled(12500)}},
        {"reverse_whole", {[] {
                               editor.reverse_whole = 1;
                               run_action(Control::reverse);
                           },
                           exactly_equal}},
        {"reverse_part", {[] { run_action(Control::reverse); }, exactly_equal}},
        {"delete_part", {[] {
                             editor.mark1_x = 0;
                             editor.mark2_x = 1;
                             run_command(Control::delete_part);
                         },
                         exactly_equal}},
        {"store_part_in_buffer", {[] { run_action(Control::read_in); }, exactly_equal, true}},
        {"append_from_buffer", {[] { run_command(Control::merge); }, exactly_equal}},
    };
    return table;
}

// The operations sox has no command for: they stay without one.
const std::vector<std::string> unpaired = {"noise_filter",          "silence_part",    "pack_work_area",
                                           "overwrite_from_buffer", "mix_from_buffer", "volume_up_part_in_place",
                                           "reverse_part_in_place"};

class SoxPairings : public ScratchDirTest {};

TEST_F(SoxPairings, EveryPairedOperationDoesWhatItsSoxCommandDoes) {
    if (!have_program("sox") || !have_program("soxi")) GTEST_SKIP() << "sox is not installed";
    const std::vector<Pairing> pairings = read_pairings();
    ASSERT_EQ(pairings.size(), runs().size() + unpaired.size());
    const Samples work = synth(work_length, "sine 100-1200 sine 330 vol 0.3");
    ASSERT_EQ(work.size(), work_length);
    for (const Pairing& p : pairings) {
        SCOPED_TRACE(p.operation);
        if (p.inputs.empty()) {
            EXPECT_NE(std::find(unpaired.begin(), unpaired.end(), p.benchmark), unpaired.end());
            continue;
        }
        const auto run = runs().find(p.benchmark);
        ASSERT_NE(run, runs().end());
        // A buffer of another signal, as long as the work area.
        const std::vector<Samples> inputs = {work, synth(work_length, "square 150 vol 0.4")};
        reset_editor_state();
        make_work_area(work);
        make_buffer(bench_buffer, inputs[1]);
        editor.read_buffer = bench_buffer;
        editor.append_buffer = bench_buffer;
        const uint32_t column = mark_sample(1);
        run->second.operation();
        const Samples result = run->second.buffer_result ? buffer_samples(bench_buffer) : work_area_samples();

        write_file_bytes(p.inputs[0], voice_file_bytes(work));
        const int rate = std::atoi(command_output("soxi -r " + p.inputs[0]).c_str());
        ASSERT_GT(rate, 0);
        const std::string effect = expanded(p.effect, work_length, column, rate);
        const Samples sox = sox_result(p, inputs, effect);
        ASSERT_FALSE(sox.empty()) << "sox " << effect;
        SCOPED_TRACE("sox " + effect);
        run->second.check(work, result, sox);
    }
}

}  // namespace
