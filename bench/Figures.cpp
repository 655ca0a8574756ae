/*
 * Writes figures as tab-separated lines and reads them back; both functions must agree on the five
 * fields, their order and the leading word.
 */
#include "Figures.h"

#include <QList>

#include <cstdio>

void PrintFigure(const Figure& Measured) {
    std::printf("figure\t%s\t%d\t%.3f\t%.3f\n", Measured.Name.c_str(), Measured.Size,
                Measured.Zelmo, Measured.Baseline);
    // Flushed at once, so that a later crash cannot lose the line.
    std::fflush(stdout);
}

std::vector<Figure> ReadFigures(const QByteArray& Printed) {
    std::vector<Figure> figures;
    for (const QByteArray& line : Printed.split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() == 5 && fields[0] == "figure") {
            figures.push_back({fields[1].toStdString(), fields[2].toInt(), fields[3].toDouble(),
                               fields[4].toDouble()});
        }
    }
    return figures;
}
