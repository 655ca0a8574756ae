#include "Statistics.h"

#include <algorithm>

double Median(std::vector<double> Samples) {
    if (Samples.empty()) {
        return 0;
    }
    const auto middle = Samples.begin() + static_cast<std::ptrdiff_t>(Samples.size() / 2);
    std::nth_element(Samples.begin(), middle, Samples.end());
    if (Samples.size() % 2 == 1) {
        return *middle;
    }
    const double below = *std::max_element(Samples.begin(), middle);
    return (below + *middle) / 2;
}
