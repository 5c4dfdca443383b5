#pragma once
// What only tests use of the play box.

// False lets the passes run as fast as the pointer polls.
void set_pass_pacing_for_tests(bool paced);
