#pragma once

#include <QByteArray>

#include <string>
#include <vector>

// One measured figure of Zelmo and of its baseline, as a measuring process hands it on.
struct Figure {
    std::string Name;
    int Size;
    double Zelmo;
    double Baseline;
};

void PrintFigure(const Figure& Measured);
// The figures in what a measuring process printed; lines of anything else are left out.
std::vector<Figure> ReadFigures(const QByteArray& Printed);
