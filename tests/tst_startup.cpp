/*
 * Drives the main window through key presses, clicks and focus changes and compares the result
 * with the expected layout, tab order, shortcuts and history. Each test row begins with a started
 * and shown form, no saved file and two dialog answers that count how often they are asked. Focus
 * is checked by name: the helpers at the top map names to controls, so the data tables can say
 * where the focus begins and where it must end. Keys are sent to whatever holds the focus at that
 * moment, so the focus has to be right before a key is pressed.
 */
#include "support/MainWindow.h"
#include "support/Patience.h"
#include "support/StdStringOutput.h"
#include "toolkit/ModalSeam.h"
#include "toolkit/Widgets.h"
#include "ui/Colors.h"
#include "ui/Zelmou1.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <string>
#include <utility>
#include <vector>

namespace {

// Pairs the names used in the data tables with the form's controls. The pointers are read from the
// form on each call, so they are good only while that form lives.
std::vector<std::pair<QString, TControl*>> ControlsOf(const TZelmof1& Form) {
    return {{"laID", Form.laID},        {"laWarn", Form.laWarn}, {"laInfo", Form.laInfo},
            {"Edit1", Form.Edit1},      {"Edit2", Form.Edit2},   {"Edit3", Form.Edit3},
            {"Edit4", Form.Edit4},      {"Edit5", Form.Edit5},   {"Edit6", Form.Edit6},
            {"Memo1", Form.Memo1},      {"buSave", Form.buSave}, {"buQuit", Form.buQuit},
            {"buRemove", Form.buRemove}};
}

// Returns null for an unknown name. The tests use the result without a check, so a name in a data
// table has to match one in ControlsOf exactly.
TControl* ControlNamed(const TZelmof1& Form, const QString& Name) {
    for (const auto& [name, control] : ControlsOf(Form)) {
        if (name == Name) {
            return control;
        }
    }
    return nullptr;
}

// Who has the focus, by the control's name; "window" when the window itself has it.
QString FocusOf(const TZelmof1& Form) {
    for (const auto& [name, control] : ControlsOf(Form)) {
        if (control->Focused()) {
            return name;
        }
    }
    // Asks the toolkit and Qt alike, so that "window" means the window's own widget has the keys
    // and not some child missing from the list. Once the window has closed, the tests expect
    // "nothing".
    if (Form.Focused() && QApplication::focusWidget() == WindowOf(Form)) {
        return "window";
    }
    return "nothing";
}

// Keys go to whichever widget has the focus, as they do from a keyboard.
void Press(Qt::Key Key, Qt::KeyboardModifiers Modifiers = Qt::NoModifier) {
    // A failed check here returns only from this helper. The test is marked as failed, but its
    // remaining lines still run.
    QWidget* focused = QApplication::focusWidget();
    QVERIFY(focused != nullptr);
    QTest::keyClick(focused, Key, Modifiers);
}

void Type(char Character) {
    QWidget* focused = QApplication::focusWidget();
    QVERIFY(focused != nullptr);
    QTest::keyClick(focused, Character);
}

// The first values of Edit1 to Edit5 in a row, tk, f01, 01, a and 001, followed by the grade a and
// a line end.
const std::string FirstRecord = "tkf0101a001a\r\n";

} // namespace

class TstStartup : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void startsReadyForGrades();
    void controlsSitAsLaidOut_data();
    void controlsSitAsLaidOut();
    void windowSitsAsLaidOut();
    void tooSmallAWindowScrolls();
    void tabCyclesThroughTheEditBoxes_data();
    void tabCyclesThroughTheEditBoxes();
    void accessKeysClickAndKeepTheFocus_data();
    void accessKeysClickAndKeepTheFocus();
    void accessKeysRunInKeyOrder();
    void altSDoesNothingWhileSaveIsDisabled();
    void clickedButtonTakesTheFocus();
    void keysOnAFocusedButton_data();
    void keysOnAFocusedButton();
    void arrowsOnAFocusedButtonMoveTheFocus_data();
    void arrowsOnAFocusedButtonMoveTheFocus();
    void arrowsInAnEditBoxKeepTheFocus();
    void afterASaveTheWindowHasTheFocus_data();
    void afterASaveTheWindowHasTheFocus();
    void afterASaveTheWindowKeepsTheFocusAcrossActivation();
    void enterAndEscapeInAnEditBoxPressNothing_data();
    void enterAndEscapeInAnEditBoxPressNothing();

private:
    // Commits the record tkf0101a001a, which enables Save.
    void CommitOneRecord(TZelmof1& Form);
    QString SavedPath() const { return folder.filePath("history.txt"); }

    // One folder serves all the tests, so init removes the saved file before each.
    QTemporaryDir folder;
    int saveDialogs = 0;
    int questions = 0;
    MainWindowFixture form;
};

void TstStartup::initTestCase() {
    QVERIFY(folder.isValid());
    // The tests close the window many times; the application must outlive each.
    QApplication::setQuitOnLastWindowClosed(false);
}

void TstStartup::init() {
    saveDialogs = 0;
    questions = 0;
    QFile::remove(SavedPath());
    form.Start();
    // Both answers are set before the window is shown and count each time they are asked, so a
    // test can tell that no dialog came up.
    ModalAnswers().SaveDialog = [this](const std::string&) -> std::optional<std::string> {
        ++saveDialogs;
        return SavedPath().toStdString();
    };
    // The answer mrCancel lets the tests press Quit with unsaved grades and still find the window
    // open.
    ModalAnswers().Confirm = [this](const std::string&) {
        ++questions;
        return mrCancel;
    };
    QVERIFY(form.Show());
}

void TstStartup::cleanup() {
    form.Finish();
}

// Takes the form as an argument because one test uses a window of its own. A grade typed into
// Edit6 commits by itself, and afterwards the number in Edit5 stands at 002.
void TstStartup::CommitOneRecord(TZelmof1& Form) {
    Form.Edit6->SetFocus();
    Type('a');
    QCOMPARE(Form.Memo1->Lines->Text(), FirstRecord);
    QVERIFY(Form.buSave->Enabled());
}

void TstStartup::startsReadyForGrades() {

    for (TEdit* codeField : {form->Edit1, form->Edit2, form->Edit3, form->Edit4, form->Edit5}) {
        QCOMPARE(codeField->Color(), clLime);
    }
    QCOMPARE(form->Edit1->Text(), "tk");
    QCOMPARE(form->Edit2->Text(), "f01");
    QCOMPARE(form->Edit3->Text(), "01");
    QCOMPARE(form->Edit4->Text(), "a");
    QCOMPARE(form->Edit5->Text(), "001");
    QCOMPARE(form->Edit6->Text(), "");
    QCOMPARE(form->Edit6->Color(), clWindow);
    QCOMPARE(FocusOf(*form), "Edit6");
    QCOMPARE(form->Memo1->Lines->Text(), "");
    QVERIFY(!form->buSave->Enabled());
    QVERIFY(form->buQuit->Enabled());
    QVERIFY(form->buRemove->Enabled());
    QCOMPARE(form->laWarn->Caption(), "");
    QCOMPARE(form->laInfo->Caption(), "1 okay for a, 2 for b, 3 for c, etc.");
    QCOMPARE(form->laID->Caption(), "Zelmo- Case study from zelmo.example");
    QCOMPARE(WindowOf(*form)->windowTitle(), "Zelmof1");
    // Every control takes the window's font, 8 point.
    for (const auto& [name, control] : ControlsOf(*form)) {
        QCOMPARE(WidgetOf(*control)->font().pointSize(), 8);
    }

    // Every flag is clear: the first grade commits at once.
    Type('a');
    QCOMPARE(form->Memo1->Lines->Text(), FirstRecord);
}

// For the three labels only the top left corner of the rectangle counts, as their width is checked
// against the caption; the other controls are held to the full rectangle.
void TstStartup::controlsSitAsLaidOut_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("bounds");
    QTest::addColumn<bool>("sizeFixed");

    QTest::newRow("laID") << "laID" << QRect(72, 24, 229, 13) << false;
    QTest::newRow("laWarn") << "laWarn" << QRect(48, 328, 25, 13) << false;
    QTest::newRow("laInfo") << "laInfo" << QRect(40, 288, 160, 13) << false;
    QTest::newRow("Edit1") << "Edit1" << QRect(80, 56, 120, 21) << true;
    QTest::newRow("Edit2") << "Edit2" << QRect(80, 106, 120, 21) << true;
    QTest::newRow("Edit3") << "Edit3" << QRect(80, 155, 120, 21) << true;
    QTest::newRow("Edit4") << "Edit4" << QRect(80, 205, 120, 21) << true;
    QTest::newRow("Edit5") << "Edit5" << QRect(80, 254, 120, 21) << true;
    QTest::newRow("Edit6") << "Edit6" << QRect(80, 304, 120, 21) << true;
    QTest::newRow("Memo1") << "Memo1" << QRect(224, 56, 289, 313) << true;
    QTest::newRow("buSave") << "buSave" << QRect(368, 16, 75, 25) << true;
    QTest::newRow("buQuit") << "buQuit" << QRect(464, 16, 75, 25) << true;
    QTest::newRow("buRemove") << "buRemove" << QRect(96, 352, 91, 25) << true;
}

void TstStartup::controlsSitAsLaidOut() {
    QFETCH(QString, name);
    QFETCH(QRect, bounds);
    QFETCH(bool, sizeFixed);

    // Positions are mapped to the window because the controls sit inside a scroll area, so their
    // own coordinates are relative to an inner widget.
    QWidget* window = WindowOf(*form);
    const QWidget* widget = WidgetOf(*ControlNamed(*form, name));

    QVERIFY(widget->isVisible());
    // Within the window's client area, which the window fills without a scroll bar.
    QCOMPARE(widget->mapTo(window, QPoint(0, 0)), bounds.topLeft());
    if (sizeFixed) {
        QCOMPARE(widget->size(), bounds.size());
    } else {
        // A label takes the size of its caption.
        const auto* label = qobject_cast<const QLabel*>(widget);
        QVERIFY(label != nullptr);
        QCOMPARE(widget->width(), label->sizeHint().width());
    }
}

void TstStartup::windowSitsAsLaidOut() {

    // frameGeometry takes in the window's frame where the platform draws one, so this is the size
    // of the whole window and not of its client area.
    QCOMPARE(WindowOf(*form)->frameGeometry(), QRect(197, 116, 575, 440));
}

void TstStartup::tooSmallAWindowScrolls() {
    QWidget* window = WindowOf(*form);
    auto* scrolling = window->findChild<QScrollArea*>();
    QVERIFY(scrolling != nullptr);
    QVERIFY(!scrolling->horizontalScrollBar()->isVisible());
    QVERIFY(!scrolling->verticalScrollBar()->isVisible());

    // The controls need far more room: Quit reaches to 464 + 75 = 539 across and Remove Last to
    // 352 + 25 = 377 down.
    window->resize(300, 200);

    QTRY_VERIFY_WITH_TIMEOUT(scrolling->horizontalScrollBar()->isVisible(), PatienceMs);
    QVERIFY(scrolling->verticalScrollBar()->isVisible());
    // The controls keep their places and sizes within the scrolled area.
    QCOMPARE(WidgetOf(*form->Memo1)->geometry(), QRect(224, 56, 289, 313));
    // geometry() is relative to the parent widget, so it stays the same however far the area has
    // been scrolled.
    QCOMPARE(WidgetOf(*form->buQuit)->geometry(), QRect(464, 16, 75, 25));
}

void TstStartup::tabCyclesThroughTheEditBoxes_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<bool>("forward");
    QTest::addColumn<QString>("to");

    const QStringList cycle = {"Edit6", "Edit1", "Edit2", "Edit3", "Edit4", "Edit5"};
    for (qsizetype index = 0; index < cycle.size(); ++index) {
        // The remainder closes the ring: after Edit5 at index 5 comes (5 + 1) % 6 = 0, which is
        // Edit6. Each pair gives a Tab row one way and a Shift+Tab row the other.
        const QString& next = cycle.at((index + 1) % cycle.size());
        QTest::addRow("Tab from %s", qPrintable(cycle.at(index)))
            << cycle.at(index) << true << next;
        QTest::addRow("Shift+Tab from %s", qPrintable(next)) << next << false << cycle.at(index);
    }
    // The history list and the buttons sit between Edit5 and Edit6 in the tab order.
    for (const char* outside : {"Memo1", "buQuit", "buRemove"}) {
        // Save is left out because it is disabled when these rows start and cannot take the focus.
        QTest::addRow("Tab from %s", outside) << QString(outside) << true << "Edit6";
        QTest::addRow("Shift+Tab from %s", outside) << QString(outside) << false << "Edit5";
    }
}

void TstStartup::tabCyclesThroughTheEditBoxes() {
    QFETCH(QString, from);
    QFETCH(bool, forward);
    QFETCH(QString, to);

    ControlNamed(*form, from)->SetFocus();
    QCOMPARE(FocusOf(*form), from);

    // X11 sends Shift+Tab as Backtab.
    Press(forward ? Qt::Key_Tab : Qt::Key_Backtab, forward ? Qt::NoModifier : Qt::ShiftModifier);

    QCOMPARE(FocusOf(*form), to);
    // Entered by keyboard, an edit box selects its whole text.
    const auto* entered = qobject_cast<const QLineEdit*>(WidgetOf(*ControlNamed(*form, to)));
    QCOMPARE(entered->selectedText(), entered->text());
}

void TstStartup::accessKeysClickAndKeepTheFocus_data() {
    QTest::addColumn<QString>("focus");
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<QString>("history");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<int>("asked");

    for (const char* focus : {"Edit6", "Edit1", "Edit5", "Memo1", "buQuit", "buRemove"}) {
        // Removing the only record leaves the history empty, but Save is expected to stay enabled,
        // since no file has been written.
        QTest::addRow("Alt+R in %s", focus) << QString(focus) << Qt::Key_R << "" << false << 0;
        QTest::addRow("Alt+S in %s", focus)
            << QString(focus) << Qt::Key_S << QString::fromStdString(FirstRecord) << true << 0;
        // Quit asks first, the history being unsaved; the answer Cancel keeps the window.
        QTest::addRow("Alt+Q in %s", focus)
            << QString(focus) << Qt::Key_Q << QString::fromStdString(FirstRecord) << false << 1;
    }
}

void TstStartup::accessKeysClickAndKeepTheFocus() {
    QFETCH(QString, focus);
    QFETCH(Qt::Key, key);
    QFETCH(QString, history);
    QFETCH(bool, saved);
    QFETCH(int, asked);

    // A committed record enables Save and gives each of the three keys something to act on.
    CommitOneRecord(*form);
    ControlNamed(*form, focus)->SetFocus();

    Press(key, Qt::AltModifier);

    QCOMPARE(QString::fromStdString(form->Memo1->Lines->Text()), history);
    // Only a save turns the button off, so its state is the reverse of saved in all 18 rows.
    QCOMPARE(form->buSave->Enabled(), !saved);
    QCOMPARE(QFile::exists(SavedPath()), saved);
    QCOMPARE(questions, asked);
    QVERIFY(WindowOf(*form)->isVisible());
    QCOMPARE(FocusOf(*form), focus);
    // An empty grade field shows that the letter of the shortcut was not typed into it.
    QCOMPARE(form->Edit6->Text(), "");
}

// The 1 commits tkf0101a001a and moves the number on to 002. Alt+R removes that line but does not
// turn the number back, so the 2, which stands for b, gives tkf0101a002b. Were the removal queued
// and run late, it would take away the second record instead of the first.
void TstStartup::accessKeysRunInKeyOrder() {

    // One burst: the grade, Remove Last for it, the next grade.
    Type('1');
    Press(Qt::Key_R, Qt::AltModifier);
    Type('2');

    QCOMPARE(form->Memo1->Lines->Text(), "tkf0101a002b\r\n");
    // Gives anything still queued its chance to run; a late removal would show as an empty history
    // in the second comparison.
    QCoreApplication::processEvents();
    QCOMPARE(form->Memo1->Lines->Text(), "tkf0101a002b\r\n");
    QCOMPARE(FocusOf(*form), "Edit6");
}

// The focus is in Edit6 throughout, so a shortcut let through as plain text would show up in that
// field.
void TstStartup::altSDoesNothingWhileSaveIsDisabled() {

    Press(Qt::Key_S, Qt::AltModifier);

    QCOMPARE(saveDialogs, 0);
    QVERIFY(!QFile::exists(SavedPath()));
    QCOMPARE(FocusOf(*form), "Edit6");
    QCOMPARE(form->Edit6->Text(), "");
    QCOMPARE(form->Memo1->Lines->Text(), "");
}

void TstStartup::clickedButtonTakesTheFocus() {
    CommitOneRecord(*form);

    // Unlike Alt+R, a click on the button takes the focus out of the edit box.
    QTest::mouseClick(WidgetOf(*form->buRemove), Qt::LeftButton);

    QCOMPARE(FocusOf(*form), "buRemove");
    QCOMPARE(form->Memo1->Lines->Text(), "");
}

void TstStartup::keysOnAFocusedButton_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("removed");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<int>("asked");
    QTest::addColumn<QString>("focus");

    // Row values have to match the column's type exactly, so a bare Qt::NoModifier would not do
    // for a column of Qt::KeyboardModifiers; the conversions in the rows below are there for the
    // same reason.
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    // With a button focused, a plain letter presses the button it belongs to, whichever button has
    // the focus, and Shift changes nothing. Ctrl does, as the last row shows.
    QTest::newRow("R on Quit") << "buQuit" << Qt::Key_R << none << true << false << 0 << "buQuit";
    QTest::newRow("Shift+R on Quit")
        << "buQuit" << Qt::Key_R << Qt::KeyboardModifiers(Qt::ShiftModifier) << true << false << 0
        << "buQuit";
    QTest::newRow("S on Remove Last")
        << "buRemove" << Qt::Key_S << none << false << true << 0 << "buRemove";
    QTest::newRow("Q on Remove Last")
        << "buRemove" << Qt::Key_Q << none << false << false << 1 << "buRemove";
    QTest::newRow("R on Remove Last")
        << "buRemove" << Qt::Key_R << none << true << false << 0 << "buRemove";
    // Save gives up the focus once it is disabled by its save.
    QTest::newRow("S on Save") << "buSave" << Qt::Key_S << none << false << true << 0 << "window";
    QTest::newRow("Enter on Save")
        << "buSave" << Qt::Key_Return << none << false << true << 0 << "window";
    QTest::newRow("Enter on Remove Last")
        << "buRemove" << Qt::Key_Return << none << true << false << 0 << "buRemove";
    QTest::newRow("keypad Enter on Quit")
        << "buQuit" << Qt::Key_Enter << Qt::KeyboardModifiers(Qt::KeypadModifier) << false << false
        << 1 << "buQuit";
    QTest::newRow("Space on Remove Last")
        << "buRemove" << Qt::Key_Space << none << true << false << 0 << "buRemove";
    // Grades typed while a button has the focus commit nothing, so the history keeps its one
    // record and Edit6 stays empty.
    QTest::newRow("a on Quit") << "buQuit" << Qt::Key_A << none << false << false << 0 << "buQuit";
    QTest::newRow("1 on Remove Last")
        << "buRemove" << Qt::Key_1 << none << false << false << 0 << "buRemove";
    QTest::newRow("x on Save") << "buSave" << Qt::Key_X << none << false << false << 0 << "buSave";
    QTest::newRow("Escape on Quit")
        << "buQuit" << Qt::Key_Escape << none << false << false << 0 << "buQuit";
    QTest::newRow("Backspace on Remove Last")
        << "buRemove" << Qt::Key_Backspace << none << false << false << 0 << "buRemove";
    QTest::newRow("Ctrl+R on Quit")
        << "buQuit" << Qt::Key_R << Qt::KeyboardModifiers(Qt::ControlModifier) << false << false
        << 0 << "buQuit";
}

void TstStartup::keysOnAFocusedButton() {
    QFETCH(QString, button);
    QFETCH(Qt::Key, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, removed);
    QFETCH(bool, saved);
    QFETCH(int, asked);
    QFETCH(QString, focus);

    CommitOneRecord(*form);
    ControlNamed(*form, button)->SetFocus();
    QCOMPARE(FocusOf(*form), button);

    Press(key, modifiers);

    // removed, saved and asked each stand for one button, so these comparisons also show that no
    // second button was pressed.
    QCOMPARE(form->Memo1->Lines->Text(), removed ? "" : FirstRecord);
    QCOMPARE(QFile::exists(SavedPath()), saved);
    QCOMPARE(form->buSave->Enabled(), !saved);
    QCOMPARE(questions, asked);
    QVERIFY(WindowOf(*form)->isVisible());
    QCOMPARE(FocusOf(*form), focus);
    QCOMPARE(form->Edit6->Text(), "");
}

void TstStartup::arrowsOnAFocusedButtonMoveTheFocus_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("saveEnabled");
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<QString>("focus");

    // The rows spell out the order Memo1, Save, Quit, Remove Last and then round to Edit6. Right
    // and Down go forward, Left and Up go back, and a disabled Save is stepped over, so that Left
    // on Quit then ends on Memo1.
    QTest::newRow("Right on Quit") << "buQuit" << false << Qt::Key_Right << "buRemove";
    QTest::newRow("Down on Quit") << "buQuit" << false << Qt::Key_Down << "buRemove";
    QTest::newRow("Left on Quit, Save disabled") << "buQuit" << false << Qt::Key_Left << "Memo1";
    QTest::newRow("Up on Quit, Save disabled") << "buQuit" << false << Qt::Key_Up << "Memo1";
    QTest::newRow("Left on Quit, Save enabled") << "buQuit" << true << Qt::Key_Left << "buSave";
    QTest::newRow("Left on Remove Last") << "buRemove" << false << Qt::Key_Left << "buQuit";
    QTest::newRow("Right on Remove Last wraps") << "buRemove" << false << Qt::Key_Right << "Edit6";
    QTest::newRow("Down on Remove Last wraps") << "buRemove" << true << Qt::Key_Down << "Edit6";
    // Both rows need Save enabled, as a disabled button could not take the focus to begin with.
    QTest::newRow("Right on Save") << "buSave" << true << Qt::Key_Right << "buQuit";
    QTest::newRow("Up on Save") << "buSave" << true << Qt::Key_Up << "Memo1";
}

void TstStartup::arrowsOnAFocusedButtonMoveTheFocus() {
    QFETCH(QString, button);
    QFETCH(bool, saveEnabled);
    QFETCH(Qt::Key, key);
    QFETCH(QString, focus);

    if (saveEnabled) {
        CommitOneRecord(*form);
    }
    // Read after the commit, so the comparison holds for an empty history as well as for one
    // record.
    const std::string history = form->Memo1->Lines->Text();
    ControlNamed(*form, button)->SetFocus();

    Press(key);

    QCOMPARE(FocusOf(*form), focus);
    QCOMPARE(form->Memo1->Lines->Text(), history);
    QCOMPARE(questions, 0);
    QCOMPARE(saveDialogs, 0);
}

void TstStartup::arrowsInAnEditBoxKeepTheFocus() {
    form->Edit2->SetFocus();
    auto* edit = qobject_cast<QLineEdit*>(WidgetOf(*form->Edit2));
    // Starts inside f01, just after the f, so that Right can move to 2 without reaching the end of
    // the text.
    edit->setCursorPosition(1);

    Press(Qt::Key_Right);
    QCOMPARE(edit->cursorPosition(), 2);
    Press(Qt::Key_Down);
    Press(Qt::Key_Left);
    Press(Qt::Key_Up);

    QCOMPARE(FocusOf(*form), "Edit2");
    QCOMPARE(form->Edit2->Text(), "f01");
}

void TstStartup::afterASaveTheWindowHasTheFocus_data() {
    // clang-format off
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QString>("history");
    QTest::addColumn<bool>("open");

    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const QString record = QString::fromStdString(FirstRecord);
    // The window itself has the focus in these rows, so a grade finds no field to land in, while
    // letters still work the buttons. S does nothing because the save has just disabled its
    // button.
    QTest::newRow("a commits nothing") << Qt::Key_A << none << "window" << record << true;
    QTest::newRow("1 commits nothing") << Qt::Key_1 << none << "window" << record << true;
    QTest::newRow("Tab enters the grade field") << Qt::Key_Tab << none << "Edit6" << record << true;
    QTest::newRow("Shift+Tab enters Edit5")
        << Qt::Key_Backtab << Qt::KeyboardModifiers(Qt::ShiftModifier) << "Edit5" << record << true;
    QTest::newRow("Right does nothing") << Qt::Key_Right << none << "window" << record << true;
    QTest::newRow("Up does nothing") << Qt::Key_Up << none << "window" << record << true;
    QTest::newRow("R removes the last line") << Qt::Key_R << none << "window" << "" << true;
    QTest::newRow("S does nothing") << Qt::Key_S << none << "window" << record << true;
    QTest::newRow("Enter does nothing") << Qt::Key_Return << none << "window" << record << true;
    QTest::newRow("Alt+R removes the last line")
        << Qt::Key_R << Qt::KeyboardModifiers(Qt::AltModifier) << "window"
        << "" << true;
    // A closed window holds no focus, which is why the focus column reads "nothing".
    QTest::newRow("Alt+Q closes") << Qt::Key_Q << Qt::KeyboardModifiers(Qt::AltModifier)
                                  << "nothing" << record << false;
    // Nothing is unsaved, so Quit closes without a question.
    QTest::newRow("Q closes") << Qt::Key_Q << none << "nothing" << record << false;
    // clang-format on
}

void TstStartup::afterASaveTheWindowHasTheFocus() {
    QFETCH(Qt::Key, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, focus);
    QFETCH(QString, history);
    QFETCH(bool, open);

    CommitOneRecord(*form);
    // The click gives Save the focus and the save then disables it; the window itself, not the
    // next control, is expected to take the focus over.
    QTest::mouseClick(WidgetOf(*form->buSave), Qt::LeftButton);
    QCOMPARE(saveDialogs, 1);
    QFile saved(SavedPath());
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll().toStdString(), FirstRecord);
    QVERIFY(!form->buSave->Enabled());
    QCOMPARE(FocusOf(*form), "window");

    Press(key, modifiers);

    QCOMPARE(FocusOf(*form), focus);
    QCOMPARE(QString::fromStdString(form->Memo1->Lines->Text()), history);
    QCOMPARE(WindowOf(*form)->isVisible(), open);
    QVERIFY(!form->buSave->Enabled());
    QCOMPARE(form->Edit6->Text(), "");
    // The number moved on with the commit and stays at 002 even where the record is removed.
    QCOMPARE(form->Edit5->Text(), "002");
    QCOMPARE(questions, 0);
    QCOMPARE(saveDialogs, 1);
}

// On a desktop the save dialog takes the activation, and the window manager hands the window
// back only after the save has disabled Save: the window itself must have the focus then, and
// keep it when the user goes to another window and back.
void TstStartup::afterASaveTheWindowKeepsTheFocusAcrossActivation() {
    // Shadows the fixture's form for the rest of the test, so the helpers have to be handed this
    // window.
    TZelmof1 form;
    QVERIFY(ShowActive(form));
    CommitOneRecord(form);
    QWidget other;
    // Returns false when the window has not become active within PatienceMs. It calls show first
    // because the other window is hidden again once the dialog has been answered.
    const auto activate = [](QWidget& Window) {
        Window.show();
        Window.activateWindow();
        return QTest::qWaitForWindowActive(&Window, PatienceMs);
    };
    // The answer refers to this test's own variables, so it may be called only while the test
    // runs.
    ModalAnswers().SaveDialog = [&](const std::string&) -> std::optional<std::string> {
        ++saveDialogs;
        // QVERIFY returns without a value and so cannot be used in a lambda that returns one; a
        // failed activation gives no path instead.
        if (!activate(other)) {
            return std::nullopt;
        }
        // Taking the other window away before the path is returned leaves the form's window to be
        // activated again after the save.
        other.hide();
        return SavedPath().toStdString();
    };

    QTest::mouseClick(WidgetOf(*form.buSave), Qt::LeftButton);
    QVERIFY(!form.buSave->Enabled());
    QVERIFY(activate(*WindowOf(form)));
    QCOMPARE(FocusOf(form), "window");
    QVERIFY(activate(other));
    QVERIFY(activate(*WindowOf(form)));
    QCOMPARE(FocusOf(form), "window");

    // The a must commit nothing and the R must take away the one record. Had the a been accepted
    // as a grade, a record would be left after the R.
    Press(Qt::Key_A);
    Press(Qt::Key_R);
    QCOMPARE(form.Memo1->Lines->Text(), "");
    QCOMPARE(form.Edit6->Text(), "");
    QCOMPARE(saveDialogs, 1);
}

void TstStartup::enterAndEscapeInAnEditBoxPressNothing_data() {
    QTest::addColumn<QString>("edit");
    QTest::addColumn<Qt::Key>("key");

    // Gives twelve rows. The test commits a record first, so that a pressed Save, Quit or Remove
    // Last would leave a trace.
    for (const char* edit : {"Edit1", "Edit2", "Edit3", "Edit4", "Edit5", "Edit6"}) {
        QTest::addRow("Enter in %s", edit) << QString(edit) << Qt::Key_Return;
        QTest::addRow("Escape in %s", edit) << QString(edit) << Qt::Key_Escape;
    }
}

void TstStartup::enterAndEscapeInAnEditBoxPressNothing() {
    QFETCH(QString, edit);
    QFETCH(Qt::Key, key);

    CommitOneRecord(*form);
    // The cast is unchecked and holds because the rows name only the six edit boxes.
    auto* box = static_cast<TEdit*>(ControlNamed(*form, edit));
    box->SetFocus();
    const std::string text = box->Text();

    Press(key);

    QCOMPARE(box->Text(), text);
    QCOMPARE(form->Memo1->Lines->Text(), FirstRecord);
    QVERIFY(form->buSave->Enabled());
    QCOMPARE(saveDialogs, 0);
    QCOMPARE(questions, 0);
    QVERIFY(WindowOf(*form)->isVisible());
    QCOMPARE(FocusOf(*form), edit);
}

QTEST_MAIN(TstStartup)
#include "tst_startup.moc"
