#pragma once

#include <QString>

#include <optional>

// Median milliseconds from starting a program to the first frame of its history list reaching
// the X server, for Zelmo and for the bare Qt window, started in turn.
struct StartUpTimes {
    double Zelmo;
    double Baseline;
};

// Nothing when a window never showed its history list; Problem then says why.
std::optional<StartUpTimes> MeasureStartUp(const QString& Display, const QString& ZelmoProgram,
                                           const QString& BaselineProgram, int Runs,
                                           QString& Problem);
