/*
 * Builds the rows of the result table and prints them in fixed columns. RatioRow and LimitRow
 * start from a ShownRow and add a target and a verdict; a row without them prints blanks there.
 * The verdict is settled when the row is built, from the unrounded figures, so a printed ratio can
 * look equal to its target and still be a miss.
 */
#include "Table.h"

#include <cstdio>
#include <utility>

namespace {

std::string Number(double Value, int Decimals) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", Decimals, Value);
    return text;
}

const char* ResultText(const Row& Checked) {
    if (!Checked.Pass) {
        return "";
    }
    return *Checked.Pass ? "PASS" : "MISS";
}

} // namespace

Row RatioRow(std::string Measurement, std::string Size, double Zelmo, double Baseline,
             std::string Unit, double Target) {
    Row row = ShownRow(std::move(Measurement), std::move(Size), Zelmo, Baseline, std::move(Unit));
    row.Target = "<= " + Number(Target, 2) + "x";
    // Comparing with a product avoids dividing by the baseline: with a target of 1.5 and a
    // baseline of 4, figures up to and including 6 pass.
    row.Pass = Zelmo <= Target * Baseline;
    return row;
}

Row LimitRow(std::string Measurement, std::string Size, double Zelmo, double Baseline,
             std::string Unit, double Limit) {
    // Unit is copied here, not moved, because the target text still needs it.
    Row row = ShownRow(std::move(Measurement), std::move(Size), Zelmo, Baseline, Unit);
    row.Target = "<= " + Number(Limit, 1) + " " + Unit;
    row.Pass = Zelmo <= Limit;
    return row;
}

Row ShownRow(std::string Measurement, std::string Size, double Zelmo, double Baseline,
             std::string Unit) {
    return {std::move(Measurement), std::move(Size), Zelmo, Baseline, std::move(Unit), "", {}};
}

void PrintTable(const std::vector<Row>& Rows) {
    // Each 12-wide heading spans a figure of 9, a blank and a unit of 2; a longer unit pushes the
    // rest of its line to the right.
    std::printf("%-52s %8s %12s %12s %7s %18s  %s\n", "measurement", "size", "zelmo", "baseline",
                "ratio", "target", "result");
    for (const Row& row : Rows) {
        std::printf("%-52s %8s %9s %-2s %9s %-2s %7s %18s  %s\n", row.Measurement.c_str(),
                    row.Size.c_str(), Number(row.Zelmo, 2).c_str(), row.Unit.c_str(),
                    Number(row.Baseline, 2).c_str(), row.Unit.c_str(),
                    Number(row.Zelmo / row.Baseline, 2).c_str(), row.Target.c_str(),
                    ResultText(row));
    }
}
