/*
 * Tests the delay effects, which mix a sample with the one a fixed distance before it, both
 * through the editor commands and by direct calls for the whole work area or a marked part. A test
 * fills the work area, sets marks or intensities in the shared editor state, runs the effect and
 * compares the samples with a rule worked out here or by the reference code. Treatment of the
 * whole begins one delay into the work area, treatment of a part one delay after the part's start.
 * Other cases cover appended silence, refused growth and a memory block that cannot be had.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>
#include <vector>

#include "app/control_table.h"
#include "core/editor_state.h"
#include "edit/delay_effects.h"
#include "edit/edit_frame.h"
#include "edit/sample_rules.h"
#include "platform/heap.h"
#include "platform/heap_testing.h"
#include "platform/process.h"
#include "platform/process_testing.h"
#include "sound/scratch_store.h"
#include "support/edit_checks.h"
#include "support/edit_reference.h"
#include "support/scratch_dir.h"
#include "support/work_area.h"

namespace {

// The distances are in samples. The same number is how far the work area can grow: echo on the
// whole turns 5000 samples into 8200.
constexpr uint16_t hall = 1800;
constexpr uint16_t echo = 3200;
constexpr uint16_t room = 900;

class DelayEffects : public ScratchDirTest {
protected:
    // Callers also pass k as an argument. With all three fields equal to it, the result cannot
    // depend on which of the two the effect reads.
    void set_all_intensities(uint8_t k) {
        editor.hall_intensity = k;
        editor.echo_intensity = k;
        editor.room_intensity = k;
    }
    void expect_whole_view(uint32_t count) {
        EXPECT_EQ(editor.sample_count, count);
        expect_whole_view_shown();
    }
};

TEST_F(DelayEffects, EchoOnTheWholeOf5000Samples) {
    const std::vector<uint8_t> x = reference_noise(5000, 1);
    make_work_area(x);
    editor.echo_whole = 1;
    run_command(Control::echo);
    const std::vector<uint8_t> result = work_area_samples();
    ASSERT_EQ(result.size(), 8200u);
    EXPECT_EQ(std::vector<uint8_t>(result.begin(), result.begin() + 3200),
              std::vector<uint8_t>(x.begin(), x.begin() + 3200));
    // The appended silence takes the delayed copy of samples 1800 to 4999.
    for (uint32_t i = 5000; i < 8200; ++i) {
        // The partner is the sample as it was before the edit. At i = 6400 it is x[3200], a
        // position that is itself treated, so feeding treated values back in would fail here.
        ASSERT_EQ(result[i], combine(silence_value, soften(x[i - echo], 1))) << i;
    }
    std::vector<uint8_t> padded = x;
    padded.resize(8200, silence_value);
    // No intensity is set in this test, so the 3 is the value echo starts with. It goes with
    // soften(..., 1) above: the softening is 4 minus the intensity.
    EXPECT_EQ(result, reference_delay_effect(padded, echo, 8200, echo, 3));
    expect_whole_view(8200);
}

TEST_F(DelayEffects, SilenceStaysSilent) {
    make_work_area(std::vector<uint8_t>(30000, silence_value));
    delay_effect_whole(room, editor.room_intensity);
    EXPECT_EQ(work_area_samples(), std::vector<uint8_t>(30900, silence_value));
    set_marks(10, 600);
    // At column 600 of 639 more than 1800 samples still follow the part, so nothing is appended
    // and the size stays at 30900.
    delay_effect_part(marked_part(), hall, editor.hall_intensity);
    EXPECT_EQ(work_area_samples(), std::vector<uint8_t>(30900, silence_value));
}

TEST_F(DelayEffects, PartnerLevelsByIntensity) {
    struct LevelCase {
        uint8_t k;
        uint8_t sample;
        uint8_t partner;
        uint8_t expected;
    };
    // The expected values fit twice the halved sample minus the softened partner, held to 0 to
    // 255. Silence against 159 gives 2 * 127 - 159 = 95, silence against 255 gives -1 and is held
    // at 0, and two samples of 255 give 2 * 191 - 255 = 127. In the last row the result passes 255
    // and is held there.
    const LevelCase cases[] = {
        {1, 127, 255, 95},   // the partner enters as 159
        {1, 127, 0, 161},    // the partner enters as 93
        {4, 127, 255, 0},    // unscaled
        {4, 255, 127, 255},  // combine(191, 127)
        {4, 255, 255, 127},
        {2, 127, 255, 63},  // soften(255, 2) = 191
        {3, 200, 40, 255},
    };
    for (const LevelCase& c : cases) {
        std::vector<uint8_t> x(4000, silence_value);
        // The two values lie exactly one delay apart, at 100 and 3300, among silent samples, so no
        // other pair disturbs the checked result.
        x[100] = c.partner;
        x[100 + echo] = c.sample;
        make_work_area(x);
        editor.echo_intensity = c.k;
        delay_effect_whole(echo, editor.echo_intensity);
        const std::vector<uint8_t> result = work_area_samples();
        ASSERT_EQ(result.size(), 7200u);
        EXPECT_EQ(result[100 + echo], c.expected) << "k " << int(c.k) << " sample " << int(c.sample)
                                                  << " partner " << int(c.partner);
        EXPECT_EQ(result[100], c.partner);
    }
}

TEST_F(DelayEffects, HallOnAShortWorkAreaOnlyFillsTheAppendedSilence) {
    const std::vector<uint8_t> x = reference_noise(1000, 2);
    make_work_area(x);
    // With only 1000 samples the first treated position, 1800, already lies in the appended
    // silence. The 800 samples between the old end and that position have no partner and stay
    // silent.
    delay_effect_whole(hall, editor.hall_intensity);
    const std::vector<uint8_t> result = work_area_samples();
    ASSERT_EQ(result.size(), 2800u);
    EXPECT_EQ(std::vector<uint8_t>(result.begin(), result.begin() + 1000), x);
    EXPECT_EQ(std::vector<uint8_t>(result.begin() + 1000, result.begin() + 1800),
              std::vector<uint8_t>(800, silence_value));
    for (uint32_t i = 1800; i < 2800; ++i) ASSERT_EQ(result[i], combine(silence_value, soften(x[i - hall], 1))) << i;
}

TEST_F(DelayEffects, RoomOnAPartOf50SamplesChangesNothingAndDoesNotRedraw) {
    const std::vector<uint8_t> x = reference_noise(6390, 3);  // view_step 10
    make_work_area(x);
    set_marks(100, 105);
    ASSERT_EQ(marked_part().length(), 50u);
    run_command(Control::room);
    EXPECT_EQ(work_area_samples(), x);
    // Unmoved marks show that nothing was redrawn, since a redraw of the whole view would put
    // mark2_x at 639.
    EXPECT_EQ(editor.mark1_x, 100);
    EXPECT_EQ(editor.mark2_x, 105);
}

TEST_F(DelayEffects, RoomOnAShortPartAtTheEndKeepsItsPadding) {
    const std::vector<uint8_t> x = reference_noise(6390, 4);
    make_work_area(x);
    set_marks(630, 635);  // [6300, 6350): 40 samples follow
    run_command(Control::room);
    std::vector<uint8_t> padded = x;
    // The padding is added even though the part is then left untreated: 6350 + 900 = 7250, so 860
    // silent samples stay in the work area.
    padded.resize(6350 + room, silence_value);
    EXPECT_EQ(work_area_samples(), padded);
    EXPECT_EQ(editor.mark2_x, 635) << "no redraw";
}

TEST_F(DelayEffects, HallOnAPartOf50SamplesTreatsTheFollowing50) {
    const std::vector<uint8_t> x = reference_noise(6390, 5);
    make_work_area(x);
    set_marks(100, 105);  // [1000, 1050)
    run_command(Control::hall);
    std::vector<uint8_t> expected = x;
    // The part [1000, 1050) is the source and [2800, 2850) the target, so the marked samples
    // themselves do not change. The target ends before 6390 and needs no padding.
    for (uint32_t i = 2800; i < 2850; ++i) expected[i] = combine(halve(x[i]), soften(x[i - hall], 1));
    EXPECT_EQ(work_area_samples(), expected);
    expect_whole_view(6390);
}

TEST_F(DelayEffects, HallOnAPartNearTheEndAppendsSilenceFirst) {
    const std::vector<uint8_t> x = reference_noise(1278, 6);  // view_step 2
    make_work_area(x);
    set_marks(400, 425);  // [800, 850): 428 samples follow
    delay_effect_part(marked_part(), hall, editor.hall_intensity);
    std::vector<uint8_t> expected = x;
    // The end of the part plus the delay gives the new size, 850 + 1800 = 2650. All 50 targets lie
    // past the old end of 1278, which is why silence stands below where halve(x[i]) would
    // otherwise be.
    expected.resize(850 + hall, silence_value);
    for (uint32_t i = 2600; i < 2650; ++i) expected[i] = combine(silence_value, soften(x[i - hall], 1));
    EXPECT_EQ(work_area_samples(), expected);
    EXPECT_EQ(editor.sample_count, 2650u);
}

// Several 21000-sample windows: the result must be the rule applied at once.
TEST_F(DelayEffects, WindowsGiveTheDirectRule) {
    // Long enough for several windows. Near the start of a window the partner lies up to 3200
    // samples back in the window before, so its untreated value has to be carried across.
    const std::vector<uint8_t> x = reference_noise(70000, 7);
    for (uint16_t delay : {hall, echo, room}) {
        for (uint8_t k = 1; k <= 4; ++k) {
            SCOPED_TRACE(testing::Message() << "delay " << delay << " k " << int(k));
            set_all_intensities(k);

            make_work_area(x);
            delay_effect_whole(delay, k);
            std::vector<uint8_t> padded = x;
            padded.resize(x.size() + delay, silence_value);
            EXPECT_EQ(work_area_samples(), reference_delay_effect(padded, delay, uint32_t(padded.size()), delay, k));

            // Column 600 ends near sample 65727, where even the echo delay still fits. Column 639
            // reaches the end and forces padding.
            for (uint16_t mark2 : {uint16_t{600}, uint16_t{639}}) {
                SCOPED_TRACE(testing::Message() << "part to column " << mark2);
                make_work_area(x);
                set_marks(30, mark2);
                const SampleRange part = marked_part();
                delay_effect_part(part, delay, k);
                std::vector<uint8_t> part_padded = x;
                if (part_padded.size() < part.end + delay) part_padded.resize(part.end + delay, silence_value);
                EXPECT_EQ(work_area_samples(),
                          reference_delay_effect(part_padded, part.start + delay, part.end + delay, delay, k));
            }
        }
    }
}

TEST_F(DelayEffects, GrowthPastTheLimitIsRefusedBeforeAnythingIsWritten) {
    // Room would add 900 samples and pass the limit by 400.
    make_work_area(std::vector<uint8_t>(max_work_area_samples - 500, 200));
    const std::vector<uint8_t> before = read_file_bytes("daten.tmp");
    delay_effect_whole(room, editor.room_intensity);
    EXPECT_EQ(editor.message_code, message_too_long);
    EXPECT_EQ(editor.sample_count, max_work_area_samples - 500);
    EXPECT_TRUE(read_file_bytes("daten.tmp") == before);

    // Cleared so that the second check cannot pass on the code left by the first refusal.
    editor.message_code = message_none;
    set_marks(0, 639);
    delay_effect_part(marked_part(), hall, editor.hall_intensity);
    EXPECT_EQ(editor.message_code, message_too_long);
    EXPECT_TRUE(read_file_bytes("daten.tmp") == before);
    EXPECT_EQ(editor.mark2_x, 639);
}

TEST_F(DelayEffects, AMissingBlockEndsTheProgramBeforeAnySampleChanges) {
    const std::vector<uint8_t> x = reference_noise(3000, 8);
    // The first request fails, then the second. With 3000 samples and a delay of 3200 both scopes
    // need padding, so an unchanged file also shows that the blocks are obtained before any
    // padding is written.
    for (int failing : {1, 2}) {
        for (bool whole : {true, false}) {
            SCOPED_TRACE(testing::Message() << "block " << failing << (whole ? " whole" : " part"));
            make_work_area(x);
            const std::vector<uint8_t> before = read_file_bytes("daten.tmp");
            // A second name for the same file shows any change made before
            // the exit, even when the exit deletes the scratch files.
            unlink("kept.bin");
            ASSERT_EQ(link("daten.tmp", "kept.bin"), 0);
            set_marks(600, 639);
            // Armed last, so that the set-up above cannot use up the failure.
            fail_block_request(failing);
            try {
                whole ? delay_effect_whole(echo, editor.echo_intensity)
                      : delay_effect_part(marked_part(), echo, editor.echo_intensity);
                ADD_FAILURE() << "the operation returned";
            } catch (const ProcessEnded& ended) {
                EXPECT_EQ(ended.code, 1);
            }
            // Zero switches the failure off before the next round sets up its work area.
            fail_block_request(0);
            EXPECT_TRUE(read_file_bytes("kept.bin") == before);
        }
    }
}

}  // namespace
