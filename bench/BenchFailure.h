#pragma once

#include <stdexcept>
#include <string>

// A measurement that went wrong: its figures would mean nothing.
struct BenchFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Records the error boxes in place of showing them: a handler that failed ends the run.
void RecordErrorBoxes();
void ThrowIfErrorBoxCameUp();
