#pragma once
// What tests see of the edit frame: the change whose write runs now, so that
// a test can hold every write to a scratch file against the change declared
// for it.

struct WorkAreaChange;

// nullptr between changes.
const WorkAreaChange* change_under_way();
