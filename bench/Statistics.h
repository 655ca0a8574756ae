#pragma once

#include <vector>

// The middle of the samples: one slow run on a busy machine does not move it.
double Median(std::vector<double> Samples);
// The sample that Percent of the samples do not exceed (nearest rank): 100 gives the largest.
double Percentile(std::vector<double> Samples, double Percent);
