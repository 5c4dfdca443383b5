/*
 * Takes the means first, then the deviations from them, so a constant offset or a positive gain
 * between the runs leaves the result unchanged.
 */
#include "support/signal_checks.h"

#include <algorithm>
#include <cmath>

double correlation(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    const std::size_t n = std::min(a.size(), b.size());
    double mean_a = 0;
    double mean_b = 0;
    for (std::size_t i = 0; i < n; ++i) {
        mean_a += a[i];
        mean_b += b[i];
    }
    mean_a /= static_cast<double>(n);
    mean_b /= static_cast<double>(n);
    double ab = 0;
    double aa = 0;
    double bb = 0;
    for (std::size_t i = 0; i < n; ++i) {
        ab += (a[i] - mean_a) * (b[i] - mean_b);
        aa += (a[i] - mean_a) * (a[i] - mean_a);
        bb += (b[i] - mean_b) * (b[i] - mean_b);
    }
    // A constant run or an empty overlap gives 0/0, a NaN, which fails threshold comparisons.
    return ab / std::sqrt(aa * bb);
}
