#pragma once

#include <QString>

#include <optional>

// Median milliseconds from starting a program to its window being mapped on an X server of the
// benchmark's own, for Zelmo and for a bare Qt program measured in turn.
struct StartUpTimes {
    double Zelmo;
    double Baseline;
};

// Nothing when no X server can be started here; Reason then says why.
std::optional<StartUpTimes> MeasureStartUp(const QString& ZelmoProgram,
                                           const QString& BaselineProgram, int Runs,
                                           QString& Reason);
