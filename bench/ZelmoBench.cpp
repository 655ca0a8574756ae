// Zelmo's costs beside plain Qt doing the same visible work, measured in one run: a grade key and
// Remove Last at growing history sizes, saving a long history, memory per record and start-up.
#include "StartUp.h"
#include "Statistics.h"

#include "toolkit/ModalSeam.h"
#include "toolkit/Widgets.h"
#include "ui/Zelmou1.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

using Clock = std::chrono::steady_clock;

constexpr int HistorySizes[] = {0, 1000, 10000, 100000};
constexpr int LongHistory = 100000;
constexpr int Rounds = 20;
constexpr int SamplesPerRound = 15;
constexpr int SaveRuns = 15;
constexpr int StartUpRuns = 41;
// The sequence number is set back long before it reaches 999 and stops the commits.
constexpr int KeysBeforeSequenceRestart = 500;

constexpr double KeyTarget = 1.2;
constexpr double GrowthTarget = 1.5;
constexpr double StartUpTarget = 1.2;
constexpr double SaveTarget = 1.5;
constexpr double BytesPerRecordTarget = 1024;

const char* const ResidentOption = "--resident-bytes-per-record";

struct BenchFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// What the error box would have shown: a handler failed, and the figures would mean nothing.
std::string errorBoxText;

void ThrowIfErrorBoxCameUp() {
    if (!errorBoxText.empty()) {
        throw BenchFailure("the error box came up: " + errorBoxText);
    }
}

double MicrosecondsSince(Clock::time_point Start) {
    return std::chrono::duration<double, std::micro>(Clock::now() - Start).count();
}

// The record the n-th commit of a session would leave: the code, the sequence number, a grade.
std::string RecordText(int Index) {
    char sequence[12];
    std::snprintf(sequence, sizeof sequence, "%03d", Index % 999 + 1);
    return std::string("tkf0101a") + sequence + static_cast<char>('a' + Index % 5);
}

// Handles what is still posted, then paints what is left dirty at once, as the event loop would
// do before the next key.
void PaintPending(QWidget* Window) {
    QCoreApplication::sendPostedEvents();
    QEvent request(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(Window, &request);
}

std::optional<double> ResidentBytes() {
#ifdef Q_OS_LINUX
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
            if (line.startsWith("VmRSS:")) {
                return line.mid(6).trimmed().split(' ').constFirst().toDouble() * 1024;
            }
        }
    }
#endif
    return std::nullopt;
}

// A window with a grade field, a sequence field, a history list and a Remove Last button.
class BenchWindow {
public:
    virtual ~BenchWindow() = default;

    virtual QWidget* Window() = 0;
    virtual QWidget* GradeField() = 0;
    virtual QWidget* RemoveButton() = 0;
    virtual int Records() const = 0;
    virtual void AddRecord(const std::string& Record) = 0;
    virtual void DropLastRecord() = 0;
    virtual void RestartSequence() = 0;

    void Show() {
        Window()->show();
        if (!QTest::qWaitForWindowExposed(Window())) {
            throw BenchFailure("a window was never shown");
        }
    }

    void Activate() {
        Window()->activateWindow();
        if (!QTest::qWaitForWindowActive(Window())) {
            throw BenchFailure("a window never became active");
        }
        GradeField()->setFocus();
        PaintPending(Window());
    }

    void FillTo(int Size) {
        while (Records() < Size) {
            AddRecord(RecordText(Records()));
        }
        PaintPending(Window());
    }

    // One grade key, from the key press to the screen showing its effects.
    double TimeGradeKey() {
        if (++keysSinceRestart == KeysBeforeSequenceRestart) {
            RestartSequence();
            keysSinceRestart = 0;
        }
        const int before = Records();
        const Clock::time_point start = Clock::now();
        QTest::keyClick(GradeField(), 'a');
        PaintPending(Window());
        const double cost = MicrosecondsSince(start);
        ThrowIfErrorBoxCameUp();
        if (Records() != before + 1) {
            throw BenchFailure("a grade key committed no record");
        }
        DropLastRecord();
        PaintPending(Window());
        return cost;
    }

    // One click of Remove Last that leaves the history at its size, painting included.
    double TimeRemoveLast() {
        const int size = Records();
        AddRecord(RecordText(size));
        PaintPending(Window());
        const Clock::time_point start = Clock::now();
        QTest::mouseClick(RemoveButton(), Qt::LeftButton);
        PaintPending(Window());
        const double cost = MicrosecondsSince(start);
        ThrowIfErrorBoxCameUp();
        if (Records() != size) {
            throw BenchFailure("Remove Last did not remove one record");
        }
        return cost;
    }

private:
    int keysSinceRestart = 0;
};

class ZelmoWindow : public BenchWindow {
public:
    QWidget* Window() override { return WindowOf(form); }
    QWidget* GradeField() override { return WidgetOf(*form.Edit6); }
    QWidget* RemoveButton() override { return WidgetOf(*form.buRemove); }
    int Records() const override { return form.Memo1->Lines->Count(); }
    void AddRecord(const std::string& Record) override { form.Memo1->Lines->Add(Record); }
    void DropLastRecord() override { form.Memo1->Lines->Delete(Records() - 1); }
    void RestartSequence() override { form.Edit5->SetText("001"); }

    void SaveTo(const QString& Path) const { form.Memo1->Lines->SaveToFile(Path.toStdString()); }
    std::string Text() const { return form.Memo1->Lines->Text(); }

private:
    TZelmof1 form;
};

// Plain Qt widgets on the same places of a window of the same size, in the same font: a grade
// empties its field, adds a line to the history and shows the next sequence number.
class BareWindow : public BenchWindow {
public:
    BareWindow() {
        QFont font(QStringLiteral("MS Sans Serif"));
        font.setStyleHint(QFont::SansSerif);
        font.setPointSize(8);
        window.setFont(font);
        window.setWindowTitle(QStringLiteral("BareWindow"));
        window.resize(575, 440);
        sequence->setGeometry(80, 254, 120, 21);
        sequence->setText(QStringLiteral("001"));
        grade->setGeometry(80, 304, 120, 21);
        history->setGeometry(224, 56, 289, 313);
        history->setLineWrapMode(QPlainTextEdit::NoWrap);
        history->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        history->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        remove->setGeometry(96, 352, 91, 25);
        QObject::connect(grade, &QLineEdit::textChanged, [this](const QString& Grade) {
            if (Grade.isEmpty()) {
                return;
            }
            history->appendPlainText(QStringLiteral("tkf0101a") + sequence->text() + Grade);
            grade->clear();
            ++number;
            sequence->setText(QString::asprintf("%03d", number));
        });
        QObject::connect(remove, &QPushButton::clicked, [this] { DropLastRecord(); });
    }

    QWidget* Window() override { return &window; }
    QWidget* GradeField() override { return grade; }
    QWidget* RemoveButton() override { return remove; }
    int Records() const override {
        return history->document()->isEmpty() ? 0 : history->document()->blockCount();
    }
    void AddRecord(const std::string& Record) override {
        history->appendPlainText(QString::fromStdString(Record));
    }
    // The last line goes with the line break before it.
    void DropLastRecord() override {
        const QTextBlock last = history->document()->lastBlock();
        QTextCursor cursor(history->document());
        cursor.setPosition(last.previous().isValid() ? last.position() - 1 : last.position());
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    void RestartSequence() override {
        number = 1;
        sequence->setText(QStringLiteral("001"));
    }

private:
    QWidget window;
    QLineEdit* sequence = new QLineEdit(&window);
    QLineEdit* grade = new QLineEdit(&window);
    QPlainTextEdit* history = new QPlainTextEdit(&window);
    QPushButton* remove = new QPushButton(QStringLiteral("Remove Last"), &window);
    int number = 1;
};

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

std::string Number(double Value, int Decimals) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", Decimals, Value);
    return text;
}

// A ratio of Zelmo to its baseline, held against its highest allowed value.
Row RatioRow(std::string Measurement, std::string Size, double Zelmo, double Baseline,
             std::string Unit, double Target) {
    Row row{std::move(Measurement), std::move(Size), Zelmo, Baseline, std::move(Unit), "", {}};
    row.Target = "<= " + Number(Target, 2) + "x";
    row.Pass = Zelmo <= Target * Baseline;
    return row;
}

const char* ResultText(const Row& Checked) {
    if (!Checked.Pass) {
        return "";
    }
    return *Checked.Pass ? "PASS" : "MISS";
}

void PrintTable(const std::vector<Row>& Rows) {
    std::printf("%-30s %7s %12s %12s %7s %10s  %s\n", "measurement", "size", "zelmo", "baseline",
                "ratio", "target", "result");
    for (const Row& row : Rows) {
        std::printf("%-30s %7s %9s %-2s %9s %-2s %7s %10s  %s\n", row.Measurement.c_str(),
                    row.Size.c_str(), Number(row.Zelmo, 1).c_str(), row.Unit.c_str(),
                    Number(row.Baseline, 1).c_str(), row.Unit.c_str(),
                    Number(row.Zelmo / row.Baseline, 2).c_str(), row.Target.c_str(),
                    ResultText(row));
    }
}

// A window at one history size and what it cost there.
template <class WindowType> struct Subject {
    std::unique_ptr<WindowType> Window = std::make_unique<WindowType>();
    std::vector<double> KeyCosts;
    std::vector<double> RemoveCosts;

    void MeasureRound() {
        Window->Activate();
        for (int sample = 0; sample < SamplesPerRound; ++sample) {
            KeyCosts.push_back(Window->TimeGradeKey());
        }
        for (int sample = 0; sample < SamplesPerRound; ++sample) {
            RemoveCosts.push_back(Window->TimeRemoveLast());
        }
    }
};

// Zelmo and the baseline at one history size.
struct SizeSubjects {
    int Size;
    Subject<ZelmoWindow> Zelmo;
    Subject<BareWindow> Bare;
};

// Every window is filled first and the rounds then go through all of them in turn, so that
// a busy spell of the machine falls on every size and on both programs alike.
std::vector<SizeSubjects> MeasureKeysAndRemoves() {
    std::vector<SizeSubjects> subjects;
    for (const int size : HistorySizes) {
        SizeSubjects& atSize = subjects.emplace_back(SizeSubjects{size, {}, {}});
        atSize.Zelmo.Window->Show();
        atSize.Zelmo.Window->FillTo(size);
        atSize.Bare.Window->Show();
        atSize.Bare.Window->FillTo(size);
    }
    for (int round = 0; round < Rounds; ++round) {
        for (SizeSubjects& atSize : subjects) {
            atSize.Zelmo.MeasureRound();
            atSize.Bare.MeasureRound();
        }
    }
    return subjects;
}

void WriteWithFsync(const QString& Path, const std::string& Bytes) {
    QFile file(Path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) ||
        file.write(Bytes.data(), static_cast<qint64>(Bytes.size())) !=
            static_cast<qint64>(Bytes.size()) ||
        !file.flush()) {
        throw BenchFailure("cannot write the baseline file");
    }
#ifdef Q_OS_UNIX
    if (::fsync(file.handle()) != 0) {
        throw BenchFailure("cannot flush the baseline file to disk");
    }
#endif
}

// Milliseconds to save the long history, and to write its bytes with one write and fsync.
std::pair<double, double> MeasureSave(const ZelmoWindow& Zelmo) {
    const std::string bytes = Zelmo.Text();
    QTemporaryDir folder(QDir::current().filePath(QStringLiteral("zelmo-bench-XXXXXX")));
    if (!folder.isValid()) {
        throw BenchFailure("cannot make a folder to save in");
    }
    const QString zelmoPath = folder.filePath(QStringLiteral("zelmo.txt"));
    const QString barePath = folder.filePath(QStringLiteral("bare.txt"));
    const auto timeZelmo = [&] {
        const Clock::time_point start = Clock::now();
        Zelmo.SaveTo(zelmoPath);
        return MicrosecondsSince(start) / 1000;
    };
    const auto timeBare = [&] {
        const Clock::time_point start = Clock::now();
        WriteWithFsync(barePath, bytes);
        return MicrosecondsSince(start) / 1000;
    };
    std::vector<double> zelmo;
    std::vector<double> bare;
    for (int run = 0; run <= SaveRuns; ++run) {
        // Each goes first in turn, so that neither always meets the disk still busy.
        double zelmoCost = 0;
        double bareCost = 0;
        if (run % 2 == 0) {
            zelmoCost = timeZelmo();
            bareCost = timeBare();
        } else {
            bareCost = timeBare();
            zelmoCost = timeZelmo();
        }
        if (QFileInfo(zelmoPath).size() != static_cast<qint64>(bytes.size())) {
            throw BenchFailure("the saved file does not hold the history");
        }
        QFile::remove(zelmoPath);
        QFile::remove(barePath);
        // The first run meets cold caches; it is not counted.
        if (run > 0) {
            zelmo.push_back(zelmoCost);
            bare.push_back(bareCost);
        }
    }
    return {Median(zelmo), Median(bare)};
}

// Run in a process of its own, so that no memory freed by another measurement is reused.
int PrintResidentBytesPerRecord(const QString& Subject) {
    std::unique_ptr<BenchWindow> window;
    if (Subject == QStringLiteral("zelmo")) {
        window = std::make_unique<ZelmoWindow>();
    } else {
        window = std::make_unique<BareWindow>();
    }
    window->Show();
    window->Activate();
    const auto before = ResidentBytes();
    window->FillTo(LongHistory);
    QCoreApplication::processEvents();
    const auto after = ResidentBytes();
    if (!before || !after) {
        return 1;
    }
    std::printf("%f\n", (*after - *before) / LongHistory);
    return 0;
}

std::optional<double> ResidentBytesPerRecord(const QString& Subject) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QString::fromLatin1(ResidentOption), Subject});
    if (!child.waitForFinished(-1) || child.exitCode() != 0) {
        return std::nullopt;
    }
    bool read = false;
    const double bytes = child.readAllStandardOutput().trimmed().toDouble(&read);
    if (!read) {
        return std::nullopt;
    }
    return bytes;
}

int RunAll() {
    std::vector<Row> rows;
    const std::vector<SizeSubjects> subjects = MeasureKeysAndRemoves();
    const SizeSubjects& empty = subjects.front();
    const SizeSubjects& longest = subjects.back();
    for (const SizeSubjects& atSize : subjects) {
        rows.push_back(RatioRow("grade key", std::to_string(atSize.Size),
                                Median(atSize.Zelmo.KeyCosts), Median(atSize.Bare.KeyCosts), "us",
                                KeyTarget));
    }
    rows.push_back(RatioRow("grade key, 100000 against 0", "", Median(longest.Zelmo.KeyCosts),
                            Median(empty.Zelmo.KeyCosts), "us", GrowthTarget));
    for (const SizeSubjects& atSize : subjects) {
        rows.push_back({"Remove Last", std::to_string(atSize.Size),
                        Median(atSize.Zelmo.RemoveCosts), Median(atSize.Bare.RemoveCosts), "us", "",
                        std::nullopt});
    }
    rows.push_back(RatioRow("Remove Last, 100000 against 0", "", Median(longest.Zelmo.RemoveCosts),
                            Median(empty.Zelmo.RemoveCosts), "us", GrowthTarget));
    const auto [zelmoSave, bareSave] = MeasureSave(*longest.Zelmo.Window);
    rows.push_back(RatioRow("save 100000 records", "", zelmoSave, bareSave, "ms", SaveTarget));

    const auto zelmoBytes = ResidentBytesPerRecord(QStringLiteral("zelmo"));
    const auto bareBytes = ResidentBytesPerRecord(QStringLiteral("bare"));
    if (zelmoBytes && bareBytes) {
        rows.push_back({"memory per record at 100000", "", *zelmoBytes, *bareBytes, "B",
                        "<= " + Number(BytesPerRecordTarget, 0) + " B",
                        *zelmoBytes <= BytesPerRecordTarget});
    }

    QString startUpProblem;
    const auto startUp =
        MeasureStartUp(QStringLiteral(ZELMO_PROGRAM), QStringLiteral(BARE_LINE_EDIT_PROGRAM),
                       StartUpRuns, startUpProblem);
    if (startUp) {
        rows.push_back(RatioRow("start-up to window mapped", "", startUp->Zelmo, startUp->Baseline,
                                "ms", StartUpTarget));
    }

    PrintTable(rows);
    bool allPass = true;
    for (const Row& row : rows) {
        allPass = allPass && row.Pass.value_or(true);
    }
    if (!zelmoBytes || !bareBytes) {
        std::printf("memory per record: not measured (needs /proc/self/status)\n");
        allPass = false;
    }
    if (!startUp) {
        std::printf("start-up: not measured (%s)\n", qPrintable(startUpProblem));
        allPass = false;
    }
    return allPass ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    // A runtime folder of its own, for this program and the ones it starts, keeps Qt from
    // warning about a missing one.
    const QTemporaryDir runtimeFolder;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") && runtimeFolder.isValid()) {
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeFolder.path()));
    }
    QApplication application(argc, argv);
    ModalAnswers().ErrorBox = [](const std::string&, const std::string& Text) {
        errorBoxText = Text;
    };
    try {
        if (argc == 3 && std::string(argv[1]) == ResidentOption) {
            return PrintResidentBytesPerRecord(QString::fromLocal8Bit(argv[2]));
        }
        return RunAll();
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "bench: %s\n", failure.what());
        return 2;
    }
}
