#pragma once

#include <optional>
#include <string>
#include <vector>

// A line of the printed table: Zelmo's figure beside its baseline's.
struct Row {
    std::string Measurement;
    std::string Size;
    double Zelmo;
    double Baseline;
    std::string Unit;
    // Rows shown for comparison only have no target.
    std::string Target;
    std::optional<bool> Pass;
};

// A ratio of Zelmo to its baseline, held against its highest allowed value.
Row RatioRow(std::string Measurement, std::string Size, double Zelmo, double Baseline,
             std::string Unit, double Target);
// Zelmo's figure held against a limit of its own, in the row's unit; the baseline is shown.
Row LimitRow(std::string Measurement, std::string Size, double Zelmo, double Baseline,
             std::string Unit, double Limit);
// A ratio shown for comparison.
Row ShownRow(std::string Measurement, std::string Size, double Zelmo, double Baseline,
             std::string Unit);

void PrintTable(const std::vector<Row>& Rows);
