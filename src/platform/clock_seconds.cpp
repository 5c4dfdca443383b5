#include "platform/clock.h"

#include <ctime>

int clock_seconds() {
    const std::time_t now = std::time(nullptr);
    std::tm local = {};
    localtime_r(&now, &local);
    // A leap second reads 60; the program counts 0 to 59.
    return local.tm_sec > 59 ? 59 : local.tm_sec;
}
