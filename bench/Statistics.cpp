/*
 * Both functions take the samples by value because nth_element reorders them, and both return 0
 * when there are none.
 */
#include "Statistics.h"

#include <algorithm>
#include <cmath>

double Median(std::vector<double> Samples) {
    if (Samples.empty()) {
        return 0;
    }
    const auto middle = Samples.begin() + static_cast<std::ptrdiff_t>(Samples.size() / 2);
    std::nth_element(Samples.begin(), middle, Samples.end());
    if (Samples.size() % 2 == 1) {
        return *middle;
    }
    // Nothing before middle is larger than it, so the largest there is the lower of the two middle
    // samples: 4, 1, 3, 2 gives 3 and 2, hence 2.5.
    const double below = *std::max_element(Samples.begin(), middle);
    return (below + *middle) / 2;
}

double Percentile(std::vector<double> Samples, double Percent) {
    if (Samples.empty()) {
        return 0;
    }
    // For 7 samples and 95 percent, 6.65 rounds up to rank 7, index 6. Zero percent gives rank 0,
    // which is raised to 1.
    const auto rank =
        static_cast<std::size_t>(std::ceil(Percent / 100 * static_cast<double>(Samples.size())));
    const auto nth =
        Samples.begin() + static_cast<std::ptrdiff_t>(std::max<std::size_t>(rank, 1) - 1);
    std::nth_element(Samples.begin(), nth, Samples.end());
    return *nth;
}
