#include "support/as_nobody.h"

#include <gtest/gtest.h>

#include <unistd.h>

AsNobody::AsNobody(bool wanted) {
    if (!wanted) return;
    kept_user = geteuid();
    kept_group = getegid();
    // The group first: once the user is nobody, it may no longer be changed.
    if (setegid(nobody_group) != 0) {
        failed = true;
        ADD_FAILURE() << "setegid(nobody) failed";
        return;
    }
    if (seteuid(nobody_user) != 0) {
        failed = true;
        ADD_FAILURE() << "seteuid(nobody) failed";
        EXPECT_EQ(setegid(kept_group), 0);
        return;
    }
    changed = true;
}

AsNobody::~AsNobody() {
    if (!changed) return;
    EXPECT_EQ(seteuid(kept_user), 0);
    EXPECT_EQ(setegid(kept_group), 0);
}
