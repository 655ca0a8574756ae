// What a person waits for in Zelmo beside plain Qt doing the same visible work, measured in one
// run: every interaction at growing history sizes, Zelmo's shipped program and the bare window
// each in a process of their own, driven through an X server and timed to the frame that shows
// it; saving a long history; memory per record; and start-up.
#include "BenchFailure.h"
#include "Figures.h"
#include "Measurer.h"
#include "OwnProcesses.h"
#include "ResidentMemory.h"
#include "Saving.h"
#include "StartUp.h"
#include "Statistics.h"
#include "Table.h"
#include "XServer.h"
#include "ZelmoSubject.h"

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
constexpr int InteractionSizes[] = {1000, 100000, 1000000};
constexpr int LargestSize = 1000000;
constexpr int MemorySizes[] = {100000, 1000000};
// The sizes MeasureSavesAtEverySize fills to in the child and RunAll looks up in the parent; both
// loop over this one array, so they stay in step.
constexpr int SavedSizes[] = {100000, 1000000};

constexpr double InteractionTarget = 1.2;
// Where the baseline takes less than this, anything within a frame is as quick: through the X
// server an input to its frame takes 0.6 to 1.4 ms in either program, in two modes that change
// from one start of a program to the next, and a ratio of two such medians says nothing a person
// could see.
constexpr double QuickBaselineMs = 2.0;
constexpr double FrameMs = 16.7;
constexpr double PauseMs = 100.0;
constexpr double SaveTarget = 1.2;
// Making the bytes may cost at most as much again as writing them, at this size.
constexpr double FloorTarget = 2.0;
constexpr int FloorTargetSize = 100000;
constexpr double MemoryTarget = 1.0;
constexpr double StartUpTarget = 1.1;

const char* const MemoryOption = "--memory";
const char* const SavesOption = "--saves";

// How the rows name what is measured, and how often it is in a session.
enum class Taken { Once, Repeatedly };
struct Interaction {
    const char* Name;
    const char* Shown;
    Taken Samples;
};
const Interaction Interactions[] = {
    {"wheel", "wheel notch over the list", Taken::Repeatedly},
    {"first click", "first click into the list", Taken::Once},
    {"type", "a letter typed into the list", Taken::Once},
    {"backspace", "Backspace erasing that letter", Taken::Once},
    {"ctrl+a", "Ctrl+A in the list", Taken::Once},
    {"ctrl+c", "Ctrl+C until another client has the text", Taken::Once},
    {"leave", "click out of the list", Taken::Once},
    {"key after leaving", "grade key after leaving the list", Taken::Once},
    {"click", "a later click into the list", Taken::Repeatedly},
    {"first save dialog", "first Save dialog shown", Taken::Once},
    {"first save written", "Enter in it to the file written", Taken::Once},
    {"save dialog", "a later Save dialog shown", Taken::Repeatedly},
    {"save written", "Enter in it to the file written, later", Taken::Repeatedly},
    {"first error box", "first error box shown, a save refused", Taken::Once},
    {"grade key", "grade key", Taken::Repeatedly},
    {"Remove Last", "Remove Last", Taken::Repeatedly},
    {"first quit question", "first Quit question shown", Taken::Once},
};

// What only names the measurement in the error: "saving" gives "measuring saving failed".
std::vector<Figure> MeasuredFigures(Measurer& Measuring, const std::string& What) {
    const auto output = Measuring.Output();
    if (!output) {
        throw BenchFailure("measuring " + What + " failed");
    }
    return ReadFigures(*output);
}

// Figures by name and history size.
using FigureTable = std::map<std::pair<std::string, int>, Figure>;

// The name must match exactly, suffix included, as in "wheel p50". A missing figure ends the run
// instead of leaving a gap in the table. The reference points into Figures and lasts as long as
// that entry does.
const Figure& Find(const FigureTable& Figures, const std::string& Name, int Size) {
    const auto found = Figures.find({Name, Size});
    if (found == Figures.end()) {
        throw BenchFailure("no figure for " + Name + " at " + std::to_string(Size));
    }
    return found->second;
}

// How a history was filled, as the figures and the table name it.
struct Fill {
    Filling Filled;
    std::string Name;
    std::string Shown;
};
const Fill Fills[] = {{Filling::ByAdds, "", ""}, {Filling::ByPaste, " pasted", " (pasted)"}};

const OwnProgram Zelmo{QStringLiteral(ZELMO_PROGRAM), "Zelmof1", true, {}, true};
const OwnProgram Bare{QStringLiteral(BARE_WINDOW_PROGRAM), "BareWindow", false, {}, false};

// Each interaction's median, p99 and maximum, Zelmo's beside the bare window's, named with the
// fill.
void AddFigures(FigureTable& Figures, const Costs& Zelmo, const Costs& Bare, int Size,
                const std::string& Filled) {
    for (const auto& [name, measured] : Zelmo) {
        // What the bare window does not do has no samples; its rows take a baseline of another.
        const auto bare = Bare.find(name);
        const std::vector<double> baseline =
            bare == Bare.end() ? std::vector<double>{} : bare->second;
        for (const auto& [statistic, percent] :
             {std::pair{" p50", 50.0}, std::pair{" p99", 99.0}, std::pair{" max", 100.0}}) {
            const std::string figure = name + Filled + statistic;
            Figures[{figure, Size}] = {figure, Size, Percentile(measured, percent),
                                       Percentile(baseline, percent)};
        }
    }
}

// The median of what is repeated beside the baseline's, in a frame where the baseline takes
// less than 2 ms; everything within what a person notices as a pause, the grade key
// within a frame at the largest size but for one sample in a hundred.
void AddInteractionRows(std::vector<Row>& Rows, const FigureTable& Figures,
                        const Interaction& Measured, int Size, const Fill& Filled) {
    const std::string shown = Measured.Shown + Filled.Shown;
    const std::string size = std::to_string(Size);
    const std::string name = Measured.Name + Filled.Name;
    const Figure& median = Find(Figures, name + " p50", Size);
    const Figure& worst = Find(Figures, name + " max", Size);
    const bool repeated = Measured.Samples == Taken::Repeatedly;
    if (repeated) {
        const double zelmo = median.Zelmo / 1000;
        const double baseline = median.Baseline / 1000;
        Row row = RatioRow(shown + ", p50", size, zelmo, baseline, "ms", InteractionTarget);
        if (baseline < QuickBaselineMs) {
            row.Target += " or a frame";
            row.Pass = *row.Pass || zelmo <= FrameMs;
        }
        Rows.push_back(row);
    }
    if (std::string(Measured.Name) == "grade key" && Size == LargestSize) {
        const Figure& p99 = Find(Figures, name + " p99", Size);
        Rows.push_back(
            LimitRow(shown + ", p99", size, p99.Zelmo / 1000, p99.Baseline / 1000, "ms", FrameMs));
    }
    Rows.push_back(LimitRow(repeated ? shown + ", max" : shown, size, worst.Zelmo / 1000,
                            worst.Baseline / 1000, "ms", PauseMs));
}

// The first loop creates the measurers for all sizes and the second collects their output. Joined
// into one loop, each size would wait for the one before it. Both vectors are filled in the same
// order, so one index pairs Zelmo with the bare program at the same size.
std::vector<Row> MemoryRows() {
    std::vector<std::pair<int, std::unique_ptr<Measurer>>> zelmo;
    std::vector<std::pair<int, std::unique_ptr<Measurer>>> bare;
    const QString offscreen = QStringLiteral("offscreen");
    for (const int size : MemorySizes) {
        const QString records = QString::number(size);
        zelmo.emplace_back(
            size, std::make_unique<Measurer>(
                      QStringList{MemoryOption, QStringLiteral("zelmo"), records}, offscreen));
        bare.emplace_back(
            size, std::make_unique<Measurer>(
                      QStringList{MemoryOption, QStringLiteral("bare"), records}, offscreen));
    }
    std::vector<Row> rows;
    for (std::size_t index = 0; index < zelmo.size(); ++index) {
        const auto zelmoBytes = zelmo[index].second->Output();
        const auto bareBytes = bare[index].second->Output();
        if (!zelmoBytes || !bareBytes) {
            throw BenchFailure("memory per record: not measured (it needs /proc/self/status)");
        }
        // Each output is read as two numbers with a space between them: resident bytes per record,
        // then bytes in use. A number that is absent reads as 0.
        const QList<QByteArray> zelmoFigures = zelmoBytes->trimmed().split(' ');
        const QList<QByteArray> bareFigures = bareBytes->trimmed().split(' ');
        const std::string size = std::to_string(zelmo[index].first);
        rows.push_back(RatioRow("memory per record, resident", size,
                                zelmoFigures.value(0).toDouble(), bareFigures.value(0).toDouble(),
                                "B", MemoryTarget));
        rows.push_back(RatioRow("memory per record, in use (mallinfo2)", size,
                                zelmoFigures.value(1).toDouble(), bareFigures.value(1).toDouble(),
                                "B", MemoryTarget));
    }
    return rows;
}

// The recovery offer beside plain Qt's first question box, held against what a person notices;
// Yes on it beside the bare window's paste of as many records, only shown, as the paste is.
void AddRecoveryRows(std::vector<Row>& Rows, const FigureTable& Figures, int Size,
                     const Fill& Filled) {
    const std::string size = std::to_string(Size);
    const Figure& offer = Find(Figures, "recovery offer" + Filled.Name + " p50", Size);
    const Figure& question = Find(Figures, "first quit question" + Filled.Name + " p50", Size);
    Rows.push_back(LimitRow("recovery offer shown after the window" + Filled.Shown, size,
                            offer.Zelmo / 1000, question.Baseline / 1000, "ms", PauseMs));
    const Figure& restore = Find(Figures, "restore" + Filled.Name + " p50", Size);
    const Figure& paste = Find(Figures, "paste" + Fills[1].Name + " p50", Size);
    Rows.push_back(ShownRow("Yes on it to the records shown" + Filled.Shown, size,
                            restore.Zelmo / 1000, paste.Baseline / 1000, "ms"));
}

// What the journal costs the keys that change the list, at the largest size: Zelmo as its
// users run it beside Zelmo with the recovery journal turned off, both histories pasted.
void AddJournalRows(std::vector<Row>& Rows, const FigureTable& Figures, const Costs& Without) {
    const std::string size = std::to_string(LargestSize);
    for (const char* name : {"grade key", "Remove Last", "type", "key after leaving"}) {
        for (const auto& [statistic, percent] :
             {std::pair{" p50", 50.0}, std::pair{" max", 100.0}}) {
            const std::string figure = std::string(name) + statistic;
            Rows.push_back(
                ShownRow(figure + ", journal on against off", size,
                         Find(Figures, name + Fills[1].Name + statistic, LargestSize).Zelmo / 1000,
                         Percentile(Without.at(name), percent) / 1000, "ms"));
        }
    }
}

int RunAll() {
    QString problem;
    XServer server;
    const QString display = server.Start(problem);
    if (display.isEmpty()) {
        throw BenchFailure("no X server: " + problem.toStdString());
    }

    // Memory is not timed: the fills run side by side, before any timing starts.
    const std::vector<Row> memoryRows = MemoryRows();

    FigureTable figures;
    for (const int size : InteractionSizes) {
        for (const Fill& filled : Fills) {
            const Costs zelmo =
                MeasureSession(display, server.WindowManagerPid(), Zelmo, size, filled.Filled);
            const Costs bare =
                MeasureSession(display, server.WindowManagerPid(), Bare, size, filled.Filled);
            AddFigures(figures, zelmo, bare, size, filled.Name);
        }
    }
    OwnProgram withoutJournal = Zelmo;
    withoutJournal.Environment = QStringList{QStringLiteral("ZELMO_JOURNAL=off")};
    withoutJournal.OffersRecovery = false;
    const Costs unjournaled = MeasureSession(display, server.WindowManagerPid(), withoutJournal,
                                             LargestSize, Fills[1].Filled);
    Measurer saves({SavesOption}, QStringLiteral("offscreen"));
    for (const Figure& figure : MeasuredFigures(saves, "saving")) {
        figures[{figure.Name, figure.Size}] = figure;
    }

    const auto startUp = MeasureStartUp(display, Zelmo.Path, Bare.Path, StartUpRuns, problem);
    if (!startUp) {
        throw BenchFailure("start-up: not measured (" + problem.toStdString() + ")");
    }

    std::vector<Row> rows;
    for (const Fill& filled : Fills) {
        // The paste is only shown: the bare window takes seconds, and so may a person's own
        // paste of a million lines.
        if (filled.Filled == Filling::ByPaste) {
            for (const int size : InteractionSizes) {
                const Figure& paste = Find(figures, "paste" + filled.Name + " p50", size);
                rows.push_back(ShownRow("Ctrl+V pasting the history into the list",
                                        std::to_string(size), paste.Zelmo / 1000,
                                        paste.Baseline / 1000, "ms"));
            }
        }
        for (const Interaction& measured : Interactions) {
            for (const int size : InteractionSizes) {
                AddInteractionRows(rows, figures, measured, size, filled);
            }
        }
        for (const int size : InteractionSizes) {
            AddRecoveryRows(rows, figures, size, filled);
        }
    }
    for (const Interaction& measured : Interactions) {
        const std::string median = std::string(measured.Name) + " p50";
        rows.push_back(ShownRow(std::string(measured.Shown) + ", p50, 1000000 against 1000", "",
                                Find(figures, median, LargestSize).Zelmo / 1000,
                                Find(figures, median, 1000).Zelmo / 1000, "ms"));
    }
    AddJournalRows(rows, figures, unjournaled);
    for (const int size : SavedSizes) {
        const Figure& save = Find(figures, "save", size);
        rows.push_back(RatioRow("the write behind Save, offscreen", std::to_string(size),
                                save.Zelmo, save.Baseline, "ms", SaveTarget));
        const Figure& typed = Find(figures, "save after typing", size);
        rows.push_back(RatioRow("the write after typing, offscreen", std::to_string(size),
                                typed.Zelmo, typed.Baseline, "ms", SaveTarget));
        const Figure& floor = Find(figures, "save floor", size);
        const std::string againstFloor = "the write against a plain write of its bytes";
        rows.push_back(
            size == FloorTargetSize
                ? RatioRow(againstFloor, std::to_string(size), floor.Zelmo, floor.Baseline, "ms",
                           FloorTarget)
                : ShownRow(againstFloor, std::to_string(size), floor.Zelmo, floor.Baseline, "ms"));
        const Figure& qt = Find(figures, "qsavefile floor", size);
        rows.push_back(ShownRow("QSaveFile against a plain write of the same bytes",
                                std::to_string(size), qt.Zelmo, qt.Baseline, "ms"));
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

void MeasureSavesAtEverySize() {
    for (const int size : SavedSizes) {
        // A new window for each size, destroyed at the end of the round, so the records of one
        // size are gone before the next is filled.
        ZelmoSubject zelmo;
        zelmo.Show(0, 0);
        zelmo.FillTo(size);
        MeasureSaves(zelmo);
    }
}

// The measurements that need a window or the clipboard, each in a process of its own.
int Measure(int argc, char** argv) {
    QApplication application(argc, argv);
    RecordErrorBoxes();
    const std::string mode = argv[1];
    if (mode == HoldClipboardOption && argc == 4) {
        return HoldRecordsOnClipboard(std::stoi(argv[2]), std::string(argv[3]) == "1");
    }
    if (mode == SavesOption) {
        MeasureSavesAtEverySize();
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
    // Zelmo's recovery journals go to a state folder of each process's own: a measuring
    // process ends with records unsaved, and its journal would be offered to the next.
    const QTemporaryDir stateFolder;
    if (stateFolder.isValid()) {
        qputenv("XDG_STATE_HOME", QFile::encodeName(stateFolder.path()));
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
