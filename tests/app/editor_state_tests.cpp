/*
 * Resets the global editor and checks the values a fresh session starts from, then pins the types
 * of some of its fields. The reset comes first because editor is shared by the whole program and
 * may hold what earlier work left.
 */
#include <gtest/gtest.h>

#include <type_traits>

#include "core/editor_state.h"

TEST(EditorState, StartsWithTheInitialValues) {
    reset_editor_state();
    EXPECT_EQ(editor.english, 0);
    EXPECT_EQ(editor.message_code, message_none);
    for (int16_t number : {editor.read_buffer, editor.insert_buffer, editor.overwrite_buffer, editor.play_buffer,
                           editor.save_buffer, editor.mix_buffer, editor.append_buffer, editor.record_buffer}) {
        EXPECT_EQ(number, 1);
    }
    EXPECT_EQ(editor.volume_down_setting, 1);
    EXPECT_EQ(editor.volume_up_setting, 4);
    EXPECT_EQ(editor.hall_intensity, 3);
    EXPECT_EQ(editor.echo_intensity, 3);
    EXPECT_EQ(editor.room_intensity, 3);
    EXPECT_EQ(editor.mix_intensity, 4);
    EXPECT_EQ(editor.low_pass_setting, 4);
    EXPECT_EQ(editor.speed_setting, 2);
    EXPECT_EQ(editor.speed_up_interval, 5);
    EXPECT_EQ(editor.speed_down_interval, 4);
    EXPECT_EQ(editor.sample_count, 0u);
    EXPECT_EQ(editor.view_step, 0.0f);
}

// Everything checked here is settled by the compiler: a field whose declared type changes stops
// the build instead of failing a run. int16_t against uint16_t counts as a change too, since
// is_same_v wants the exact type.
TEST(EditorState, KeepsTheWidthsTheArithmeticDependsOn) {
    static_assert(std::is_same_v<decltype(editor.view_step), float>);
    static_assert(std::is_same_v<decltype(editor.sample_count), uint32_t>);
    static_assert(std::is_same_v<decltype(editor.view_start), uint32_t>);
    static_assert(std::is_same_v<decltype(editor.view_length), uint32_t>);
    static_assert(std::is_same_v<decltype(editor.marked_length), uint32_t>);
    static_assert(std::is_same_v<decltype(editor.read_buffer), int16_t>);
    static_assert(std::is_same_v<decltype(editor.mark1_x), uint16_t>);
    SUCCEED();
}
