// Zelmo's costs beside plain Qt doing the same visible work, measured in one run: a grade key and
// Remove Last at growing history sizes offscreen and on an X server, saving a long history,
// memory per record and start-up. Each measurement that needs windows runs in a process of its
// own, on the platform it is taken on.
#include "BenchFailure.h"
#include "Figures.h"
#include "Measurer.h"
#include "ResidentMemory.h"
#include "StartUp.h"
#include "Table.h"
#include "WindowRounds.h"
#include "XServer.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int StartUpRuns = 41;
constexpr int MemorySizes[] = {100000, 1000000};

constexpr double KeyTarget = 1.2;
constexpr double GrowthTarget = 1.1;
constexpr double SaveTarget = 1.1;
constexpr double MemoryTarget = 1.0;
constexpr double StartUpTarget = 1.1;

const char* const WindowsOption = "--windows";
const char* const MemoryOption = "--memory";

std::vector<Figure> MeasuredFigures(Measurer& Measuring, const char* What) {
    const auto output = Measuring.Output();
    if (!output) {
        throw BenchFailure(std::string("measuring ") + What + " failed");
    }
    return ReadFigures(*output);
}

// Figures by name and history size.
using FigureTable = std::map<std::pair<std::string, int>, Figure>;

const Figure& Find(const FigureTable& Figures, const std::string& Name, int Size) {
    const auto found = Figures.find({Name, Size});
    if (found == Figures.end()) {
        throw BenchFailure("no figure for " + Name + " at " + std::to_string(Size));
    }
    return found->second;
}

// A grade key or Remove Last on one kind of server: beside the baseline at every size, and
// Zelmo's own growth from 1,000 records and from none.
void AddWindowRows(std::vector<Row>& Rows, const FigureTable& Figures, const std::string& Name,
                   const std::string& Measurement) {
    for (const int size : {0, 1000, 10000, 100000, 1000000}) {
        const Figure& figure = Find(Figures, Name, size);
        Rows.push_back(RatioRow(Measurement, std::to_string(size), figure.Zelmo, figure.Baseline,
                                "us", KeyTarget));
    }
    const double longest = Find(Figures, Name, 1000000).Zelmo;
    Rows.push_back(RatioRow(Measurement + ", 1000000 against 1000", "", longest,
                            Find(Figures, Name, 1000).Zelmo, "us", GrowthTarget));
    Rows.push_back(ShownRow(Measurement + ", 1000000 against 0", "", longest,
                            Find(Figures, Name, 0).Zelmo, "us"));
}

int RunAll() {
    QString problem;
    XServer server;
    const QString display = server.Start(problem);
    if (display.isEmpty()) {
        throw BenchFailure("no X server: " + problem.toStdString());
    }

    // Memory is not timed: the four fills run side by side, before any timing starts.
    std::vector<std::pair<int, std::unique_ptr<Measurer>>> zelmoMemory;
    std::vector<std::pair<int, std::unique_ptr<Measurer>>> bareMemory;
    for (const int size : MemorySizes) {
        const QString records = QString::number(size);
        const QString offscreen = QStringLiteral("offscreen");
        zelmoMemory.emplace_back(
            size, std::make_unique<Measurer>(
                      QStringList{MemoryOption, QStringLiteral("zelmo"), records}, offscreen));
        bareMemory.emplace_back(
            size, std::make_unique<Measurer>(
                      QStringList{MemoryOption, QStringLiteral("bare"), records}, offscreen));
    }
    std::vector<Row> memoryRows;
    for (std::size_t index = 0; index < zelmoMemory.size(); ++index) {
        const auto zelmo = zelmoMemory[index].second->Output();
        const auto bare = bareMemory[index].second->Output();
        if (!zelmo || !bare) {
            throw BenchFailure("memory per record: not measured (it needs /proc/self/status)");
        }
        memoryRows.push_back(RatioRow("memory per record", std::to_string(zelmoMemory[index].first),
                                      zelmo->trimmed().toDouble(), bare->trimmed().toDouble(), "B",
                                      MemoryTarget));
    }

    FigureTable figures;
    Measurer offscreen({WindowsOption, QStringLiteral("offscreen "), QStringLiteral("--saves")},
                       QStringLiteral("offscreen"));
    for (const Figure& figure : MeasuredFigures(offscreen, "offscreen")) {
        figures[{figure.Name, figure.Size}] = figure;
    }
    Measurer onServer({WindowsOption, QStringLiteral("X ")}, QStringLiteral("xcb"), display);
    for (const Figure& figure : MeasuredFigures(onServer, "on the X server")) {
        figures[{figure.Name, figure.Size}] = figure;
    }

    const auto startUp = MeasureStartUp(display, QStringLiteral(ZELMO_PROGRAM),
                                        QStringLiteral(BARE_WINDOW_PROGRAM), StartUpRuns, problem);
    if (!startUp) {
        throw BenchFailure("start-up: not measured (" + problem.toStdString() + ")");
    }

    std::vector<Row> rows;
    AddWindowRows(rows, figures, "offscreen key", "grade key, offscreen");
    AddWindowRows(rows, figures, "X key", "grade key, X server");
    AddWindowRows(rows, figures, "offscreen remove", "Remove Last, offscreen");
    AddWindowRows(rows, figures, "X remove", "Remove Last, X server");
    for (const int size : {100000, 1000000}) {
        const Figure& save = Find(figures, "save", size);
        rows.push_back(
            RatioRow("save", std::to_string(size), save.Zelmo, save.Baseline, "ms", SaveTarget));
    }
    for (const int size : {100000, 1000000}) {
        const Figure& typed = Find(figures, "save after typing", size);
        rows.push_back(ShownRow("save after typing into the list", std::to_string(size),
                                typed.Zelmo, typed.Baseline, "ms"));
    }
    rows.insert(rows.end(), memoryRows.begin(), memoryRows.end());
    rows.push_back(RatioRow("start-up to history list drawn", "", startUp->Zelmo, startUp->Baseline,
                            "ms", StartUpTarget));

    PrintTable(rows);
    bool allPass = true;
    for (const Row& row : rows) {
        allPass = allPass && row.Pass.value_or(true);
    }
    return allPass ? 0 : 1;
}

// The measurements that need windows, each in a process of its own.
int Measure(int argc, char** argv) {
    QApplication application(argc, argv);
    RecordErrorBoxes();
    const std::string mode = argv[1];
    if (mode == WindowsOption && argc >= 3) {
        MeasureWindows(argv[2], argc == 4 && std::string(argv[3]) == "--saves");
        return 0;
    }
    if (mode == MemoryOption && argc == 4) {
        return PrintResidentBytesPerRecord(QString::fromLocal8Bit(argv[2]), std::stoi(argv[3])) ? 0
                                                                                                : 1;
    }
    throw BenchFailure("unknown measurement " + mode);
}

} // namespace

int main(int argc, char** argv) {
    // A runtime folder of its own, for this program and the ones it starts, keeps Qt from
    // warning about a missing one.
    const QTemporaryDir runtimeFolder;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") && runtimeFolder.isValid()) {
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeFolder.path()));
    }
    try {
        if (argc > 1) {
            return Measure(argc, argv);
        }
        QCoreApplication application(argc, argv);
        return RunAll();
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "bench: %s\n", failure.what());
        return 2;
    }
}
