// What a person waits for in Zelmo beside plain Qt doing the same visible work, measured in one
// run: every interaction with the window at growing history sizes, input sent through an X
// server and timed to the frame that shows it; saving a long history; memory per record; and
// start-up. Each measurement that needs windows runs in a process of its own.
#include "BenchFailure.h"
#include "Figures.h"
#include "Interactions.h"
#include "Measurer.h"
#include "OwnProcesses.h"
#include "ResidentMemory.h"
#include "Saving.h"
#include "StartUp.h"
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
constexpr int MemorySizes[] = {100000, 1000000};
constexpr int SavedSizes[] = {100000, 1000000};

constexpr double InteractionTarget = 1.2;
// Where the baseline takes less than a millisecond, anything within a frame is as quick.
constexpr double QuickBaselineMs = 1.0;
constexpr double FrameMs = 16.7;
constexpr double PauseMs = 100.0;
constexpr double SaveTarget = 1.2;
// Making the bytes may cost at most as much again as writing them, at this size.
constexpr double FloorTarget = 2.0;
constexpr int FloorTargetSize = 100000;
constexpr double MemoryTarget = 1.0;
constexpr double StartUpTarget = 1.1;

const char* const InteractionsOption = "--interactions";
const char* const MemoryOption = "--memory";
const char* const SavesOption = "--saves";
const char* const ClipboardOption = "--clipboard";

// The interactions as measured, and as the table names them.
const std::pair<const char*, const char*> Interactions[] = {
    {"grade key", "grade key"},
    {"Remove Last", "Remove Last"},
    {"wheel", "wheel notch over the list"},
    {"first click", "first click into the list"},
    {"type", "a letter typed into the list"},
    {"backspace", "Backspace erasing that letter"},
    {"ctrl+a", "Ctrl+A in the list"},
    {"ctrl+c", "Ctrl+C in the list"},
    {"leave", "click out of the list"},
    {"key after leaving", "grade key after leaving the list"},
    {"save", "Save through the dialog"},
    {"save after typing", "Save after typing into the list"},
    {"quit", "Quit to the question shown"},
};

// What each program in a process of its own is timed at, as the table names it; each a first
// showing, one sample, but for the grade key and Remove Last.
const std::pair<const char*, const char*> OwnInteractions[] = {
    {"paste", "Ctrl+V pasting the history into the list"},
    {"first click", "first click into the list"},
    {"type", "a letter typed into the list"},
    {"backspace", "Backspace erasing that letter"},
    {"ctrl+a", "Ctrl+A in the list"},
    {"ctrl+c", "Ctrl+C until another client has the text"},
    {"leave", "click out of the list"},
    {"key after leaving", "grade key after leaving the list"},
    {"first save dialog", "first Save dialog shown"},
    {"first save written", "Enter in it to the file written"},
    {"grade key", "grade key"},
    {"Remove Last", "Remove Last"},
    {"first quit question", "first Quit question shown"},
};

std::vector<Figure> MeasuredFigures(Measurer& Measuring, const std::string& What) {
    const auto output = Measuring.Output();
    if (!output) {
        throw BenchFailure("measuring " + What + " failed");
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

// How a history was filled: by adds, one by one as grade keys add them, or by one paste; as
// the figures and the table name it.
struct Fill {
    const char* Option;
    std::string Name;
    std::string Shown;
};
const Fill Fills[] = {{"adds", "", ""}, {"pasted", " pasted", " (pasted)"}};

bool IsCopy(const std::string& Name) {
    return Name == "ctrl+a" || Name == "ctrl+c";
}

// One interaction at one size: its median beside the baseline's, and its p99 and maximum held
// against what a person notices.
void AddInteractionRows(std::vector<Row>& Rows, const FigureTable& Figures, const std::string& Name,
                        const std::string& ShownAs, int Size, const Fill& Filled) {
    const std::string Shown = ShownAs + Filled.Shown;
    const std::string size = std::to_string(Size);
    const std::string measured = Name + Filled.Name;
    const Figure& median = Find(Figures, measured + " p50", Size);
    const double zelmo = median.Zelmo / 1000;
    const double baseline = median.Baseline / 1000;
    if (IsCopy(Name) && Size == 1000000) {
        Rows.push_back(ShownRow(Shown + ", p50", size, zelmo, baseline, "ms"));
    } else {
        Row row = RatioRow(Shown + ", p50", size, zelmo, baseline, "ms", InteractionTarget);
        if (baseline < QuickBaselineMs) {
            row.Target += " or a frame";
            row.Pass = *row.Pass || zelmo <= FrameMs;
        }
        Rows.push_back(row);
    }
    const bool longRun = Name == "grade key" || Name == "Remove Last";
    if (longRun) {
        const Figure& p99 = Find(Figures, measured + " p99", Size);
        Row row = ShownRow(Shown + ", p99", size, p99.Zelmo / 1000, p99.Baseline / 1000, "ms");
        if (Name == "grade key" && Size == 1000000) {
            row = LimitRow(Shown + ", p99", size, p99.Zelmo / 1000, p99.Baseline / 1000, "ms",
                           FrameMs);
        }
        Rows.push_back(row);
    }
    const Figure& worst = Find(Figures, measured + " max", Size);
    const bool limited = Size == 100000 || (IsCopy(Name) && Size == 1000000);
    Rows.push_back(
        limited ? LimitRow(Shown + ", max", size, worst.Zelmo / 1000, worst.Baseline / 1000, "ms",
                           PauseMs)
                : ShownRow(Shown + ", max", size, worst.Zelmo / 1000, worst.Baseline / 1000, "ms"));
}

// Each interaction held against what a person notices, at every size; the paste is only shown:
// the bare window takes seconds, and so may a person's own paste of a million lines.
void AddOwnProcessRows(std::vector<Row>& Rows, const FigureTable& Figures, int Size) {
    const std::string size = std::to_string(Size);
    for (const auto& [name, shown] : OwnInteractions) {
        const std::string measured = std::string("own ") + name;
        const std::string label = std::string("own process: ") + shown;
        const Figure& median = Find(Figures, measured + " p50", Size);
        const Figure& worst = Find(Figures, measured + " max", Size);
        const bool repeated =
            std::string(name) == "grade key" || std::string(name) == "Remove Last";
        if (repeated) {
            Row row = RatioRow(label + ", p50", size, median.Zelmo / 1000, median.Baseline / 1000,
                               "ms", InteractionTarget);
            if (median.Baseline / 1000 < QuickBaselineMs) {
                row.Target += " or a frame";
                row.Pass = *row.Pass || median.Zelmo / 1000 <= FrameMs;
            }
            Rows.push_back(row);
        }
        const std::string worstLabel = repeated ? label + ", max" : label;
        Rows.push_back(
            std::string(name) == "paste"
                ? ShownRow(worstLabel, size, worst.Zelmo / 1000, worst.Baseline / 1000, "ms")
                : LimitRow(worstLabel, size, worst.Zelmo / 1000, worst.Baseline / 1000, "ms",
                           PauseMs));
    }
}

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

// The interactions at the largest size again, filled by adds, with the recovery journal turned
// off: the rows above are Zelmo as its users run it, with the journal on.
FigureTable MeasureWithoutJournal(const QString& Display) {
    const int size = InteractionSizes[std::size(InteractionSizes) - 1];
    qputenv("ZELMO_JOURNAL", "off");
    Measurer interactions(
        {InteractionsOption, QString::number(size), QString::fromLatin1(Fills[0].Option)},
        QStringLiteral("xcb"), Display);
    qunsetenv("ZELMO_JOURNAL");
    FigureTable figures;
    for (const Figure& figure : MeasuredFigures(
             interactions, "the interactions without the journal at " + std::to_string(size))) {
        figures[{figure.Name, figure.Size}] = figure;
    }
    return figures;
}

// What the journal costs the keys that change the list: with it beside without it.
void AddJournalRows(std::vector<Row>& Rows, const FigureTable& With, const FigureTable& Without) {
    const int size = InteractionSizes[std::size(InteractionSizes) - 1];
    for (const char* name : {"grade key", "Remove Last", "type", "key after leaving"}) {
        for (const char* statistic : {" p50", " max"}) {
            const std::string figure = std::string(name) + statistic;
            Rows.push_back(ShownRow(figure + ", journal on against off", std::to_string(size),
                                    Find(With, figure, size).Zelmo / 1000,
                                    Find(Without, figure, size).Zelmo / 1000, "ms"));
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
            Measurer interactions(
                {InteractionsOption, QString::number(size), QString::fromLatin1(filled.Option)},
                QStringLiteral("xcb"), display);
            for (const Figure& figure :
                 MeasuredFigures(interactions, "the interactions at " + std::to_string(size) +
                                                   ", " + filled.Option)) {
                figures[{figure.Name, figure.Size}] = figure;
            }
        }
    }
    for (const int size : InteractionSizes) {
        for (const Figure& figure :
             MeasureOwnProcesses(display, QStringLiteral(ZELMO_PROGRAM),
                                 QStringLiteral(BARE_WINDOW_PROGRAM), size)) {
            figures[{figure.Name, figure.Size}] = figure;
        }
    }
    const FigureTable withoutJournal = MeasureWithoutJournal(display);
    Measurer saves({SavesOption}, QStringLiteral("offscreen"));
    for (const Figure& figure : MeasuredFigures(saves, "saving")) {
        figures[{figure.Name, figure.Size}] = figure;
    }

    const auto startUp = MeasureStartUp(display, QStringLiteral(ZELMO_PROGRAM),
                                        QStringLiteral(BARE_WINDOW_PROGRAM), StartUpRuns, problem);
    if (!startUp) {
        throw BenchFailure("start-up: not measured (" + problem.toStdString() + ")");
    }

    std::vector<Row> rows;
    for (const Fill& filled : Fills) {
        for (const auto& [name, shown] : Interactions) {
            for (const int size : InteractionSizes) {
                AddInteractionRows(rows, figures, name, shown, size, filled);
            }
        }
        for (const int size : InteractionSizes) {
            const Figure& first = Find(figures, "first save dialog" + filled.Name + " p50", size);
            rows.push_back(LimitRow("first Save dialog shown" + filled.Shown, std::to_string(size),
                                    first.Zelmo / 1000, first.Baseline / 1000, "ms", PauseMs));
        }
    }
    for (const int size : InteractionSizes) {
        AddOwnProcessRows(rows, figures, size);
    }
    for (const auto& [name, shown] : Interactions) {
        rows.push_back(ShownRow(std::string(shown) + ", p50, 1000000 against 1000", "",
                                Find(figures, std::string(name) + " p50", 1000000).Zelmo / 1000,
                                Find(figures, std::string(name) + " p50", 1000).Zelmo / 1000,
                                "ms"));
    }
    AddJournalRows(rows, figures, withoutJournal);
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
        ZelmoSubject zelmo;
        zelmo.Show(0, 0);
        zelmo.FillTo(size);
        MeasureSaves(zelmo);
    }
}

// The measurements that need windows, each in a process of its own.
int Measure(int argc, char** argv) {
    QApplication application(argc, argv);
    RecordErrorBoxes();
    const std::string mode = argv[1];
    if (mode == InteractionsOption && argc == 4) {
        MeasureInteractions(std::stoi(argv[2]), std::string(argv[3]) == Fills[1].Option);
        return 0;
    }
    if (mode == ClipboardOption && argc == 4) {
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
