#include "Saving.h"

#include "BenchFailure.h"
#include "Figures.h"
#include "SafeSave.h"
#include "Statistics.h"
#include "ZelmoSubject.h"

#include <QDir>
#include <QFileInfo>
#include <QPlainTextDocumentLayout>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>

#include <chrono>
#include <functional>
#include <vector>

namespace {

constexpr int SaveRuns = 15;

using Clock = std::chrono::steady_clock;

double MillisecondsOf(const std::function<void()>& Work) {
    const Clock::time_point start = Clock::now();
    Work();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

} // namespace

void MeasureSaves(ZelmoSubject& Zelmo) {
    const std::string bytes = Zelmo.Text();
    // Beside the build, on the disk a user's files are on, not in a memory-backed /tmp.
    QTemporaryDir folder(QDir::current().filePath(QStringLiteral("zelmo-bench-XXXXXX")));
    if (!folder.isValid()) {
        throw BenchFailure("cannot make a folder to save in");
    }
    const QString zelmoPath = folder.filePath(QStringLiteral("zelmo.txt"));
    const QString barePath = folder.filePath(QStringLiteral("bare.txt"));
    const auto saveZelmo = [&] { Zelmo.SaveTo(zelmoPath); };
    // A plain Qt program saving its list takes the list's text, gives each line a CR LF and
    // writes it safely.
    QTextDocument bareList;
    bareList.setDocumentLayout(new QPlainTextDocumentLayout(&bareList));
    bareList.setPlainText(
        QString::fromLatin1(bytes).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    const auto saveBare = [&] {
        const QString text = bareList.toPlainText().replace(u'\n', QStringLiteral("\r\n"));
        SaveSafely(barePath, text.toLatin1().toStdString());
    };
    // What the user typed is taken away again, so that every save writes the same bytes; the
    // list must still read its text back from the box.
    const auto typeIntoHistory = [&] {
        QTest::keyClick(Zelmo.HistoryList(), 'x');
        QTest::keyClick(Zelmo.HistoryList(), Qt::Key_Backspace);
    };
    // The floor: the same bytes, already made, written safely by plain system calls; and by
    // QSaveFile.
    const QString plainPath = folder.filePath(QStringLiteral("plain.txt"));
    const QString qtPath = folder.filePath(QStringLiteral("qsavefile.txt"));
    const auto savePlain = [&] { SaveSafely(plainPath, bytes); };
    const auto saveQt = [&] { SaveThroughQSaveFile(qtPath, bytes); };
    const auto checkSaved = [&] {
        ThrowIfErrorBoxCameUp();
        for (const QString& path : {zelmoPath, barePath, plainPath, qtPath}) {
            if (QFileInfo(path).size() != static_cast<qint64>(bytes.size())) {
                throw BenchFailure("a saved file does not hold the history");
            }
        }
    };

    std::vector<double> zelmo;
    std::vector<double> bare;
    std::vector<double> typed;
    std::vector<double> plain;
    std::vector<double> qt;
    // The first run meets cold caches and makes the files that later runs replace; it is not
    // counted.
    for (int run = 0; run <= SaveRuns; ++run) {
        // Each goes first in turn, so that neither always meets the disk still busy.
        double zelmoCost = 0;
        double bareCost = 0;
        if (run % 2 == 0) {
            zelmoCost = MillisecondsOf(saveZelmo);
            bareCost = MillisecondsOf(saveBare);
        } else {
            bareCost = MillisecondsOf(saveBare);
            zelmoCost = MillisecondsOf(saveZelmo);
        }
        const double plainCost = MillisecondsOf(savePlain);
        const double qtCost = MillisecondsOf(saveQt);
        checkSaved();
        typeIntoHistory();
        const double typedCost = MillisecondsOf(saveZelmo);
        checkSaved();
        if (run > 0) {
            zelmo.push_back(zelmoCost);
            bare.push_back(bareCost);
            typed.push_back(typedCost);
            plain.push_back(plainCost);
            qt.push_back(qtCost);
        }
    }
    const int size = Zelmo.Records();
    PrintFigure({"save", size, Median(zelmo), Median(bare)});
    PrintFigure({"save after typing", size, Median(typed), Median(bare)});
    PrintFigure({"save floor", size, Median(zelmo), Median(plain)});
    PrintFigure({"qsavefile floor", size, Median(qt), Median(plain)});
}
