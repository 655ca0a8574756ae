#include "Interactions.h"

#include "BareSubject.h"
#include "BenchFailure.h"
#include "Figures.h"
#include "Statistics.h"
#include "XInput.h"
#include "ZelmoSubject.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <chrono>
#include <exception>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

// The grade key and Remove Last over a long run, in chunks that take turns between the two
// windows, so that a busy spell of the machine falls on both alike.
constexpr int Chunks = 8;
constexpr int SamplesPerChunk = 50;
// Visits to the list: the baseline takes seconds for each Ctrl+A and Ctrl+C in a long list.
constexpr int Visits = 5;

constexpr int WheelAway = 4;
constexpr int PatienceMs = 120000;

// Runs work where the windows live and waits for it; what it throws is thrown here.
template <class Work> void OnWindowThread(Work&& work) {
    std::exception_ptr failure;
    QMetaObject::invokeMethod(
        qApp,
        [&] {
            try {
                work();
            } catch (...) {
                failure = std::current_exception();
            }
        },
        Qt::BlockingQueuedConnection);
    if (failure) {
        std::rethrow_exception(failure);
    }
}

// Where a window's controls are: on the screen to aim at, in the window to see drawn.
struct Places {
    uint32_t Window;
    QRect Whole;
    QRect List;
    QPoint ListMiddle;
    QPoint GradeField;
    QPoint RemoveButton;
    QRect SaveButton;
};

QPoint ScreenMiddle(const QWidget* Control) {
    return Control->mapToGlobal(Control->rect().center());
}

QRect InWindow(QWidget* Window, const QWidget* Control) {
    return {Control->mapTo(Window, QPoint()), Control->size()};
}

Places PlacesIn(BenchWindow& Subject) {
    QWidget* window = Subject.Window();
    QWidget* list = Subject.HistoryList();
    return {static_cast<uint32_t>(window->winId()),
            window->rect(),
            InWindow(window, list),
            ScreenMiddle(list),
            ScreenMiddle(Subject.GradeField()),
            ScreenMiddle(Subject.RemoveButton()),
            InWindow(window, Subject.SaveButton())};
}

// The window active, the grade field focused and the list showing its end, where a grade adds
// its record, as a person typing grades has it.
void StartAtTheEnd(BenchWindow& Subject) {
    auto* list = static_cast<QPlainTextEdit*>(Subject.HistoryList());
    list->moveCursor(QTextCursor::End);
    list->ensureCursorVisible();
    Subject.Activate();
}

// The pointer moved onto Point, and the window told of it before anything else comes: Qt takes
// the first wheel position after the pointer enters as where the wheel starts, not as a turn.
void Hover(XInput& Input, QPoint Point) {
    Input.MoveTo(Point);
    Input.Settle();
    OnWindowThread([] { QCoreApplication::processEvents(); });
}

// Before the clock starts, the window has handled and painted everything that came before:
// a late frame of an earlier input would stop the clock early.
double TimeToFrame(XInput& Input, BenchWindow& Window, const std::function<void()>& Send,
                   uint32_t Id, const QRect& Part) {
    OnWindowThread([&] {
        QCoreApplication::processEvents();
        Window.ShowChanges();
    });
    return Input.TimeToFrame(Send, Id, Part);
}

// The same wait, for the first frame of a dialog or question the input opens.
double TimeToDialog(XInput& Input, BenchWindow& Window, const std::function<void()>& Send,
                    uint32_t Id) {
    OnWindowThread([&] {
        QCoreApplication::processEvents();
        Window.ShowChanges();
    });
    return Input.TimeToNewWindow(Send, Id);
}

// Asked of the window thread again and again rather than waited for there: a wait inside a
// dialog's own loop would keep that loop from ending.
void AwaitOnWindowThread(const std::function<bool()>& Condition, const char* Failure) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(PatienceMs);
    bool met = false;
    while (!met) {
        if (std::chrono::steady_clock::now() > deadline) {
            throw BenchFailure(Failure);
        }
        OnWindowThread([&] { met = Condition(); });
    }
}

// Keys go to a dialog only once the window manager has given it the keyboard.
QWidget* AwaitActiveDialog() {
    QWidget* dialog = nullptr;
    AwaitOnWindowThread(
        [&] {
            dialog = QApplication::activeModalWidget();
            return dialog != nullptr && dialog->isActiveWindow();
        },
        "a dialog never took the keyboard");
    return dialog;
}

// Closed, and the keyboard back in the window: a key sent sooner is lost.
void AwaitNoDialog(BenchWindow& Window) {
    AwaitOnWindowThread(
        [&] {
            return QApplication::activeModalWidget() == nullptr &&
                   Window.Window()->isActiveWindow();
        },
        "a dialog never closed");
}

using Samples = std::map<std::string, std::vector<double>>;

struct Subject {
    BenchWindow& Window;
    Places At;
    Samples Costs;
    // Where its Save writes, and how many bytes the history makes there.
    QString SavedFile;
    qint64 SavedBytes;
};

void CheckSaved(const Subject& Measured) {
    OnWindowThread([&] {
        ThrowIfErrorBoxCameUp();
        if (Measured.Window.SaveEnabled()) {
            throw BenchFailure("Save is still enabled after saving");
        }
        const qint64 written = QFileInfo(Measured.SavedFile).size();
        if (written != Measured.SavedBytes) {
            throw BenchFailure(Measured.SavedFile.toStdString() + ": " + std::to_string(written) +
                               " bytes, not " + std::to_string(Measured.SavedBytes));
        }
    });
}

// The first save of a process shows the first file dialog, and nothing is offered yet: the
// file is chosen from here, and later saves are offered it. Alt+S to the dialog's first frame
// is timed on its own.
void FirstSave(XInput& Input, Subject& Measured) {
    OnWindowThread([&] {
        StartAtTheEnd(Measured.Window);
        Measured.Window.AfterFirstFrame();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        Measured.Window.EnableSave();
    });
    Measured.Costs["first save dialog"].push_back(
        TimeToDialog(Input, Measured.Window, [&] { Input.Tap(LetterS, Alt); }, Measured.At.Window));
    auto* dialog = qobject_cast<QFileDialog*>(AwaitActiveDialog());
    if (dialog == nullptr) {
        throw BenchFailure("Save opened no file dialog");
    }
    OnWindowThread([&] {
        // The shown dialog empties its name field when the folder it went to has been read.
        dialog->setDirectory(QFileInfo(Measured.SavedFile).path());
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (name == nullptr) {
            throw BenchFailure("the file dialog has no name field");
        }
        name->setText(QFileInfo(Measured.SavedFile).fileName());
        // accept() is a protected slot.
        QMetaObject::invokeMethod(dialog, "accept");
    });
    AwaitNoDialog(Measured.Window);
    CheckSaved(Measured);
}

// Alt+S to the dialog's first frame; then, once the dialog has the keyboard, Enter on the file
// it offers to the first frame of Save drawn disabled, the file written.
double SaveThroughTheDialog(XInput& Input, Subject& Measured) {
    const Places& at = Measured.At;
    OnWindowThread([&] { Measured.Window.EnableSave(); });
    const double toDialog =
        TimeToDialog(Input, Measured.Window, [&] { Input.Tap(LetterS, Alt); }, at.Window);
    AwaitActiveDialog();
    const double toSaved =
        TimeToFrame(Input, Measured.Window, [&] { Input.Tap(Enter); }, at.Window, at.SaveButton);
    AwaitNoDialog(Measured.Window);
    CheckSaved(Measured);
    return toDialog + toSaved;
}

// Save from the grade field, Save after a letter typed into the list and erased again, and Quit
// to the question, answered Cancel so that the window stays.
void SaveAndQuit(XInput& Input, Subject& Measured) {
    const Places& at = Measured.At;
    OnWindowThread([&] { StartAtTheEnd(Measured.Window); });
    Measured.Costs["save"].push_back(SaveThroughTheDialog(Input, Measured));
    Hover(Input, at.ListMiddle);
    TimeToFrame(Input, Measured.Window, [&] { Input.Click(); }, at.Window, at.List);
    TimeToFrame(Input, Measured.Window, [&] { Input.Tap(LetterX); }, at.Window, at.List);
    TimeToFrame(Input, Measured.Window, [&] { Input.Tap(Backspace); }, at.Window, at.List);
    Measured.Costs["save after typing"].push_back(SaveThroughTheDialog(Input, Measured));
    OnWindowThread([&] {
        StartAtTheEnd(Measured.Window);
        Measured.Window.EnableSave();
    });
    Measured.Costs["quit"].push_back(
        TimeToDialog(Input, Measured.Window, [&] { Input.Tap(LetterQ, Alt); }, at.Window));
    AwaitActiveDialog();
    Input.Tap(Escape);
    Input.Settle();
    AwaitNoDialog(Measured.Window);
    OnWindowThread([&] {
        if (!Measured.Window.Window()->isVisible()) {
            throw BenchFailure("Cancel on the question closed the window");
        }
    });
}

// Into the list and out again as a person goes: the wheel over it while typing grades, a click
// into it, a letter typed and erased, all of it selected and copied, a click back into the
// grade field and a grade. The grade is taken away again.
void Visit(XInput& Input, Subject& Measured) {
    const Places& at = Measured.At;
    Samples& costs = Measured.Costs;
    OnWindowThread([&] { StartAtTheEnd(Measured.Window); });
    Hover(Input, at.ListMiddle);
    costs["wheel"].push_back(
        TimeToFrame(Input, Measured.Window, [&] { Input.Click(WheelAway); }, at.Window, at.List));
    costs["first click"].push_back(
        TimeToFrame(Input, Measured.Window, [&] { Input.Click(); }, at.Window, at.List));
    costs["type"].push_back(
        TimeToFrame(Input, Measured.Window, [&] { Input.Tap(LetterX); }, at.Window, at.List));
    costs["backspace"].push_back(
        TimeToFrame(Input, Measured.Window, [&] { Input.Tap(Backspace); }, at.Window, at.List));
    costs["ctrl+a"].push_back(TimeToFrame(
        Input, Measured.Window, [&] { Input.Tap(LetterA, Control); }, at.Window, at.List));
    // The whole list is selected: its text, one byte for each character in ASCII.
    std::size_t selected = 0;
    OnWindowThread([&] {
        Measured.Window.ShowChanges();
        const auto* list = static_cast<QPlainTextEdit*>(Measured.Window.HistoryList());
        selected = static_cast<std::size_t>(list->document()->characterCount() - 1);
    });
    std::size_t received = 0;
    costs["ctrl+c"].push_back(
        Input.TimeToClipboardReceived([&] { Input.Tap(LetterC, Control); }, received));
    if (received != selected) {
        throw BenchFailure("the clipboard gave " + std::to_string(received) + " bytes, not " +
                           std::to_string(selected));
    }
    Hover(Input, at.GradeField);
    costs["leave"].push_back(
        TimeToFrame(Input, Measured.Window, [&] { Input.Click(); }, at.Window, at.Whole));
    costs["key after leaving"].push_back(
        TimeToFrame(Input, Measured.Window, [&] { Input.Tap(LetterA); }, at.Window, at.Whole));
    OnWindowThread([&] {
        ThrowIfErrorBoxCameUp();
        Measured.Window.DropLastRecord();
        Measured.Window.ShowChanges();
        // Both windows share this process's clipboard: the other's next copy would delete this
        // one's, which a program of its own never does. The bare window's copy holds the list
        // as a text document of its own, tens of milliseconds to delete at 1,000,000 records.
        QGuiApplication::clipboard()->clear(QClipboard::Clipboard);
        QGuiApplication::clipboard()->clear(QClipboard::Selection);
    });
}

// Grade keys, each record taken away again outside the clock, then clicks on Remove Last, each
// with a record added before it outside the clock: the history keeps its size.
void GradeAndRemove(XInput& Input, Subject& Measured) {
    const Places& at = Measured.At;
    OnWindowThread([&] {
        StartAtTheEnd(Measured.Window);
        Measured.Window.RestartSequence();
    });
    for (int sample = 0; sample < SamplesPerChunk; ++sample) {
        int before = 0;
        OnWindowThread([&] { before = Measured.Window.Records(); });
        Measured.Costs["grade key"].push_back(
            TimeToFrame(Input, Measured.Window, [&] { Input.Tap(LetterA); }, at.Window, at.Whole));
        OnWindowThread([&] {
            ThrowIfErrorBoxCameUp();
            if (Measured.Window.Records() != before + 1) {
                throw BenchFailure("a grade key committed no record");
            }
            Measured.Window.DropLastRecord();
            Measured.Window.ShowChanges();
        });
    }
    Hover(Input, at.RemoveButton);
    for (int sample = 0; sample < SamplesPerChunk; ++sample) {
        OnWindowThread([&] {
            Measured.Window.AddRecord(RecordText(Measured.Window.Records()));
            Measured.Window.ShowChanges();
        });
        Measured.Costs["Remove Last"].push_back(
            TimeToFrame(Input, Measured.Window, [&] { Input.Click(); }, at.Window, at.List));
    }
}

void Drive(const char* Display, Subject& Zelmo, Subject& Bare) {
    XInput input(Display);
    input.Watch(Zelmo.At.Window);
    input.Watch(Bare.At.Window);
    FirstSave(input, Zelmo);
    FirstSave(input, Bare);
    for (int visit = 0; visit < Visits; ++visit) {
        Visit(input, Zelmo);
        Visit(input, Bare);
        SaveAndQuit(input, Zelmo);
        SaveAndQuit(input, Bare);
    }
    for (int chunk = 0; chunk < Chunks; ++chunk) {
        GradeAndRemove(input, Zelmo);
        GradeAndRemove(input, Bare);
    }
}

void PrintFigures(int Size, const std::string& Fill, const Subject& Zelmo, const Subject& Bare) {
    for (const auto& [measured, zelmo] : Zelmo.Costs) {
        const std::vector<double>& bare = Bare.Costs.at(measured);
        const std::string name = measured + Fill;
        PrintFigure({name + " p50", Size, Percentile(zelmo, 50), Percentile(bare, 50)});
        PrintFigure({name + " p99", Size, Percentile(zelmo, 99), Percentile(bare, 99)});
        PrintFigure({name + " max", Size, Percentile(zelmo, 100), Percentile(bare, 100)});
    }
}

} // namespace

void MeasureInteractions(int Size, bool Pasted) {
    // A caret that blinks would draw frames of its own into the list.
    QApplication::setCursorFlashTime(0);
    ZelmoSubject zelmoWindow;
    BareSubject bareWindow;
    zelmoWindow.Show(0, 0);
    bareWindow.Show(1, 0);
    if (Pasted) {
        // Zelmo's records each end with a line break; the bare window's last has none.
        zelmoWindow.PasteRecords(Size, true);
        bareWindow.PasteRecords(Size, false);
    } else {
        zelmoWindow.FillTo(Size);
        bareWindow.FillTo(Size);
    }
    // Beside the build, on the disk a user's files are on, not in a memory-backed /tmp.
    QTemporaryDir folder(QDir::current().filePath(QStringLiteral("zelmo-bench-XXXXXX")));
    if (!folder.isValid()) {
        throw BenchFailure("cannot make a folder to save in");
    }
    const auto historyBytes = static_cast<qint64>(zelmoWindow.Text().size());
    Subject zelmo{zelmoWindow,
                  PlacesIn(zelmoWindow),
                  {},
                  folder.filePath(QStringLiteral("zelmo.txt")),
                  historyBytes};
    Subject bare{bareWindow,
                 PlacesIn(bareWindow),
                 {},
                 folder.filePath(QStringLiteral("bare.txt")),
                 historyBytes};

    const QByteArray display = qgetenv("DISPLAY");
    std::exception_ptr failure;
    // A loop of its own: quitting the application would close the windows, and Zelmo's would
    // ask whether to save.
    QEventLoop running;
    std::thread driver([&] {
        try {
            Drive(display.constData(), zelmo, bare);
        } catch (...) {
            failure = std::current_exception();
        }
        QMetaObject::invokeMethod(&running, &QEventLoop::quit, Qt::QueuedConnection);
    });
    running.exec();
    driver.join();
    if (failure) {
        std::rethrow_exception(failure);
    }
    PrintFigures(Size, Pasted ? " pasted" : "", zelmo, bare);
}
