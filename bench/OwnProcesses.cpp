#include "OwnProcesses.h"

#include "BenchFailure.h"
#include "BenchWindow.h"
#include "Statistics.h"
#include "XInput.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <cstdio>
#include <map>
#include <string>

namespace {

constexpr int Samples = 20;
constexpr int PatienceMs = 120000;
constexpr int RecordBytes = 12;

// Where both windows have their controls, in the window's own pixels.
const QRect Whole(0, 0, 575, 440);
const QRect List(224, 56, 289, 313);
const QRect SaveButton(368, 16, 75, 25);
const QPoint GradeField(140, 314);
const QPoint RemoveButton(141, 364);

QProcessEnvironment OnDisplay(const QString& Display) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), Display);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.remove(QStringLiteral("XAUTHORITY"));
    return environment;
}

// A process of its own, ended with the object.
class Started {
public:
    Started(const QString& Program, const QStringList& Arguments, const QString& Display,
            const QString& Folder = {}) {
        // A state folder of its own: a program ended here leaves its recovery journal, which
        // would be offered to the next one.
        QProcessEnvironment environment = OnDisplay(Display);
        environment.insert(QStringLiteral("XDG_STATE_HOME"), state.path());
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        if (!Folder.isEmpty()) {
            process.setWorkingDirectory(Folder);
        }
        process.start(Program, Arguments);
        if (!process.waitForStarted()) {
            throw BenchFailure("cannot start " + Program.toStdString());
        }
    }
    Started(const Started&) = delete;
    Started& operator=(const Started&) = delete;
    ~Started() { End(); }

    long long Pid() const { return process.processId(); }
    bool Running() const { return process.state() == QProcess::Running; }
    void AwaitLine() {
        while (!process.canReadLine()) {
            if (!process.waitForReadyRead(PatienceMs)) {
                throw BenchFailure("a helper process never got ready");
            }
        }
    }
    void End() {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }

private:
    QTemporaryDir state;
    QProcess process;
};

struct Program {
    QString Path;
    QByteArray Title;
    // Zelmo's list ends each record with a line break; the bare window's last has none.
    bool EndsWithLineBreak;
};

using Costs = std::map<std::string, std::vector<double>>;

// One program through one session: the history pasted, a visit to the list, the first Save,
// grade keys and Remove Last, and the first Quit question.
Costs Session(const QString& Display, const Program& Measured, int Size, const QString& Folder,
              const QString& Holder) {
    XInput input(Display.toLatin1().constData());
    Started clipboard(
        QCoreApplication::applicationFilePath(),
        {Holder, QString::number(Size), QString::number(Measured.EndsWithLineBreak ? 1 : 0)},
        Display);
    clipboard.AwaitLine();
    input.Settle();
    Started program(Measured.Path, {}, Display, Folder);
    const uint32_t window = input.AwaitWindow(Measured.Title);
    const long long pid = program.Pid();
    input.AwaitIdle(pid);
    const auto at = [&](QPoint Place) { return input.OnScreen(window, Place); };
    const auto toFrame = [&](const std::function<void()>& Send, const QRect& Part) {
        input.AwaitIdle(pid);
        return input.TimeToFrame(Send, window, Part);
    };
    const auto toDialog = [&](const std::function<void()>& Send) {
        input.AwaitIdle(pid);
        return input.TimeToNewWindow(Send, window);
    };
    const auto click = [&](QPoint Place) {
        input.MoveTo(at(Place));
        input.Click();
        input.AwaitIdle(pid);
    };
    const QPoint listMiddle = List.center();
    Costs costs;

    click(GradeField);
    click(listMiddle);
    costs["paste"].push_back(toFrame([&] { input.Tap(LetterV, Control); }, List));
    input.AwaitIdle(pid);
    clipboard.End();

    click(GradeField);
    input.MoveTo(at(listMiddle));
    costs["first click"].push_back(toFrame([&] { input.Click(); }, List));
    costs["type"].push_back(toFrame([&] { input.Tap(LetterX); }, List));
    costs["backspace"].push_back(toFrame([&] { input.Tap(Backspace); }, List));
    costs["ctrl+a"].push_back(toFrame([&] { input.Tap(LetterA, Control); }, List));
    input.AwaitIdle(pid);
    std::size_t received = 0;
    costs["ctrl+c"].push_back(
        input.TimeToClipboardReceived([&] { input.Tap(LetterC, Control); }, received));
    const std::size_t listed =
        static_cast<std::size_t>(Size) * (RecordBytes + 1) - (Measured.EndsWithLineBreak ? 0 : 1);
    if (received != listed) {
        throw BenchFailure("the clipboard gave " + std::to_string(received) + " bytes, not " +
                           std::to_string(listed));
    }
    input.MoveTo(at(GradeField));
    costs["leave"].push_back(toFrame([&] { input.Click(); }, Whole));
    costs["key after leaving"].push_back(toFrame([&] { input.Tap(LetterA); }, Whole));

    const QString saved = QDir(Folder).filePath(QString::fromLatin1(Measured.Title) + ".txt");
    costs["first save dialog"].push_back(toDialog([&] { input.Tap(LetterS, Alt); }));
    input.AwaitIdle(pid);
    input.Type(saved.toStdString());
    costs["first save written"].push_back(toFrame([&] { input.Tap(Enter); }, SaveButton));
    input.AwaitIdle(pid);
    const qint64 written = QFileInfo(saved).size();
    const qint64 history = static_cast<qint64>(Size + 1) * (RecordBytes + 2);
    if (written != history) {
        throw BenchFailure(saved.toStdString() + ": " + std::to_string(written) + " bytes, not " +
                           std::to_string(history));
    }

    for (int sample = 0; sample < Samples; ++sample) {
        costs["grade key"].push_back(toFrame([&] { input.Tap(LetterA); }, Whole));
    }
    input.MoveTo(at(RemoveButton));
    for (int sample = 0; sample < Samples; ++sample) {
        costs["Remove Last"].push_back(toFrame([&] { input.Click(); }, List));
    }

    costs["first quit question"].push_back(toDialog([&] { input.Tap(LetterQ, Alt); }));
    input.AwaitIdle(pid);
    input.Tap(Escape);
    input.AwaitIdle(pid);
    if (!program.Running()) {
        throw BenchFailure("Cancel on the question ended the program");
    }

    return costs;
}

QString FolderBesideTheBuild() {
    // On the disk a user's files are on; its name is typed into the dialog.
    const QString folder = QDir::current().filePath(
        QStringLiteral("zelmo-bench-own-%1").arg(QCoreApplication::applicationPid()));
    if (!QDir().mkpath(folder)) {
        throw BenchFailure("cannot make a folder to save in");
    }
    return folder;
}

} // namespace

std::vector<Figure> MeasureOwnProcesses(const QString& Display, const QString& ZelmoProgram,
                                        const QString& BareProgram, int Size) {
    const QString folder = FolderBesideTheBuild();
    const QString holder = QStringLiteral("--clipboard");
    const Costs zelmo = Session(Display, {ZelmoProgram, "Zelmof1", true}, Size, folder, holder);
    const Costs bare = Session(Display, {BareProgram, "BareWindow", false}, Size, folder, holder);
    QDir(folder).removeRecursively();
    std::vector<Figure> figures;
    for (const auto& [name, measured] : zelmo) {
        const std::vector<double>& baseline = bare.at(name);
        figures.push_back(
            {"own " + name + " p50", Size, Percentile(measured, 50), Percentile(baseline, 50)});
        figures.push_back(
            {"own " + name + " max", Size, Percentile(measured, 100), Percentile(baseline, 100)});
    }
    return figures;
}

int HoldRecordsOnClipboard(int Size, bool EndsWithLineBreak) {
    QString text;
    for (int index = 0; index < Size; ++index) {
        text += RecordText(index);
        if (index + 1 < Size || EndsWithLineBreak) {
            text += u'\n';
        }
    }
    QGuiApplication::clipboard()->setText(text);
    std::puts("ready");
    std::fflush(stdout);
    return QGuiApplication::exec();
}
