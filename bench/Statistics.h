#pragma once

#include <vector>

// The middle of the samples: one slow run on a busy machine does not move it.
double Median(std::vector<double> Samples);
