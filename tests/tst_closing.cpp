/*
 * Asks the main window to close in several ways (Close, the close box, Quit, Alt+Q, Unix signals,
 * a session end) and checks when the user is asked about unsaved records and what the answer leads
 * to. init puts lambdas into the shared ModalAnswers hooks; they answer from confirmAnswer and
 * saveChoice and log each question and error. A test therefore sets those two fields before the
 * close, then looks at the logs, the window and the folder. The real confirmation box is tested
 * apart, mostly through ShownConfirmBox, and the placement of both dialogs as plain functions of
 * rectangles and sizes.
 */
#include "support/Files.h"
#include "support/MainWindow.h"
#include "support/Patience.h"
#include "toolkit/Application.h"
#include "toolkit/ModalSeam.h"
#include "toolkit/Widgets.h"
#include "toolkit/desktop/ShutdownSignals.h"
#include "toolkit/widgets/DialogBoxes.h"
#include "ui/Zelmou1.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#ifdef Q_OS_WIN
// Windows has no hang-up signal; its row is skipped there with the other signals.
constexpr int SIGHUP = 1;
#endif

namespace {

// Compared in full with what a close asks and with the text of the real box, so the line break
// counts too.
const std::string Question =
    "Performance history has changed.\nDo you want to save the newer data?";
// What the typed grades "ab" save from a fresh form: the codes tk, f01, 01, a and 001 joined with
// the grade a, then the same codes with 002 and the grade b. Each record ends in CR LF.
const QByteArray TwoRecords = "tkf0101a001a\r\ntkf0101a002b\r\n";

// How the user asks the window to close.
enum class CloseWay { FormClose, WindowClose, QuitClick, AltQ };

// What the user does in the save dialog that the answer Yes opens.
enum class SaveChoice { Confirm, Cancel, Fail };

// Whether records are typed and not saved when the window is asked to close.
enum class Records { AllSaved, Unsaved };
// Whether the window is still there after the request.
enum class WindowAfter { StaysOpen, Closes };
// Whether the window lets the desktop session end.
enum class SessionEnd { Refused, Agreed };

// A close of the window: what the user does before it and answers to it, then what comes of
// it. A field left out is false, Cancel or nothing.
struct ClosingCase {
    // Typed before the close.
    QString grades = {};
    // Saved once, before the close.
    bool saveFirst = false;
    // Remove Last pressed, before the close.
    bool removeLast = false;
    // The answer to the closing question, and the choice in the save dialog that Yes opens.
    TModalResult answer = mrCancel;
    // Matters only with the answer Yes; the rows for No and Cancel leave it alone because no save
    // dialog opens for them.
    SaveChoice choice = SaveChoice::Cancel;

    // Each row sets asked, closed or both. A row with neither would mean a close refused without a
    // question.
    bool asked = false;
    bool closed = false;
    // What the close saves; null for nothing.
    QByteArray saved = {};
    int errorBoxes = 0;
};

// A confirmation box shown without a modal loop of its own, so that the test can press its keys.
class ShownConfirmBox {
public:
    ShownConfirmBox()
        : Box(CreateConfirmBox(Question)) {
        Box->show();
        Ready = QTest::qWaitForWindowActive(Box.get(), PatienceMs);
    }

    // Looks a button up by its object name, such as "yes", not by its caption "&Yes"; the result
    // is null when no button has that name.
    QPushButton* Button(const char* Name) const {
        return Box->findChild<QPushButton*>(QLatin1String(Name));
    }

    // Owns the box although the main window is its Qt parent. Deleting a child takes it off its
    // parent's list, so it is not deleted a second time with the window.
    std::unique_ptr<QMessageBox> Box;
    // A constructor cannot end a test through QVERIFY, so the outcome of the wait is kept here and
    // the tests check it before they go on. In a box that is not active,
    // QApplication::focusWidget() would not be one of its buttons and a key would go astray.
    bool Ready = false;
};

} // namespace

// Qt Test keeps table columns by metatype, so each type used with addColumn and QFETCH is declared
// here. The macro has to stand outside any namespace, hence its place after the closing brace.
Q_DECLARE_METATYPE(CloseWay)
Q_DECLARE_METATYPE(SaveChoice)
Q_DECLARE_METATYPE(Records)
Q_DECLARE_METATYPE(WindowAfter)
Q_DECLARE_METATYPE(SessionEnd)
Q_DECLARE_METATYPE(ClosingCase)
Q_DECLARE_METATYPE(TModalResult)

class TstClosing : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls init and cleanup around every run, each row of a table included. It takes a
    // slot ending in _data as the table of its namesake and any other slot as a test, so helpers
    // must stay out of this section.
    void init();
    void cleanup();

    void closing_data();
    void closing();
    void realQuestionRestoresTheFocus();
    void confirmBoxLooks();
    void boxesBelongToTheMainWindow();
    void saveDialogIsMadeOnceTheBoxHasGone();
    void confirmBoxKeys_data();
    void confirmBoxKeys();
    void confirmBoxCloseBoxIsCancel();
    void confirmBoxPosition_data();
    void confirmBoxPosition();
    void saveDialogPosition_data();
    void saveDialogPosition();
    void shutdownSignal_data();
    void shutdownSignal();
    void burstOfSignalsAsksOnce();
    void closeWhileAskingIsNotAskedAgain_data();
    void closeWhileAskingIsNotAskedAgain();
    void sessionEnd_data();
    void sessionEnd();

private:
    void SaveNow();
    void RemoveLast();
    void Close(CloseWay Way);

    // The window is shown by the tests that need it; its boxes answer as confirmAnswer and
    // saveChoice say.
    MainWindowFixture form;
    // A folder of each test function's own, so that no saved file carries over.
    std::optional<QTemporaryDir> files;
    QString savePath;
    QString failingPath;
    TModalResult confirmAnswer = mrCancel;
    SaveChoice saveChoice = SaveChoice::Cancel;
    // Grows by one with each question, so its size tells how often the user was asked.
    std::vector<std::string> questions;
    QStringList shownErrorBoxes;
};

void TstClosing::init() {
    // Deletes the folder of an earlier run, if one is left, and makes a new one. The two paths are
    // taken from it and so have to be set afterwards.
    files.emplace();
    savePath = files->filePath("history.txt");
    // The folder itself serves as the file name: no file can be created where a directory already
    // stands, so a save to this path fails.
    failingPath = files->path();
    confirmAnswer = mrCancel;
    saveChoice = SaveChoice::Cancel;
    questions.clear();
    shownErrorBoxes.clear();
    form.Start();
    // confirmAnswer is read when the question comes, not when the lambda is made, so a test can
    // refuse a first close and agree to a second without installing a new hook.
    ModalAnswers().Confirm = [this](const std::string& Message) {
        questions.push_back(Message);
        return confirmAnswer;
    };
    // An empty optional stands for a cancelled dialog. Both other choices return a path, so a
    // failing save looks like a confirmed one until the file is to be created.
    ModalAnswers().SaveDialog = [this](const std::string&) -> std::optional<std::string> {
        switch (saveChoice) {
        case SaveChoice::Confirm:
            return savePath.toStdString();
        case SaveChoice::Fail:
            return failingPath.toStdString();
        case SaveChoice::Cancel:
            break;
        }
        return std::nullopt;
    };
    // Title and text are joined so that one comparison covers both, as in "tst_closing: Cannot
    // create file ...".
    ModalAnswers().ErrorBox = [this](const std::string& Title, const std::string& Text) {
        shownErrorBoxes.push_back(QString::fromStdString(Title + ": " + Text));
    };
}

void TstClosing::cleanup() {
    form.Finish();
    files.reset();
}

// The click on the grade field afterwards takes the focus off the button, so that a later Alt+Q
// starts from where the user types.
void TstClosing::SaveNow() {
    QTest::mouseClick(WidgetOf(*form->buSave), Qt::LeftButton);
    QTest::mouseClick(WidgetOf(*form->Edit6), Qt::LeftButton);
}

void TstClosing::RemoveLast() {
    QTest::mouseClick(WidgetOf(*form->buRemove), Qt::LeftButton);
    QTest::mouseClick(WidgetOf(*form->Edit6), Qt::LeftButton);
}

void TstClosing::Close(CloseWay Way) {
    switch (Way) {
    case CloseWay::FormClose:
        form->Close();
        break;
    case CloseWay::WindowClose:
        form.Window()->close();
        break;
    case CloseWay::QuitClick:
        QTest::mouseClick(WidgetOf(*form->buQuit), Qt::LeftButton);
        break;
    // The key goes to whatever has the focus, as from a real keyboard, and not to the Quit button.
    // The window has to be shown and active before this way is used.
    case CloseWay::AltQ:
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Q, Qt::AltModifier);
        break;
    }
}

// Four ways times nine situations gives 36 rows. The expectations do not depend on the way, so a
// difference between the ways shows up as a failing row.
void TstClosing::closing_data() {
    QTest::addColumn<CloseWay>("way");
    QTest::addColumn<ClosingCase>("closing");

    const std::vector<std::pair<const char*, CloseWay>> ways = {
        {"Close", CloseWay::FormClose},
        {"close box", CloseWay::WindowClose},
        {"Quit", CloseWay::QuitClick},
        {"Alt+Q", CloseWay::AltQ}};
    for (const auto& [wayName, way] : ways) {
        // Starts a row with its way filled in and leaves the case to be streamed by the caller. It
        // returns a pointer because a lambda's deduced return type drops the reference, and a row
        // must not be copied; Qt Test owns the row.
        const auto row = [&](const char* name) {
            return &(QTest::newRow(qPrintable(QString("%1, %2").arg(wayName, name))) << way);
        };
        *row("nothing unsaved") << ClosingCase{.closed = true};
        *row("commit then save") << ClosingCase{.grades = "ab", .saveFirst = true, .closed = true};
        *row("save then Remove Last")
            << ClosingCase{.grades = "ab", .saveFirst = true, .removeLast = true, .closed = true};
        *row("commit then Remove Last, Cancel")
            << ClosingCase{.grades = "ab", .removeLast = true, .asked = true};
        *row("Cancel") << ClosingCase{.grades = "ab", .asked = true};
        *row("No") << ClosingCase{.grades = "ab", .answer = mrNo, .asked = true, .closed = true};
        *row("Yes, saved") << ClosingCase{.grades = "ab",
                                          .answer = mrYes,
                                          .choice = SaveChoice::Confirm,
                                          .asked = true,
                                          .closed = true,
                                          .saved = TwoRecords};
        *row("Yes, dialog cancelled")
            << ClosingCase{.grades = "ab", .answer = mrYes, .asked = true};
        *row("Yes, save fails") << ClosingCase{.grades = "ab",
                                               .answer = mrYes,
                                               .choice = SaveChoice::Fail,
                                               .asked = true,
                                               .errorBoxes = 1};
    }
}

// Runs in three stages: bring the form into the state of the row, close it and compare, then close
// once more if the first close was refused. The names bound below follow the order of the fields
// in ClosingCase, so a field moved there has to be moved here too.
void TstClosing::closing() {
    QFETCH(CloseWay, way);
    QFETCH(ClosingCase, closing);
    const auto& [grades, saveFirst, removeLast, answer, choice, asked, closed, saved, errorBoxes] =
        closing;

    QVERIFY(form.Show());
    form.TypeGrades(grades);
    if (saveFirst) {
        saveChoice = SaveChoice::Confirm;
        SaveNow();
        // The early save must leave no file behind: the check after the close takes any file at
        // savePath as written by the close itself.
        QVERIFY(QFile::remove(savePath));
    }
    if (removeLast)
        RemoveLast();
    // Taken after the preparation and just before the close, so that the comparisons show what the
    // close alone changed.
    const bool unsaved = form->buSave->Enabled();
    const QByteArray history = form.History();

    confirmAnswer = answer;
    saveChoice = choice;
    Close(way);

    QCOMPARE(questions, asked ? std::vector<std::string>{Question} : std::vector<std::string>{});
    QCOMPARE(form.Window()->isVisible(), !closed);
    QCOMPARE(form.History(), history);
    // Only a successful save turns the button off. After No the window is hidden, but the records
    // still count as unsaved and the history is as it was.
    QCOMPARE(form->buSave->Enabled(), unsaved && saved.isNull());
    if (saved.isNull())
        QVERIFY(!QFile::exists(savePath));
    else
        QCOMPARE(ReadFile(savePath), saved);
    QCOMPARE(shownErrorBoxes.size(), errorBoxes);
    if (errorBoxes > 0)
        QCOMPARE(shownErrorBoxes.front(), "tst_closing: Cannot create file " + failingPath + ".");
    if (closed)
        return;

    // A refused close leaves the window able to close later.
    confirmAnswer = mrNo;
    // In each row that gets here the first close has asked once, so the second question brings the
    // count to two. With the answer No the window must now go.
    Close(way);
    QCOMPARE(questions.size(), size_t(2));
    QVERIFY(!form.Window()->isVisible());
}

// Takes the hook away so that the real modal box opens, answers it from a timer and checks where
// it stood and where the focus went afterwards.
void TstClosing::realQuestionRestoresTheFocus() {
    QVERIFY(form.Show());
    ModalAnswers().Confirm = nullptr;
    form.TypeGrades("a");
    QWidget* edit6 = WidgetOf(*form->Edit6);
    QCOMPARE(QApplication::focusWidget(), edit6);

    // Declared before the timer, whose lambda writes to it by reference: locals are destroyed in
    // reverse order, so the timer is gone first.
    QPoint shownAt;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        // With an interval of 0 the timer fires on each pass of the event loop, the box's own loop
        // included. It tries again until the box is both up and active, since a key sent earlier
        // could miss it.
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isActiveWindow())
            return;
        // Stopped before the key is sent, so that no further tick answers a second time.
        answer.stop();
        shownAt = box->frameGeometry().topLeft();
        QTest::keyClick(box->focusWidget(), Qt::Key_Escape);
    });
    answer.start(0);
    // Returns only after the box has been answered, so the timer has to be running by now. If no
    // box came up, shownAt would still be (0, 0) and the next comparison would fail.
    Close(CloseWay::AltQ);

    QCOMPARE(shownAt, QPoint(200, 200));
    QVERIFY(form.Window()->isVisible());
    QVERIFY(form->buSave->Enabled());
    // The desktop gives the window back its activation; the grade field has the focus again.
    QCOMPARE(form.Window()->focusWidget(), edit6);
    form.Window()->activateWindow();
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), edit6, PatienceMs);
}

void TstClosing::confirmBoxLooks() {
    const ShownConfirmBox shown;
    QVERIFY(shown.Ready);
    QMessageBox& box = *shown.Box;

    QCOMPARE(box.windowTitle(), "Confirm");
    QCOMPARE(box.text(), QString::fromStdString(Question));
    QCOMPARE(box.icon(), QMessageBox::Question);
    QVERIFY(box.windowFlags() & Qt::WindowCloseButtonHint);
    QVERIFY(!(box.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    // Equal minimum and maximum sizes mean that the user cannot resize the box.
    QCOMPARE(box.minimumSize(), box.maximumSize());

    // The list need not come in the order seen on screen, so the buttons are sorted by their
    // global x before the captions are read from left to right.
    QList<QAbstractButton*> buttons = box.buttons();
    std::sort(buttons.begin(), buttons.end(),
              [](const QAbstractButton* Left, const QAbstractButton* Right) {
                  return Left->mapToGlobal(QPoint()).x() < Right->mapToGlobal(QPoint()).x();
              });
    QStringList texts;
    for (const QAbstractButton* button : buttons)
        texts << button->text();
    QCOMPARE(texts, QStringList({"&Yes", "&No", "Cancel"}));
    for (const QAbstractButton* button : buttons) {
        QCOMPARE(button->width(), buttons.front()->width());
        QCOMPARE(button->mapToGlobal(QPoint()).y(), buttons.front()->mapToGlobal(QPoint()).y());
    }
    // The row of buttons has to be centred: the gap before the first button is compared with the
    // gap after the last. In a box 300 wide with buttons from 20 to 279 the gaps are 20 and 21,
    // which the tolerance of 2 pixels lets pass.
    const int left = buttons.front()->mapTo(&box, QPoint()).x();
    const int right =
        box.width() - buttons.back()->mapTo(&box, QPoint(buttons.back()->width(), 0)).x();
    QVERIFY2(std::abs(left - right) <= 2,
             qPrintable(QString("%1 left, %2 right").arg(left).arg(right)));

    QCOMPARE(box.defaultButton(), shown.Button("yes"));
    QCOMPARE(QApplication::focusWidget(), shown.Button("yes"));
}

// Whatever window is active when a box comes up (here a dialog that is still up as the save
// dialog is when its save fails), the box belongs to the main window; minimised on its own, it
// comes back when the main window is activated.
// The Save dialog made while the recovery offer waited for its first frame held that frame back.
void TstClosing::saveDialogIsMadeOnceTheBoxHasGone() {
    QVERIFY(form.Show());
    // The save dialog is recognised as a QFileDialog among the window's children, at any depth.
    const auto made = [this] { return !form.Window()->findChildren<QFileDialog*>().isEmpty(); };
    auto box = CreateConfirmBox(Question);
    // Modal without exec(): the box blocks the window as a real question does, while the test
    // keeps control.
    box->setWindowModality(Qt::ApplicationModal);
    box->show();
    QVERIFY(QTest::qWaitForWindowExposed(box.get(), PatienceMs));

    PrepareSaveDialog();
    // Gives the preparation a chance to run while the box is up; the dialog must still not exist.
    // Without this pass the next check would prove nothing.
    QCoreApplication::processEvents();
    QVERIFY(!made());
    box.reset();
    QTRY_VERIFY_WITH_TIMEOUT(made(), PatienceMs);
}

void TstClosing::boxesBelongToTheMainWindow() {
    QVERIFY(form.Show());
    // Created before the box and on the stack, so it outlives the box at the end of the function.
    QDialog other(form.Window());
    other.show();
    other.activateWindow();
    // The box has to be made while the other dialog is the active window. Otherwise a box that
    // took the active window as its parent would pass unnoticed.
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), &other, PatienceMs);
    const ShownConfirmBox shown;
    QVERIFY(shown.Ready);
    QCOMPARE(shown.Box->parentWidget(), form.Window());
    // Hidden so that it cannot take the activation that the next steps wait for.
    other.hide();

    shown.Box->showMinimized();
    QTRY_VERIFY_WITH_TIMEOUT(shown.Box->isMinimized(), PatienceMs);
    form.Window()->activateWindow();
    QTRY_VERIFY_WITH_TIMEOUT(!shown.Box->isMinimized(), PatienceMs);
    QVERIFY(QTest::qWaitForWindowActive(shown.Box.get(), PatienceMs));
}

// Letters answer with and without Alt, and Shift makes no difference. Both Enter keys give Yes,
// the default button.
void TstClosing::confirmBoxKeys_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<TModalResult>("result");

    QTest::newRow("Enter") << int(Qt::Key_Return) << Qt::KeyboardModifiers() << mrYes;
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier)
                                  << mrYes;
    QTest::newRow("Escape") << int(Qt::Key_Escape) << Qt::KeyboardModifiers() << mrCancel;
    QTest::newRow("Y") << int(Qt::Key_Y) << Qt::KeyboardModifiers() << mrYes;
    QTest::newRow("N") << int(Qt::Key_N) << Qt::KeyboardModifiers() << mrNo;
    QTest::newRow("Shift+N") << int(Qt::Key_N) << Qt::KeyboardModifiers(Qt::ShiftModifier) << mrNo;
    QTest::newRow("Alt+Y") << int(Qt::Key_Y) << Qt::KeyboardModifiers(Qt::AltModifier) << mrYes;
    QTest::newRow("Alt+N") << int(Qt::Key_N) << Qt::KeyboardModifiers(Qt::AltModifier) << mrNo;
}

void TstClosing::confirmBoxKeys() {
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(TModalResult, result);

    const ShownConfirmBox shown;
    QVERIFY(shown.Ready);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);
    // The key answers at once, before any key typed behind it.
    QVERIFY(!shown.Box->isVisible());
    // The result is read from the box after it has been hidden, so an answer has to be kept in it
    // beyond its closing.
    QCOMPARE(ConfirmBoxResult(*shown.Box), result);
}

void TstClosing::confirmBoxCloseBoxIsCancel() {
    const ShownConfirmBox shown;
    QVERIFY(shown.Ready);
    QVERIFY(shown.Box->close());
    QCOMPARE(ConfirmBoxResult(*shown.Box), mrCancel);
}

// A box wanted at (200, 200) keeps that place on the main screen. Otherwise the same offset is
// counted from the main screen's corner: 1920 + 200 = 2120 to the right, -1280 + 200 = -1080 to
// the left.
void TstClosing::confirmBoxPosition_data() {
    QTest::addColumn<bool>("onMainScreen");
    QTest::addColumn<QRect>("mainScreen");
    QTest::addColumn<QPoint>("position");

    QTest::newRow("on the main screen") << true << QRect(0, 0, 1920, 1080) << QPoint(200, 200);
    QTest::newRow("main screen to the right")
        << false << QRect(1920, 0, 1280, 1024) << QPoint(2120, 200);
    QTest::newRow("main screen to the left")
        << false << QRect(-1280, 0, 1280, 1024) << QPoint(-1080, 200);
    QTest::newRow("main screen below") << false << QRect(0, 1080, 1920, 1080) << QPoint(200, 1280);
    // At 2120 the box, 300 wide, would end at 2420, past the edge at 1920 + 400 = 2320, so x
    // becomes 2320 - 300 = 2020.
    QTest::newRow("narrow main screen: back inside its right edge")
        << false << QRect(1920, 0, 400, 1024) << QPoint(2020, 200);
    // From y = 100 + 200 = 300 the box, 120 high, would end at 420, past 100 + 250 = 350, so y
    // becomes 350 - 120 = 230.
    QTest::newRow("low main screen: back inside its bottom edge")
        << false << QRect(1920, 100, 1280, 250) << QPoint(2120, 230);
    // The box ends at 2420 and 320, exactly on both edges, and is not moved.
    QTest::newRow("just fits") << false << QRect(1920, 0, 500, 320) << QPoint(2120, 200);
}

void TstClosing::confirmBoxPosition() {
    QFETCH(bool, onMainScreen);
    QFETCH(QRect, mainScreen);
    QFETCH(QPoint, position);

    QCOMPARE(ConfirmBoxPosition(QPoint(200, 200), onMainScreen, mainScreen, QSize(300, 120)),
             position);
}

// The dialog is centred across the screen and has a third of the spare height above it: (1920 -
// 800) / 2 = 560 and (1080 - 500) / 3 = 193, fractions dropped. The screen's own corner is added,
// so 193 becomes 1273 on the screen below.
void TstClosing::saveDialogPosition_data() {
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QSize>("dialog");
    QTest::addColumn<QPoint>("position");

    QTest::newRow("primary screen")
        << QRect(0, 0, 1920, 1080) << QSize(800, 500) << QPoint(560, 193);
    QTest::newRow("odd sizes round down")
        << QRect(0, 0, 1921, 1081) << QSize(800, 500) << QPoint(560, 193);
    QTest::newRow("screen to the right")
        << QRect(1920, 0, 1280, 1024) << QSize(801, 500) << QPoint(2159, 174);
    QTest::newRow("screen below") << QRect(0, 1080, 1920, 1080) << QSize(800, 500)
                                  << QPoint(560, 1273);
    // The spare room is negative here and the rule holds unchanged: -160 / 2 = -80 and -120 / 3 =
    // -40. The position is not pulled back to the corner.
    QTest::newRow("dialog larger than the screen")
        << QRect(0, 0, 640, 480) << QSize(800, 600) << QPoint(-80, -40);
}

void TstClosing::saveDialogPosition() {
    QFETCH(QRect, screen);
    QFETCH(QSize, dialog);
    QFETCH(QPoint, position);

    QCOMPARE(SaveDialogPosition(screen, dialog), position);
}

void TstClosing::shutdownSignal_data() {
    QTest::addColumn<int>("signal");
    QTest::addColumn<Records>("records");
    QTest::addColumn<TModalResult>("answer");
    QTest::addColumn<WindowAfter>("window");

    QTest::newRow("SIGTERM, Cancel")
        << SIGTERM << Records::Unsaved << mrCancel << WindowAfter::StaysOpen;
    QTest::newRow("SIGHUP, Cancel")
        << SIGHUP << Records::Unsaved << mrCancel << WindowAfter::StaysOpen;
    QTest::newRow("SIGINT, Cancel")
        << SIGINT << Records::Unsaved << mrCancel << WindowAfter::StaysOpen;
    QTest::newRow("SIGTERM, No") << SIGTERM << Records::Unsaved << mrNo << WindowAfter::Closes;
    // The answer is Cancel although the window closes: had a question been asked, the window would
    // have stayed.
    QTest::newRow("SIGTERM, nothing unsaved")
        << SIGTERM << Records::AllSaved << mrCancel << WindowAfter::Closes;
}

void TstClosing::shutdownSignal() {
#ifndef Q_OS_UNIX
    QSKIP("Shutdown signals exist on Unix only.");
#endif
    QFETCH(int, signal);
    QFETCH(Records, records);
    QFETCH(TModalResult, answer);
    QFETCH(WindowAfter, window);
    const bool unsaved = records == Records::Unsaved;
    const bool closed = window == WindowAfter::Closes;

    QVERIFY(form.Show());
    if (unsaved)
        form.TypeGrades("a");
    confirmAnswer = answer;
    WatchShutdownSignals(form.Window(), [this] { form->Close(); });

    // raise returns only after the handler has run, but the close comes later from the event loop,
    // so the outcome is waited for.
    QCOMPARE(std::raise(signal), 0);
    // The wait for the question comes first. In the Cancel rows the window is visible all along,
    // and the next check would pass before the signal had been dealt with.
    if (unsaved)
        QTRY_COMPARE_WITH_TIMEOUT(questions.size(), size_t(1), PatienceMs);
    QTRY_COMPARE_WITH_TIMEOUT(form.Window()->isVisible(), !closed, PatienceMs);
    QCOMPARE(questions.size(), size_t(unsaved ? 1 : 0));
    QVERIFY(!QFile::exists(savePath));
}

void TstClosing::burstOfSignalsAsksOnce() {
#ifndef Q_OS_UNIX
    QSKIP("Shutdown signals exist on Unix only.");
#endif
    QVERIFY(form.Show());
    form.TypeGrades("a");
    WatchShutdownSignals(form.Window(), [this] { form->Close(); });

    // More signals than the event loop takes in before it runs again: each must return at once
    // and leave errno as it was for the code it interrupted.
    errno = EDOM;
    for (int sent = 0; sent < 5000; ++sent)
        QCOMPARE(std::raise(SIGTERM), 0);
    QCOMPARE(errno, EDOM);

    QTRY_COMPARE_WITH_TIMEOUT(questions.size(), size_t(1), PatienceMs);
    // Two more passes of the event loop give a signal left over from the burst the chance to ask
    // again; the count must stay at one.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QCOMPARE(questions.size(), size_t(1));
    QVERIFY(form.Window()->isVisible());

    // A later signal asks again.
    confirmAnswer = mrNo;
    QCOMPARE(std::raise(SIGTERM), 0);
    QTRY_VERIFY_WITH_TIMEOUT(!form.Window()->isVisible(), PatienceMs);
    QCOMPARE(questions.size(), size_t(2));
}

void TstClosing::closeWhileAskingIsNotAskedAgain_data() {
    QTest::addColumn<CloseWay>("way");
    QTest::addColumn<TModalResult>("answer");
    QTest::newRow("a signal's Close, then Cancel") << CloseWay::FormClose << mrCancel;
    QTest::newRow("a signal's Close, then No") << CloseWay::FormClose << mrNo;
    QTest::newRow("the close box, then Cancel") << CloseWay::WindowClose << mrCancel;
    QTest::newRow("the close box, then No") << CloseWay::WindowClose << mrNo;
}

// A request to close that comes while the question is open, from the window manager or a
// signal, neither asks again nor closes the window: the answer to the open question decides.
void TstClosing::closeWhileAskingIsNotAskedAgain() {
    QFETCH(CloseWay, way);
    QFETCH(TModalResult, answer);
    QVERIFY(form.Show());
    form.TypeGrades("a");
    bool shownAfterSecondRequest = false;
    // Asks for a second close from inside the first question. The size check keeps this to one
    // level: if the inner close did ask, the hook would otherwise call itself without end.
    ModalAnswers().Confirm = [&](const std::string& Message) {
        questions.push_back(Message);
        if (questions.size() == 1) {
            Close(way);
            // Noted here and verified after the close, because QVERIFY leaves by a plain return
            // and cannot be used in a lambda that has to return an answer.
            shownAfterSecondRequest = form.Window()->isVisible();
        }
        return answer;
    };

    Close(CloseWay::FormClose);

    QCOMPARE(questions.size(), size_t(1));
    QVERIFY(shownAfterSecondRequest);
    QCOMPARE(form.Window()->isVisible(), answer == mrCancel);
}

void TstClosing::sessionEnd_data() {
    QTest::addColumn<Records>("records");
    QTest::addColumn<TModalResult>("answer");
    QTest::addColumn<SaveChoice>("choice");
    QTest::addColumn<SessionEnd>("sessionEnd");

    QTest::newRow("nothing unsaved")
        << Records::AllSaved << mrCancel << SaveChoice::Cancel << SessionEnd::Agreed;
    QTest::newRow("Cancel") << Records::Unsaved << mrCancel << SaveChoice::Cancel
                            << SessionEnd::Refused;
    QTest::newRow("No") << Records::Unsaved << mrNo << SaveChoice::Cancel << SessionEnd::Agreed;
    QTest::newRow("Yes, saved") << Records::Unsaved << mrYes << SaveChoice::Confirm
                                << SessionEnd::Agreed;
    QTest::newRow("Yes, dialog cancelled")
        << Records::Unsaved << mrYes << SaveChoice::Cancel << SessionEnd::Refused;
    QTest::newRow("Yes, save fails")
        << Records::Unsaved << mrYes << SaveChoice::Fail << SessionEnd::Refused;
}

void TstClosing::sessionEnd() {
    QFETCH(Records, records);
    QFETCH(TModalResult, answer);
    QFETCH(SaveChoice, choice);
    QFETCH(SessionEnd, sessionEnd);
    const bool unsaved = records == Records::Unsaved;
    const bool agreed = sessionEnd == SessionEnd::Agreed;

    QVERIFY(form.Show());
    if (unsaved)
        form.TypeGrades("ab");
    confirmAnswer = answer;
    saveChoice = choice;

    // CloseQuery puts the question and reports whether the window may go, without closing it. The
    // window is therefore still visible below even when it agreed.
    QCOMPARE(form->CloseQuery(), agreed);
    QCOMPARE(questions.size(), size_t(unsaved ? 1 : 0));
    QVERIFY(form.Window()->isVisible());
    QCOMPARE(shownErrorBoxes.size(), choice == SaveChoice::Fail && answer == mrYes ? 1 : 0);
    QCOMPARE(QFile::exists(savePath), choice == SaveChoice::Confirm && answer == mrYes);
}

// The application object gives the error box its title, so it is the real one.
int main(int argc, char** argv) {
    TApplication application(argc, argv);
    // Created after the application, as widgets need one, and so destroyed before it. The number
    // of failures from qExec becomes the exit code.
    TstClosing test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_closing.moc"
