#include "OwnProcesses.h"

#include "BenchFailure.h"
#include "BenchWindow.h"
#include "XInput.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

constexpr int KeySamples = 100;
constexpr int WheelSamples = 5;
constexpr int ClickSamples = 5;
constexpr int SaveSamples = 3;
constexpr int PatienceMs = 120000;
constexpr int RecordBytes = 12;
// The sequence number runs from 001 to 999, and is typed again after that.
constexpr int SequenceLength = 999;
constexpr uint32_t WheelUp = 4;

// Where both windows have their controls, in the window's own pixels.
const QRect Whole(0, 0, 575, 440);
const QRect List(224, 56, 289, 313);
const QRect SaveButton(368, 16, 75, 25);
const QPoint GradeField(140, 314);
const QPoint RemoveButton(141, 364);

// A process of its own, ended with the object.
class Started {
public:
    // StateFolder, where given, is the program's own: a program ended there leaves its
    // recovery journal, which would be offered to the next one started there.
    Started(const QString& Program, const QStringList& Arguments, const QString& Display,
            const QStringList& Environment = {}, const QString& StateFolder = {})
        : state(StateFolder) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), Display);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        environment.remove(QStringLiteral("XAUTHORITY"));
        if (!state.isEmpty()) {
            environment.insert(QStringLiteral("XDG_STATE_HOME"), state);
        }
        for (const QString& setting : Environment) {
            environment.insert(setting.section(u'=', 0, 0), setting.section(u'=', 1));
        }
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(Program, Arguments);
        if (!process.waitForStarted()) {
            throw BenchFailure("cannot start " + Program.toStdString());
        }
    }
    Started(const Started&) = delete;
    Started& operator=(const Started&) = delete;
    ~Started() { End(); }

    long long Pid() const { return process.processId(); }
    const QString& StateFolder() const { return state; }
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
    const QString state;
    QProcess process;
};

// A folder on the disk a user's files are on, beside the build; its paths are typed into the
// dialogs. It holds a file nobody may write to, for the save that fails.
class SaveFolder {
public:
    SaveFolder()
        : path(QDir::current().filePath(
              QStringLiteral("zelmo-bench-own-%1").arg(QCoreApplication::applicationPid()))) {
        QFile readOnly(ReadOnlyFile());
        if (!QDir().mkpath(path) || !readOnly.open(QIODevice::WriteOnly) ||
            !readOnly.setPermissions(QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther)) {
            throw BenchFailure("cannot make a folder to save in");
        }
    }
    SaveFolder(const SaveFolder&) = delete;
    SaveFolder& operator=(const SaveFolder&) = delete;
    ~SaveFolder() { QDir(path).removeRecursively(); }

    QString File(const QByteArray& Name) const {
        return QDir(path).filePath(QString::fromLatin1(Name) + ".txt");
    }
    QString ReadOnlyFile() const { return QDir(path).filePath(QStringLiteral("read-only.txt")); }

private:
    QString path;
};

// The program's window, driven as a person drives it: before every input, timed or not, the
// program has done all it was given.
class Driven {
public:
    Driven(XInput& Input, const Started& Program, uint32_t Window, long long WindowManager)
        : input(Input)
        , program(Program)
        , window(Window)
        , windowManager(WindowManager) {
        AwaitIdle();
    }

    XInput& Input() { return input; }
    // Both the program and the window manager: the program tells the window manager the time
    // of every key (_NET_WM_USER_TIME), and a window manager behind holds back every click.
    void AwaitIdle() { input.AwaitIdle({program.Pid(), windowManager}); }
    void AwaitTakenIn() { input.AwaitTakenIn({program.Pid(), windowManager}); }
    void MoveTo(QPoint Place) { input.MoveTo(input.OnScreen(window, Place)); }
    void Click(QPoint Place) {
        MoveTo(Place);
        input.Click();
        AwaitIdle();
    }
    double ToFrame(const std::function<void()>& Send, const QRect& Part) {
        AwaitIdle();
        return input.TimeToFrame(Send, window, Part);
    }
    double ToDialog(const std::function<void()>& Send) {
        AwaitIdle();
        return input.TimeToNewWindow(Send, window);
    }
    // From the grade field, a new number typed over the sequence field's and back, all by the
    // keyboard: a click would reach the program only after the window manager has let it go,
    // behind the keys typed after it. Entered by the keyboard, the field has its text selected.
    void TypeSequence() {
        input.Tap(Tab, Shift);
        input.Type("001");
        input.Tap(Tab);
    }

private:
    XInput& input;
    const Started& program;
    const uint32_t window;
    const long long windowManager;
};

uint32_t GradeKey(int Index) {
    return LetterA + static_cast<uint32_t>(Index % 5);
}

// The records RecordText names, each typed as a user adds it: its grade key, and after each
// 999 the sequence number typed again. Each 999 are taken in before the next are typed.
void TypeRecords(Driven& Window, int Size) {
    Window.Click(GradeField);
    for (int index = 0; index < Size; ++index) {
        if (index > 0 && index % SequenceLength == 0) {
            Window.AwaitTakenIn();
            Window.TypeSequence();
        }
        Window.Input().Tap(GradeKey(index));
    }
    Window.AwaitTakenIn();
    Window.AwaitIdle();
}

// The same records pasted into the list from another X client; the paste is timed.
void PasteRecords(Driven& Window, const QString& Display, const OwnProgram& Measured, int Size,
                  Costs& Measuring) {
    Started clipboard(QCoreApplication::applicationFilePath(),
                      {QString::fromLatin1(HoldClipboardOption), QString::number(Size),
                       QString::number(Measured.EndsWithLineBreak ? 1 : 0)},
                      Display);
    clipboard.AwaitLine();
    Window.Click(GradeField);
    Window.Click(List.center());
    Measuring["paste"].push_back(
        Window.ToFrame([&] { Window.Input().Tap(LetterV, Control); }, List));
    Window.AwaitIdle();
}

void Visit(Driven& Window, int Size, bool EndsWithLineBreak, Costs& Measuring) {
    XInput& input = Window.Input();
    Window.Click(GradeField);
    Window.MoveTo(List.center());
    for (int sample = 0; sample < WheelSamples; ++sample) {
        Measuring["wheel"].push_back(Window.ToFrame([&] { input.Click(WheelUp); }, List));
    }
    Measuring["first click"].push_back(Window.ToFrame([&] { input.Click(); }, List));
    Measuring["type"].push_back(Window.ToFrame([&] { input.Tap(LetterX); }, List));
    Measuring["backspace"].push_back(Window.ToFrame([&] { input.Tap(Backspace); }, List));
    Measuring["ctrl+a"].push_back(Window.ToFrame([&] { input.Tap(LetterA, Control); }, List));
    Window.AwaitIdle();
    std::size_t received = 0;
    Measuring["ctrl+c"].push_back(
        input.TimeToClipboardReceived([&] { input.Tap(LetterC, Control); }, received));
    const std::size_t listed =
        static_cast<std::size_t>(Size) * (RecordBytes + 1) - (EndsWithLineBreak ? 0 : 1);
    if (received != listed) {
        throw BenchFailure("the clipboard gave " + std::to_string(received) + " bytes, not " +
                           std::to_string(listed));
    }
    Window.MoveTo(GradeField);
    Measuring["leave"].push_back(Window.ToFrame([&] { input.Click(); }, Whole));
    Measuring["key after leaving"].push_back(Window.ToFrame([&] { input.Tap(LetterA); }, Whole));
    // Each press into the list costs as much as the first: Qt looks through every line for a
    // marker under the pointer.
    for (int sample = 0; sample < ClickSamples; ++sample) {
        Window.MoveTo(List.center());
        Measuring["click"].push_back(Window.ToFrame([&] { input.Click(); }, List));
        Window.Click(GradeField);
    }
}

void CheckSaved(const QString& Path, int Records) {
    const qint64 written = QFileInfo(Path).size();
    const qint64 history = static_cast<qint64>(Records) * (RecordBytes + 2);
    if (written != history) {
        throw BenchFailure(Path.toStdString() + ": " + std::to_string(written) + " bytes, not " +
                           std::to_string(history));
    }
}

// The first save chooses the file; each later one takes the file its dialog offers, the one
// saved last. A grade key before each gives it something to save.
void Saves(Driven& Window, const QString& Path, int& Records, Costs& Measuring) {
    XInput& input = Window.Input();
    Measuring["first save dialog"].push_back(Window.ToDialog([&] { input.Tap(LetterS, Alt); }));
    Window.AwaitIdle();
    input.Type(Path.toStdString());
    Measuring["first save written"].push_back(
        Window.ToFrame([&] { input.Tap(Enter); }, SaveButton));
    Window.AwaitIdle();
    CheckSaved(Path, Records);
    for (int sample = 0; sample < SaveSamples; ++sample) {
        input.Tap(LetterA);
        ++Records;
        Measuring["save dialog"].push_back(Window.ToDialog([&] { input.Tap(LetterS, Alt); }));
        Measuring["save written"].push_back(Window.ToFrame([&] { input.Tap(Enter); }, SaveButton));
        Window.AwaitIdle();
        CheckSaved(Path, Records);
    }
}

// A save over a file nobody may write to, to the first frame of the box that says so.
void FailingSave(Driven& Window, const QString& ReadOnlyFile, int& Records, Costs& Measuring) {
    XInput& input = Window.Input();
    input.Tap(LetterA);
    ++Records;
    Window.AwaitIdle();
    input.Tap(LetterS, Alt);
    Window.AwaitIdle();
    input.Tap(LetterA, Control);
    input.Type(ReadOnlyFile.toStdString());
    Measuring["first error box"].push_back(Window.ToDialog([&] { input.Tap(Enter); }));
    Window.AwaitIdle();
    input.Tap(Enter);
    Window.AwaitIdle();
}

// Each grade key adds a record and each Remove Last takes one away, so the history keeps its
// size.
void Keys(Driven& Window, Costs& Measuring) {
    XInput& input = Window.Input();
    for (int sample = 0; sample < KeySamples; ++sample) {
        Measuring["grade key"].push_back(Window.ToFrame([&] { input.Tap(LetterA); }, Whole));
    }
    Window.MoveTo(RemoveButton);
    for (int sample = 0; sample < KeySamples; ++sample) {
        Measuring["Remove Last"].push_back(Window.ToFrame([&] { input.Click(); }, List));
    }
}

// The program ended as by a crash, its records unsaved, and started again: from its window's
// first frame to the first frame of its recovery offer, and Yes on it to the list drawn again,
// every record back.
void Recovery(XInput& Input, Started& Program, long long WindowManager, const OwnProgram& Measured,
              const QString& Display, int Records, Costs& Measuring) {
    Program.End();
    std::unique_ptr<Started> again;
    uint32_t window = 0;
    double drawn = 0;
    const double offered = Input.TimeToStartUpBox(
        [&] {
            again = std::make_unique<Started>(Measured.Path, QStringList{}, Display,
                                              Measured.Environment, Program.StateFolder());
        },
        Measured.Title, window, drawn);
    Measuring["recovery offer"].push_back(offered - drawn);
    Driven restarted(Input, *again, window, WindowManager);
    Measuring["restore"].push_back(restarted.ToFrame([&] { Input.Tap(LetterY, Alt); }, List));
    restarted.Click(List.center());
    Input.Tap(LetterA, Control);
    restarted.AwaitIdle();
    std::size_t received = 0;
    Input.TimeToClipboardReceived([&] { Input.Tap(LetterC, Control); }, received);
    if (received != static_cast<std::size_t>(Records) * (RecordBytes + 1)) {
        throw BenchFailure("the restored list holds " + std::to_string(received) +
                           " bytes, not those of " + std::to_string(Records) + " records");
    }
}

void Session(const QString& Display, long long WindowManager, const OwnProgram& Measured, int Size,
             Filling Filled, Costs& Measuring) {
    const SaveFolder folder;
    const QTemporaryDir state;
    XInput input(Display.toLatin1().constData());
    input.Settle();
    Started program(Measured.Path, {}, Display, Measured.Environment, state.path());
    Driven window(input, program, input.AwaitWindow(Measured.Title), WindowManager);

    if (Filled == Filling::ByAdds) {
        TypeRecords(window, Size);
    } else {
        PasteRecords(window, Display, Measured, Size, Measuring);
    }
    // As after a restart of the sequence, whatever filled the list.
    window.Click(GradeField);
    window.TypeSequence();
    window.AwaitIdle();

    Visit(window, Size, Measured.EndsWithLineBreak, Measuring);
    int records = Size + 1;
    Saves(window, folder.File(Measured.Title), records, Measuring);
    FailingSave(window, folder.ReadOnlyFile(), records, Measuring);
    Keys(window, Measuring);

    Measuring["first quit question"].push_back(window.ToDialog([&] { input.Tap(LetterQ, Alt); }));
    window.AwaitIdle();
    input.Tap(Escape);
    window.AwaitIdle();
    if (!program.Running()) {
        throw BenchFailure("Cancel on the question ended the program");
    }
    if (Measured.OffersRecovery) {
        Recovery(input, program, WindowManager, Measured, Display, records, Measuring);
    }
}

} // namespace

Costs MeasureSession(const QString& Display, long long WindowManagerPid, const OwnProgram& Measured,
                     int Size, Filling Filled) {
    Costs costs;
    try {
        Session(Display, WindowManagerPid, Measured, Size, Filled, costs);
    } catch (const BenchFailure& failure) {
        std::string measured;
        for (const auto& [name, samples] : costs) {
            measured += (measured.empty() ? "" : ", ") + name;
        }
        throw BenchFailure(Measured.Title.toStdString() + " with " + std::to_string(Size) +
                           (Filled == Filling::ByAdds ? " records added" : " records pasted") +
                           ": " + failure.what() + " (measured before it: " + measured + ")");
    }
    return costs;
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
