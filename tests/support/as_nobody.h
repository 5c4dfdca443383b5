#pragma once
// Root writes anywhere: a test that needs a directory to refuse a file runs
// that part as nobody. The effective user and group are nobody's for the
// life of the object and the old ones again after it.

#include <sys/types.h>

inline constexpr uid_t nobody_user = 65534;
inline constexpr gid_t nobody_group = 65534;

class AsNobody {
public:
    explicit AsNobody(bool wanted);  // false: changes nothing
    ~AsNobody();
    AsNobody(const AsNobody&) = delete;
    AsNobody& operator=(const AsNobody&) = delete;
    // False when the ids were wanted and could not be changed (a failure is
    // recorded then).
    bool ok() const { return !failed; }

private:
    bool changed = false;
    bool failed = false;
    uid_t kept_user = 0;
    gid_t kept_group = 0;
};
