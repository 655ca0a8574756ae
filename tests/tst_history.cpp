/*
 * Drives the history text box as a user would, with real key, mouse, wheel, clipboard and drop
 * events, and as the program does, through the memo's Lines, then compares the two sides. Lines
 * gives the text as code-page bytes with CR LF between lines, while the Qt box holds Unicode
 * blocks, so most checks set one against the other. Tests of the text box alone type into a memo
 * on a bare form, and tests of grading, removal and saving use the main window. Both forms are
 * renewed around each data row by init() and cleanup(). The last test mixes random edits from both
 * sides and checks that text, line count and box still agree.
 */
#include "support/MainWindow.h"
#include "toolkit/Memos.h"
#include "toolkit/ModalSeam.h"
#include "toolkit/Widgets.h"
#include "toolkit/widgets/Ansi.h"
#include "ui/Zelmou1.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QImage>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QWheelEvent>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <string>

namespace {

// One thing done to the history box while its view is watched.
enum class Step {
    Add,            // a record added
    Remove,         // Remove Last
    Grade,          // a grade key
    ScrollUp,       // the view scrolled up three lines
    ScrollToEnd,    // the view scrolled back to the end
    TypeLine,       // a line typed at the end
    Backspace,      // Backspace at the end
    DeleteTwoLines, // the last two lines deleted at once
    SelectAll,      // all the text selected while the grade field has the focus
    AddLongHistory, // 2,500 records added
    Remove100,      // Remove Last 100 times
    ClickIn,        // a click into the middle of the box and the focus back to the grade field
    Wheel,          // the wheel turned up over the box
};
using Steps = QList<Step>;

// Builds a run of one step that can be joined to other steps with +, so a row can say 40 additions
// and then 41 removals in one expression.
Steps Times(int Count, Step Done) {
    return Steps(Count, Done);
}

} // namespace

// The step list travels through a QtTest data column, which stores values by meta-type. The macro
// has to stand at global scope, so it comes after the unnamed namespace is closed.
Q_DECLARE_METATYPE(Steps)

// The history list: the lines of a text box on a bare form, then Remove Last and the commits
// on the real window.
class TstHistory : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls init() before and cleanup() after each test function, once per data row, so no
    // row sees the text, focus or Save state left by another.
    void init();
    void cleanup();

    // QtTest pairs a test with its table by name alone: countsLines_data() fills the rows for
    // countsLines(). Renaming one without the other compiles, but the test then finds no data for
    // its QFETCH.
    void countsLines_data();
    void countsLines();
    void addsLine_data();
    void addsLine();
    void deletesLine_data();
    void deletesLine();
    void changeMovesCaretAndDropsSelection_data();
    void changeMovesCaretAndDropsSelection();
    void changeCannotBeUndone_data();
    void changeCannotBeUndone();
    void keepsToCodePage_data();
    void keepsToCodePage();
    void everyEnterBreaksLine_data();
    void everyEnterBreaksLine();
    void viewFollowsAppendsWithoutScrollBars();
    void longLineFarUpShownWhenScrolledTo();
    void selectionHiddenWithoutFocus();
    void viewShowsWhatTheTextHolds_data();
    void viewShowsWhatTheTextHolds();

    void copiesTheTextExactly_data();
    void copiesTheTextExactly();
    void copyKeepsTheTextAsCopied_data();
    void copyKeepsTheTextAsCopied();
    void cutTakesTheTextAway();
    void menuCutCopiesWhatItCuts();
    void contextMenuItems_data();
    void contextMenuItems();
    void removeLastOnEmptyListDoesNothing();
    void removeLastAfterThreeCommits();
    void removeLastAfterSaveKeepsSaveDisabled();
    void commitAfterTypedLastLine();
    void removeLastTakesTypedBlankLineFirst();
    void typingNeverEnablesSave();
    void textStaysTrueThroughMixedChanges_data();
    void textStaysTrueThroughMixedChanges();

private:
    // Types the text into the box as a person would, Enter for each CR LF.
    static void Type(QPlainTextEdit* Box, const QString& Text);
    // The cast is unchecked: it relies on a memo being shown by a QPlainTextEdit. Should that
    // widget ever change its class, the calls made through this pointer would be undefined
    // behaviour.
    QPlainTextEdit* Box(const TMemo& Memo) const {
        return static_cast<QPlainTextEdit*>(WidgetOf(Memo));
    }
    // A text box alone on a form, with the text typed into it.
    TMemo& BareMemo(const QString& Typed);
    // The main window, shown and active.
    TZelmof1& Window();
    void RemoveLast();
    void Grade(char Key);
    // One notch of the mouse wheel, away from the user, over the box.
    static void WheelUp(QPlainTextEdit* Box);
    // Adds records to the history list as the grade key does, numbered on from its count.
    static void AddRecords(TMemo& Memo, int Count);

    // Owns the form behind the reference that BareMemo() returns. That memo and its box are valid
    // until cleanup(), the next BareMemo() call or an explicit reset(), which one row of the
    // clipboard test does on purpose.
    std::unique_ptr<TForm> bareForm;
    // The main window. Window() shows it, and the helpers that click or grade reach through it, so
    // Window() has to be called before RemoveLast() or Grade().
    MainWindowFixture form;
};

void TstHistory::init() {
    form.Start();
}

// Resetting bareForm does nothing in tests that used only the main window, so both kinds of test
// can share this cleanup.
void TstHistory::cleanup() {
    form.Finish();
    bareForm.reset();
}

// Splitting at CR LF gives one part more than there are breaks, and Enter is pressed before each
// part but the first. "rec\r\n" splits into "rec" and an empty part: three letters, one Enter,
// nothing after it. An empty text gives one empty part and no key at all.
void TstHistory::Type(QPlainTextEdit* Box, const QString& Text) {
    const QStringList lines = Text.split("\r\n");
    for (qsizetype line = 0; line < lines.size(); ++line) {
        if (line > 0) {
            QTest::keyClick(Box, Qt::Key_Return);
        }
        QTest::keyClicks(Box, lines[line]);
    }
}

// The form is not shown here. QtTest sends its key events straight to the widget it is given, so
// typing works without a visible window or the focus.
TMemo& TstHistory::BareMemo(const QString& Typed) {
    bareForm = std::make_unique<TForm>();
    TMemo& memo = *bareForm->Create<TMemo>();
    Type(Box(memo), Typed);
    return memo;
}

TZelmof1& TstHistory::Window() {
    // QVERIFY leaves the enclosing function with a plain return, which a function returning a
    // reference cannot have, so it runs inside a lambda. A failed show is recorded there, and the
    // window is still returned to the caller.
    [&] { QVERIFY(form.Show()); }();
    return *form;
}

// Clicks the real button instead of calling Lines->Delete(), so the window's own handler decides
// what is removed and what happens to Save.
void TstHistory::RemoveLast() {
    QTest::mouseClick(WidgetOf(*form->buRemove), Qt::LeftButton);
}

// Moves the focus to the grade field before the key, so each call also takes the focus away from
// the history box. Tests that need the box focused have to set that again afterwards.
void TstHistory::Grade(char Key) {
    form->Edit6->SetFocus();
    QTest::keyClick(WidgetOf(*form->Edit6), Key);
}

// The event goes to the viewport, where a Qt scroll area receives its wheel input. The pixel delta
// is left empty, so the distance comes from the angle delta alone; a positive vertical angle
// scrolls towards the start.
void TstHistory::WheelUp(QPlainTextEdit* Box) {
    const QPointF middle = Box->viewport()->rect().center();
    QWheelEvent wheel(middle, Box->viewport()->mapToGlobal(middle), {},
                      {0, QWheelEvent::DefaultDeltasPerStep}, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(Box->viewport(), &wheel);
}

// The number is 1000 plus the line count before the addition, so an empty list gets 1000, 1001 and
// so on. A typed line counts too: after "typed" the first record is 1001.
void TstHistory::AddRecords(TMemo& Memo, int Count) {
    for (int added = 0; added < Count; ++added) {
        Memo.Lines->Add("tkf0101a" + std::to_string(1000 + Memo.Lines->Count()) + "a");
    }
}

// A line is counted for each CR LF, plus one for text left after the last of them. "rec\r\n" is
// therefore one line, although the Qt box then holds two blocks, the second one empty.
void TstHistory::countsLines_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("count");

    QTest::newRow("empty") << "" << 0;
    QTest::newRow("one line with CR LF") << "rec\r\n" << 1;
    QTest::newRow("one line without CR LF") << "rec" << 1;
    QTest::newRow("line and blank line") << "rec\r\n\r\n" << 2;
    QTest::newRow("two lines without CR LF") << "rec\r\nrec" << 2;
    QTest::newRow("blank line only") << "\r\n" << 1;
    QTest::newRow("a blank") << " " << 1;
}

// Besides the count, the typed text has to read back unchanged: reading Lines must neither add a
// closing CR LF nor drop one.
void TstHistory::countsLines() {
    QFETCH(QString, typed);
    QFETCH(int, count);

    TMemo& memo = BareMemo(typed);
    QCOMPARE(memo.Lines->Count(), count);
    QCOMPARE(QString::fromStdString(memo.Lines->Text()), typed);
}

// The new line gets its own CR LF only if the text was empty or already ended in one. Otherwise
// the break goes in front and the text stays open at the end: "X" becomes "X\r\nrec", not
// "X\r\nrec\r\n". A single blank counts as text, so it behaves like "X".
void TstHistory::addsLine_data() {
    // clang-format off
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("count");

    QTest::newRow("empty") << "" << "rec\r\n" << 1;
    QTest::newRow("after CR LF") << "one\r\n" << "one\r\nrec\r\n" << 2;
    QTest::newRow("after typed last line") << "X" << "X\r\nrec" << 2;
    QTest::newRow("after typed line and CR LF") << "X\r\nY" << "X\r\nY\r\nrec" << 3;
    QTest::newRow("after typed blank line") << "one\r\n\r\n" << "one\r\n\r\nrec\r\n" << 3;
    QTest::newRow("after a blank") << " " << " \r\nrec" << 2;
    // clang-format on
}

void TstHistory::addsLine() {
    QFETCH(QString, typed);
    QFETCH(QString, text);
    QFETCH(int, count);

    TMemo& memo = BareMemo(typed);
    memo.Lines->Add("rec");
    QCOMPARE(QString::fromStdString(memo.Lines->Text()), text);
    QCOMPARE(memo.Lines->Count(), count);
}

// A line goes together with the break that ends it, and the break of the line before stays.
// Deleting index 1 of "X\r\nrec" leaves "X\r\n", so a list that was open at the end is closed
// afterwards; deleting index 0 leaves "rec", still open.
void TstHistory::deletesLine_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("text");

    QTest::newRow("first of two") << "one\r\ntwo\r\n" << 0 << "two\r\n";
    QTest::newRow("last of two") << "one\r\ntwo\r\n" << 1 << "one\r\n";
    QTest::newRow("middle of three") << "one\r\ntwo\r\nthree\r\n" << 1 << "one\r\nthree\r\n";
    QTest::newRow("only line") << "one\r\n" << 0 << "";
    QTest::newRow("last line without CR LF") << "X\r\nrec" << 1 << "X\r\n";
    QTest::newRow("only line without CR LF") << "X" << 0 << "";
    QTest::newRow("first line before one without CR LF") << "X\r\nrec" << 0 << "rec";
    QTest::newRow("blank last line") << "one\r\n\r\n" << 1 << "one\r\n";
    QTest::newRow("blank first line") << "\r\none\r\n" << 0 << "one\r\n";
}

void TstHistory::deletesLine() {
    QFETCH(QString, typed);
    QFETCH(int, index);
    QFETCH(QString, text);

    TMemo& memo = BareMemo(typed);
    memo.Lines->Delete(index);
    QCOMPARE(QString::fromStdString(memo.Lines->Text()), text);
}

// In this table -1 stands for adding a line, other values for the index to delete. The caret ends
// after the added text or where the deleted line began. With one-character breaks the four lines
// take 4 + 4 + 6 + 4 = 18 positions, and the third line starts at 4 + 4 = 8.
void TstHistory::changeMovesCaretAndDropsSelection_data() {
    QTest::addColumn<int>("deleted");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caret");

    QTest::newRow("add") << -1 << "one\r\ntwo\r\nthree\r\nrec\r\n" << 18;
    QTest::newRow("delete last") << 2 << "one\r\ntwo\r\n" << 8;
    QTest::newRow("delete middle") << 1 << "one\r\nthree\r\n" << 4;
    QTest::newRow("delete first") << 0 << "two\r\nthree\r\n" << 0;
}

void TstHistory::changeMovesCaretAndDropsSelection() {
    QFETCH(int, deleted);
    QFETCH(QString, text);
    QFETCH(int, caret);

    TMemo& memo = BareMemo("one\r\ntwo\r\nthree\r\n");
    QTextCursor selection = Box(memo)->textCursor();
    // Positions 1 to 6 run from inside "one" to inside "two". The selection lies wholly outside
    // the third line, so the row that deletes that line shows that even a change elsewhere drops
    // it.
    selection.setPosition(1);
    selection.setPosition(6, QTextCursor::KeepAnchor);
    Box(memo)->setTextCursor(selection);

    if (deleted < 0) {
        memo.Lines->Add("rec");
    } else {
        memo.Lines->Delete(deleted);
    }
    QCOMPARE(QString::fromStdString(memo.Lines->Text()), text);
    QVERIFY(!Box(memo)->textCursor().hasSelection());
    // Positions in the box count a line break as one character.
    QCOMPARE(Box(memo)->textCursor().position(), caret);
}

void TstHistory::changeCannotBeUndone_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("deleted");
    QTest::addColumn<QString>("text");

    QTest::newRow("add after typed line") << "X" << -1 << "X\r\nrec";
    QTest::newRow("add after typed lines") << "X\r\nY\r\n" << -1 << "X\r\nY\r\nrec\r\n";
    QTest::newRow("delete typed line") << "X\r\nY\r\n" << 1 << "X\r\n";
}

// A change made by the program cannot be undone, and it also cuts off the typing before it: after
// "X" and an added record, undo may not take the "X" back either. Both undo() and Ctrl+Z are tried
// because they enter the box by different routes.
void TstHistory::changeCannotBeUndone() {
    QFETCH(QString, typed);
    QFETCH(int, deleted);
    QFETCH(QString, text);

    TMemo& memo = BareMemo(typed);
    if (deleted < 0) {
        memo.Lines->Add("rec");
    } else {
        memo.Lines->Delete(deleted);
    }
    Box(memo)->undo();
    QCOMPARE(QString::fromStdString(memo.Lines->Text()), text);
    QTest::keyClick(Box(memo), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(QString::fromStdString(memo.Lines->Text()), text);

    // What the user types afterwards can still be undone, and only that.
    QTest::keyClicks(Box(memo), "typed");
    QCOMPARE(QString::fromStdString(memo.Lines->Text()), text + "typed");
    Box(memo)->undo();
    QCOMPARE(QString::fromStdString(memo.Lines->Text()), text);
}

// The column "shown" is what the box displays, with LF between lines, and "text" holds the
// code-page bytes with CR LF. Characters the code page has keep their place, such as the euro sign
// as byte 80; others turn into "?" in both, so the user sees what a save would hold.
void TstHistory::keepsToCodePage_data() {
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("entered");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QByteArray>("text");

    QTest::newRow("typed outside") << "typed" << QString::fromUtf8("Ω") << "?" << QByteArray("?");
    QTest::newRow("typed inside") << "typed" << QString::fromUtf8("é") << QString::fromUtf8("é")
                                  << QByteArray("\xe9");
    QTest::newRow("typed euro") << "typed" << QString::fromUtf8("€") << QString::fromUtf8("€")
                                << QByteArray("\x80");
    // The byte string is written in two pieces because a hex escape takes in every hex digit that
    // follows: in one piece, the "b" would become part of the escape.
    QTest::newRow("pasted") << "pasted" << QString::fromUtf8("aΩ€b\r\nЖ")
                            << QString::fromUtf8("a?€b\n?")
                            << QByteArray("a?\x80"
                                          "b\r\n?");
    QTest::newRow("input method") << "input method" << QString::fromUtf8("Ωé")
                                  << QString::fromUtf8("?é") << QByteArray("?\xe9");
}

void TstHistory::keepsToCodePage() {
    QFETCH(QString, way);
    QFETCH(QString, entered);
    QFETCH(QString, shown);
    QFETCH(QByteArray, text);

    TMemo& memo = BareMemo("");
    if (way == "typed") {
        // The event is built by hand with the character as its text. QTest::keyClicks passes
        // characters on as Latin-1, so it could not deliver an omega or a euro sign.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, entered);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, entered);
        QApplication::sendEvent(Box(memo), &press);
        QApplication::sendEvent(Box(memo), &release);
    } else if (way == "pasted") {
        QApplication::clipboard()->setText(entered);
        Box(memo)->paste();
    } else {
        // Committed input-method text reaches the box as an event of its own, not as a key press,
        // so a filter on key presses alone would let the omega through.
        QInputMethodEvent composed;
        composed.setCommitString(entered);
        QApplication::sendEvent(Box(memo), &composed);
    }
    // Compared as bytes, since a lone byte such as 80 or E9 is not valid UTF-8 and would be lost
    // in a conversion to QString.
    QCOMPARE(QByteArray::fromStdString(memo.Lines->Text()), text);
    QCOMPARE(Box(memo)->toPlainText(), shown);
}

// Qt by itself takes Shift+Enter as a line separator within the same block, which would leave the
// box one line short of the text. Here each of these Enter keys has to give a full CR LF.
void TstHistory::everyEnterBreaksLine_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");

    QTest::newRow("Enter") << int(Qt::Key_Return) << int(Qt::NoModifier);
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
    QTest::newRow("Shift+Enter") << int(Qt::Key_Return) << int(Qt::ShiftModifier);
    QTest::newRow("Ctrl+Enter") << int(Qt::Key_Return) << int(Qt::ControlModifier);
    QTest::newRow("Shift+keypad Enter")
        << int(Qt::Key_Enter) << int(Qt::KeypadModifier | Qt::ShiftModifier);
}

void TstHistory::everyEnterBreaksLine() {
    QFETCH(int, key);
    QFETCH(int, modifiers);

    TMemo& memo = BareMemo("X");
    QTest::keyClick(Box(memo), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    // The letter shows that the caret moved on to the new line. It also keeps the count
    // meaningful, as a bare break after "X" would still count as one line.
    QTest::keyClick(Box(memo), 'Y');
    QCOMPARE(memo.Lines->Text(), "X\r\nY");
    QCOMPARE(memo.Lines->Count(), 2);
}

void TstHistory::viewFollowsAppendsWithoutScrollBars() {
    TZelmof1& window = Window();
    QPlainTextEdit* box = Box(*window.Memo1);
    window.Memo1->Lines->Add(std::string(300, 'w'));
    for (int record = 0; record < 60; ++record) {
        Grade('a');
        // Each grade moves the sequence number on by one. Setting it back keeps the 60 records on
        // the same number, so the loop does not depend on how far the field can count.
        window.Edit5->SetText("001");
    }
    QCoreApplication::processEvents();

    // A long line scrolls sideways instead of wrapping, and the last record stays in view.
    QCOMPARE(box->document()->firstBlock().layout()->lineCount(), 1);
    QVERIFY(!box->verticalScrollBar()->isVisible());
    QVERIFY(!box->horizontalScrollBar()->isVisible());
    QVERIFY(box->viewport()->rect().contains(box->cursorRect()));
    // The document's character count includes the closing separator of its last block, so the last
    // position a caret can take is one less.
    QCOMPARE(box->textCursor().position(), box->document()->characterCount() - 1);
}

// Lines far above the end let their layout go as records are added; one scrolled back into view
// must be laid out and drawn again, and a long one still widen the list.
void TstHistory::longLineFarUpShownWhenScrolledTo() {
    TZelmof1& window = Window();
    QPlainTextEdit* box = Box(*window.Memo1);
    // These ten records fill blocks 0 to 9, so the long line is block 10. The 1,500 records after
    // it move it far above the view.
    AddRecords(*window.Memo1, 10);
    window.Memo1->Lines->Add(std::string(300, 'w'));
    AddRecords(*window.Memo1, 1500);
    QCoreApplication::processEvents();
    const QImage atTheEnd = box->viewport()->grab().toImage();

    box->verticalScrollBar()->setValue(5);
    // Grabbing paints the viewport, and painting is what lays out the visible lines. The layout
    // therefore has to be read after this; one that was let go would report no lines.
    const QImage atTheTop = box->viewport()->grab().toImage();
    const QTextLayout* longLine = box->document()->findBlockByNumber(10).layout();
    QCOMPARE(longLine->lineCount(), 1);
    QVERIFY(longLine->lineAt(0).naturalTextWidth() > box->viewport()->width());
    QVERIFY(box->horizontalScrollBar()->maximum() > 0);
    QVERIFY(atTheTop != atTheEnd);
}

void TstHistory::selectionHiddenWithoutFocus() {
    TZelmof1& window = Window();
    QPlainTextEdit* box = Box(*window.Memo1);
    Grade('a');
    Grade('b');
    // Takes a picture of the box with all its text selected or with the caret alone at the start,
    // so that two pictures differ by the highlight if one is drawn.
    auto view = [box](bool Selected) {
        QTextCursor cursor = box->textCursor();
        cursor.setPosition(0);
        if (Selected) {
            cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        }
        box->setTextCursor(cursor);
        return box->grab().toImage();
    };

    // The focused case comes first to prove that the comparison can see a selection at all.
    // Without it, the equality below would also hold for a box that never draws one.
    window.Memo1->SetFocus();
    QVERIFY(view(true) != view(false));
    window.Edit6->SetFocus();
    QCOMPARE(view(true), view(false));
}

void TstHistory::viewShowsWhatTheTextHolds_data() {
    QTest::addColumn<Steps>("steps");

    using enum Step;
    const Steps fullView = Times(40, Add);
    QTest::newRow("records up to and past a full view") << fullView;
    // One removal more than there are records: the last click meets an empty list.
    QTest::newRow("Remove Last back to an empty list") << fullView + Times(41, Remove);
    QTest::newRow("grades and removals in turn")
        << fullView + Steps{Grade,  Remove, Grade,  Remove, Grade, Grade,
                            Remove, Remove, Remove, Grade,  Grade};
    // The list goes from 40 records to 38 during the mixed steps, and the 30 removals then take it
    // down to 8. The scroll range shrinks while the view is above the end, so the view has to move
    // although the user did not scroll.
    QTest::newRow("changes while scrolled up")
        << fullView + Steps{ScrollUp, Add,    Remove, ScrollUp,    ScrollUp, Remove,
                            Remove,   Remove, Grade,  ScrollToEnd, ScrollUp} +
               Times(30, Remove);
    // A typed line is five letters and a break, six characters. The first Backspace removes only
    // the break, so the next typed line joins on as "TypedTyped"; the six that follow take the
    // break and the second word, leaving "Typed" as an open last line.
    QTest::newRow("typing and erasing at the end")
        << fullView + Steps{TypeLine,  Backspace, TypeLine,  Backspace, Backspace,
                            Backspace, Backspace, Backspace, Backspace, TypeLine,
                            Add,       Grade,     Remove,    Backspace};
    QTest::newRow("a selection, then records")
        << fullView + Steps{SelectAll, Add, Add, SelectAll, Remove, Remove};
    QTest::newRow("lines deleted at the end")
        << fullView + Steps{DeleteTwoLines, DeleteTwoLines, Add,           DeleteTwoLines,
                            ScrollToEnd,    ScrollUp,       DeleteTwoLines};
    QTest::newRow("a short list") << Steps{Add,    Add,    Remove, Add,    Add, Grade,
                                           Remove, Remove, Grade,  Remove, Add, DeleteTwoLines};
    // The twelve Remove100 steps take the history from 2,501 records down to 1,301, so the view is
    // checked while a long list shrinks far below the size it was filled to. The last one ends at
    // 1,201.
    QTest::newRow("a long history through Remove Last")
        << Steps{AddLongHistory, Grade, Remove, Grade, Remove, ScrollUp, Add} +
               Times(12, Remove100) + Steps{Grade, Add, Remove, Remove, Remove100};
    // These last rows let the user reach into a long history by click, wheel, selection and typing
    // between the program's own changes.
    QTest::newRow("a long history clicked into")
        << Steps{AddLongHistory, ClickIn, Add,    Add,   Grade,     Remove, ClickIn,
                 ScrollUp,       Add,     Remove, Wheel, SelectAll, Add};
    QTest::newRow("a long history wheeled up")
        << Steps{AddLongHistory, Wheel, Wheel, ScrollUp, Add, Grade, Wheel, ScrollToEnd};
    QTest::newRow("a long history typed into")
        << Steps{AddLongHistory, TypeLine, Backspace, TypeLine, Add, Grade, Remove, Add, Remove};
}

// After every change the box must show what Qt shows when it paints a box of the same text
// whole: the lines painted since are neither left stale nor missing.
void TstHistory::viewShowsWhatTheTextHolds() {
    QFETCH(Steps, steps);
    TZelmof1& window = Window();
    QPlainTextEdit* box = Box(*window.Memo1);
    QScrollBar* lines = box->verticalScrollBar();
    // Edits at the end as typing makes them, without moving the focus: a change of focus repaints
    // the whole box and would hide what a change left unpainted.
    const auto atEnd = [box](const std::function<void(QTextCursor&)>& Edit) {
        QTextCursor cursor(box->document());
        cursor.movePosition(QTextCursor::End);
        Edit(cursor);
    };
    // Reads the pixels already on the screen. Calling grab() on the box would make it paint itself
    // anew and so hide exactly the stale or missing lines this test looks for. The cut-out uses
    // widget coordinates, so one of them has to equal one pixel of the picture.
    const auto shown = [box] {
        QWidget* screenWindow = box->window();
        const QImage screen = screenWindow->screen()->grabWindow(screenWindow->winId()).toImage();
        return screen.copy(QRect(box->mapTo(screenWindow, QPoint()), box->size()))
            .convertToFormat(QImage::Format_RGB32);
    };
    // A window of its own: a widget added to the main window would repaint the box whole. It
    // shows the colours of an active window, as the box does, and the whole history, scrolled
    // to the same line.
    const auto paintedWhole = [box, lines, &window] {
        QPlainTextEdit whole;
        QPalette colours = box->palette();
        // The comparison box is never shown, so Qt paints it in the colours of an inactive window.
        // Copying each active brush over the inactive one makes its colours match those of the box
        // on the screen.
        for (int role = 0; role < QPalette::NColorRoles; ++role) {
            const auto colourRole = QPalette::ColorRole(role);
            colours.setBrush(QPalette::Inactive, colourRole,
                             colours.brush(QPalette::Active, colourRole));
        }
        whole.setPalette(colours);
        whole.resize(box->size());
        whole.setFont(box->font());
        // Wrapping and scroll bars have to be as in the history box: a wrapped line would shift
        // the lines below it, and a visible bar would take room from the viewport.
        whole.setLineWrapMode(QPlainTextEdit::NoWrap);
        whole.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        whole.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The text has to be set before the scroll value, because an empty box has no scroll range
        // and would hold the value at 0.
        whole.setPlainText(QString::fromStdString(window.Memo1->Lines->Text()));
        whole.verticalScrollBar()->setValue(lines->value());
        // Both pictures are brought to the same pixel format, so the comparison is about colours
        // and not about how an alpha channel is stored.
        return whole.grab().toImage().convertToFormat(QImage::Format_RGB32);
    };

    // Runs on over the whole row and is not lowered by removals. Records added by these steps are
    // numbered from 101 upwards without repeats, so a stale line cannot pass for the one that
    // belongs there.
    int record = 0;
    for (qsizetype step = 0; step < steps.size(); ++step) {
        switch (steps[step]) {
        case Step::Add:
            window.Memo1->Lines->Add("tkf0101a" + std::to_string(100 + ++record) + "a");
            break;
        case Step::Remove:
            RemoveLast();
            break;
        case Step::Grade:
            Grade('c');
            break;
        case Step::ScrollUp:
            // The scroll bar stops at its minimum, so this does nothing when the top is already in
            // view.
            lines->setValue(lines->value() - 3);
            break;
        case Step::ScrollToEnd:
            lines->setValue(lines->maximum());
            break;
        case Step::TypeLine:
            // U+2029 is Qt's paragraph separator, so inserting it starts a new block as Enter
            // would.
            atEnd([](QTextCursor& End) { End.insertText(QStringLiteral("Typed\u2029")); });
            break;
        case Step::Backspace:
            atEnd([](QTextCursor& End) { End.deletePreviousChar(); });
            break;
        case Step::DeleteTwoLines:
            atEnd([](QTextCursor& End) {
                // From the empty block after the last break, two blocks back is the start of the
                // last but one record, so two whole records go. If the text is open at the end,
                // the unfinished line goes along with the two lines before it.
                End.movePosition(QTextCursor::PreviousBlock, QTextCursor::KeepAnchor, 2);
                End.removeSelectedText();
            });
            break;
        case Step::SelectAll:
            box->selectAll();
            break;
        case Step::AddLongHistory:
            for (int added = 0; added < 2500; ++added) {
                window.Memo1->Lines->Add("tkf0101a" + std::to_string(100 + ++record) + "a");
            }
            break;
        case Step::Remove100:
            for (int removed = 0; removed < 100; ++removed) {
                RemoveLast();
            }
            break;
        case Step::ClickIn:
            QTest::mouseClick(box->viewport(), Qt::LeftButton, {},
                              box->viewport()->rect().center());
            // The click gives the box the focus and a caret. The comparison box has neither, so
            // the focus has to leave again before the pictures are taken.
            window.Edit6->SetFocus();
            break;
        case Step::Wheel:
            WheelUp(box);
            break;
        }
        // Lets waiting paint events run, so the screen shows the result of this step. The check is
        // made after each step and not just at the end, since a later full repaint could cover up
        // an earlier fault.
        QCoreApplication::processEvents();
        const QImage painted = paintedWhole();
        QVERIFY2(shown() == painted,
                 qPrintable(QStringLiteral("after step %1 of %2").arg(step + 1).arg(steps.size())));
    }
}

// The records are given as code-page bytes and the expected copies as Unicode. The no-break space
// has its own row because Qt's usual conversion to plain text turns it into an ordinary blank. The
// special bytes are added as separate characters, as the digits after them would otherwise be read
// into the hex escape.
void TstHistory::copiesTheTextExactly_data() {
    QTest::addColumn<std::string>("record");
    QTest::addColumn<QString>("copied");

    QTest::newRow("records") << std::string("tkf0101a001a") << "tkf0101a001a\ntkf0101a002a\n";
    QTest::newRow("a no-break space") << std::string("tk") + '\xA0' + "0101a001a"
                                      << QStringLiteral("tk\u00A00101a001a\ntkf0101a002a\n");
    QTest::newRow("a euro sign") << std::string("tk") + '\x80' + "0101a001a"
                                 << QStringLiteral("tk\u20AC0101a001a\ntkf0101a002a\n");
}

// What Ctrl+A and Ctrl+C put on the clipboard is the list's text, each line ended by LF as in
// Qt's own plain text, every character as the list holds it.
void TstHistory::copiesTheTextExactly() {
    QFETCH(std::string, record);
    QFETCH(QString, copied);
    TMemo& memo = BareMemo({});
    memo.Lines->Add(record);
    memo.Lines->Add("tkf0101a002a");
    QPlainTextEdit* box = Box(memo);

    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);

    const QMimeData* pasted = QApplication::clipboard()->mimeData();
    QVERIFY(pasted);
    // Plain text has to be the only format offered. Qt's own text boxes also offer HTML, and a
    // program that prefers it would paste something other than the exact characters.
    QCOMPARE(pasted->formats(), QStringList{"text/plain"});
    QCOMPARE(pasted->text(), copied);
    // The raw data is checked besides text() because other programs fetch the bytes, and those
    // have to be the same text in UTF-8.
    QCOMPARE(QString::fromUtf8(pasted->data("text/plain")), copied);
}

void TstHistory::copyKeepsTheTextAsCopied_data() {
    QTest::addColumn<QString>("change");

    QTest::newRow("a record added") << "add";
    QTest::newRow("Remove Last") << "remove last";
    QTest::newRow("the first line deleted") << "delete first";
    QTest::newRow("a letter typed over the selection") << "type";
    QTest::newRow("Backspace in the copied line") << "backspace";
    QTest::newRow("letters typed before the copied lines") << "type before";
    QTest::newRow("letters typed inside the copied lines") << "type inside";
    QTest::newRow("Delete at the end of a copied line") << "delete";
    QTest::newRow("the typing undone") << "undo";
    QTest::newRow("the copy pasted over the whole list") << "paste";
    QTest::newRow("text dropped inside the copied lines") << "drop";
    QTest::newRow("the list gone") << "destroy";
}

// The copy is made when it is pasted, yet it must paste what was selected at Ctrl+C, whatever
// the list went through since.
void TstHistory::copyKeepsTheTextAsCopied() {
    QFETCH(QString, change);
    TMemo& memo = BareMemo("typed");
    AddRecords(memo, 3);
    QPlainTextEdit* box = Box(memo);
    // From the middle of the first record to the middle of the last.
    QTextCursor selection(box->document());
    // Block 0 is "typed" and the records in blocks 1 to 3 are numbered 1001 to 1003. Three
    // characters in skips "tkf", so the copy begins at "0101a1001a"; two blocks on and five
    // characters right, it ends after "tkf01".
    selection.setPosition(box->document()->findBlockByNumber(1).position() + 3);
    selection.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor, 2);
    selection.movePosition(QTextCursor::Right, QTextCursor::KeepAnchor, 5);
    box->setTextCursor(selection);
    QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
    const QString copied = "0101a1001a\ntkf0101a1002a\ntkf01";

    if (change == "add") {
        AddRecords(memo, 1);
    } else if (change == "remove last") {
        // Deletes record 1003, in which the selection ends.
        memo.Lines->Delete(memo.Lines->Count() - 1);
    } else if (change == "delete first") {
        // The first deletion takes "typed" and the second takes record 1001, in which the
        // selection begins.
        memo.Lines->Delete(0);
        memo.Lines->Delete(0);
    } else if (change == "type") {
        QTest::keyClicks(box, "X");
    } else if (change == "backspace") {
        // Moving the caret drops the selection and goes to the start of record 1003. The first
        // Backspace joins it to the line above, and the one with Ctrl takes a whole word, so both
        // erase text that was copied.
        box->moveCursor(QTextCursor::StartOfBlock);
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClick(box, Qt::Key_Backspace, Qt::ControlModifier);
    } else if (change == "type before" || change == "type inside") {
        // Block 0 lies before the copied text, so typing there only shifts it; block 2 lies
        // inside, so the new letters and the break fall between copied characters.
        const int line = change == "type before" ? 0 : 2;
        box->setTextCursor(QTextCursor(box->document()->findBlockByNumber(line)));
        QTest::keyClicks(box, "YZ");
        QTest::keyClick(box, Qt::Key_Return);
    } else if (change == "delete") {
        QTextCursor end(box->document()->findBlockByNumber(1));
        end.movePosition(QTextCursor::EndOfBlock);
        box->setTextCursor(end);
        // Delete at the end of a line pulls the next line up, Ctrl+Delete takes a word, and Ctrl+K
        // is bound on some platforms to deleting the rest of the line. They are separate ways to
        // erase copied text.
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClick(box, Qt::Key_Delete, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_K, Qt::ControlModifier);
    } else if (change == "undo") {
        // Undo and redo change the document without new input. The letter over the selection is
        // undone, then the whole text is replaced, brought back and replaced again by the redo.
        QTest::keyClicks(box, "X");
        QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
        box->selectAll();
        QTest::keyClicks(box, "Y");
        QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    } else if (change == "drop") {
        QMimeData dropped;
        dropped.setText("dropped\n");
        const QRect line = box->cursorRect(QTextCursor(box->document()->findBlockByNumber(2)));
        // The rectangle is that of a caret at the start of record 1002, so a point 20 pixels to
        // its right falls within the copied text.
        const QPoint inside(line.right() + 20, line.center().y());
        QDragEnterEvent enter(inside, Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(box->viewport(), &enter);
        QDragMoveEvent move(inside, Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(box->viewport(), &move);
        QDropEvent drop(inside, Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(box->viewport(), &drop);
        // Proves that the drop really happened; an ignored drop would leave the text alone and the
        // final check would pass without testing anything.
        QVERIFY(drop.isAccepted());
        QVERIFY(box->toPlainText().contains("dropped"));
    } else if (change == "paste") {
        // Here the box is both source and target: the copied text has to be ready before the paste
        // takes the selected text away.
        box->selectAll();
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(box->toPlainText(), copied);
    } else {
        // The memo and its box are gone from here on, so what follows may only look at the
        // clipboard.
        bareForm.reset();
    }

    QCOMPARE(QApplication::clipboard()->text(), copied);
}

// A cut copies the text before it takes it away.
void TstHistory::cutTakesTheTextAway() {
    TMemo& memo = BareMemo({});
    AddRecords(memo, 2);
    QPlainTextEdit* box = Box(memo);

    box->selectAll();
    QTest::keyClick(box, Qt::Key_X, Qt::ControlModifier);

    QCOMPARE(memo.Lines->Count(), 0);
    QCOMPARE(QApplication::clipboard()->text(), "tkf0101a1000a\ntkf0101a1001a\n");
}

namespace {

// The context menu a right click opens on the widget, as a person gets it: open, with the
// items Qt's event handling put in it.
QMenu* OpenContextMenu(QWidget* Widget) {
    const QPoint point(5, 5);
    QContextMenuEvent click(QContextMenuEvent::Mouse, point, Widget->mapToGlobal(point));
    QApplication::sendEvent(Widget, &click);
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

QStringList ItemTexts(const QMenu& Menu) {
    QStringList texts;
    for (const QAction* action : Menu.actions()) {
        if (!action->isSeparator()) {
            // Qt puts the shortcut after a tab in the item's text, so "&Undo" followed by a tab
            // and its keys becomes just "&Undo". That keeps the expected lists free of
            // platform-dependent shortcuts.
            texts << action->text().section(QLatin1Char('\t'), 0, 0);
        }
    }
    return texts;
}

} // namespace

// The menu runs Cut after the right click has been handled: what it puts on the clipboard is
// still the text it took away.
void TstHistory::menuCutCopiesWhatItCuts() {
    TMemo& memo = BareMemo({});
    AddRecords(memo, 4);
    QPlainTextEdit* box = Box(memo);
    QTextCursor lines(box->document()->findBlockByNumber(1));
    // Selects blocks 1 and 2 with their breaks, which are records 1001 and 1002, and stops at the
    // start of block 3. Of the four records, 1000 and 1003 have to stay.
    lines.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor, 2);
    box->setTextCursor(lines);

    QMenu* menu = OpenContextMenu(box->viewport());
    QVERIFY(menu);
    const QList<QAction*> actions = menu->actions();
    // Checks that the menu has a Cut item with T as its letter before that key is pressed. Only
    // the start of the text is compared because a shortcut may follow.
    const auto cut = std::find_if(actions.begin(), actions.end(), [](const QAction* Action) {
        return Action->text().startsWith(QLatin1String("Cu&t"));
    });
    QVERIFY(cut != actions.end());
    QTest::keyClick(menu, Qt::Key_T);

    QCOMPARE(memo.Lines->Count(), 2);
    QCOMPARE(QApplication::clipboard()->text(), "tkf0101a1001a\ntkf0101a1002a\n");
}

void TstHistory::contextMenuItems_data() {
    QTest::addColumn<QString>("box");
    QTest::newRow("a code field") << "Edit1";
    QTest::newRow("the grade field") << "Edit6";
    QTest::newRow("the history list") << "Memo1";
}

// An edit control's menu has no Redo.
void TstHistory::contextMenuItems() {
    QFETCH(QString, box);
    TZelmof1& window = Window();
    // The history box takes its context menu event on its viewport, while the single-line fields
    // take it on the widget itself.
    QWidget* widget = box == "Memo1"   ? Box(*window.Memo1)->viewport()
                      : box == "Edit1" ? WidgetOf(*window.Edit1)
                                       : WidgetOf(*window.Edit6);
    QMenu* menu = OpenContextMenu(widget);
    QVERIFY(menu);
    const QStringList texts = ItemTexts(*menu);
    // Closed before the comparison, because a failed QCOMPARE leaves the function at once and the
    // popup would stay open.
    menu->close();
    QCOMPARE(texts, QStringList({"&Undo", "Cu&t", "&Copy", "&Paste", "Delete", "Select All"}));
}

void TstHistory::removeLastOnEmptyListDoesNothing() {
    TZelmof1& window = Window();
    RemoveLast();
    QCOMPARE(window.Memo1->Lines->Text(), "");
    QVERIFY(!window.buSave->Enabled());
}

// Follows the Save button and the sequence number through removals. Three grades use up 001 to
// 003, and taking records away does not give their numbers back, so the next grade is 004 even in
// an emptied list. Save stays enabled throughout, even after a click on the empty list.
void TstHistory::removeLastAfterThreeCommits() {
    TZelmof1& window = Window();
    Grade('a');
    Grade('b');
    Grade('c');
    QCOMPARE(window.Memo1->Lines->Count(), 3);

    RemoveLast();
    QCOMPARE(window.Memo1->Lines->Text(), "tkf0101a001a\r\ntkf0101a002b\r\n");
    QVERIFY(window.buSave->Enabled());
    // The sequence number goes on where it was.
    QCOMPARE(window.Edit5->Text(), "004");

    RemoveLast();
    RemoveLast();
    QCOMPARE(window.Memo1->Lines->Text(), "");
    RemoveLast();
    QCOMPARE(window.Memo1->Lines->Text(), "");
    QVERIFY(window.buSave->Enabled());

    Grade('d');
    QCOMPARE(window.Memo1->Lines->Text(), "tkf0101a004d\r\n");
}

void TstHistory::removeLastAfterSaveKeepsSaveDisabled() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const std::string file = folder.filePath("history.txt").toStdString();
    // Answers the save dialog that the click on Save opens, so it has to be in place before that
    // click. It holds a reference to the local path and may be called only while this function
    // runs.
    ModalAnswers().SaveDialog = [&](const std::string&) { return file; };
    TZelmof1& window = Window();
    Grade('a');
    Grade('b');
    QTest::mouseClick(WidgetOf(*window.buSave), Qt::LeftButton);
    QVERIFY(!window.buSave->Enabled());

    RemoveLast();
    QCOMPARE(window.Memo1->Lines->Text(), "tkf0101a001a\r\n");
    // The removal changes the text after the save, yet Save stays off. Together with the test
    // before it, this shows that Remove Last leaves the button as it finds it, enabled or not.
    QVERIFY(!window.buSave->Enabled());
}

// A typed "X" has no break, so the record committed after it is left open at the end. Removing
// that record leaves the break after "X", and the next commit therefore ends in CR LF again.
void TstHistory::commitAfterTypedLastLine() {
    TZelmof1& window = Window();
    window.Memo1->SetFocus();
    QTest::keyClick(Box(*window.Memo1), 'X');

    Grade('a');
    QCOMPARE(window.Memo1->Lines->Text(), "X\r\ntkf0101a001a");
    QCOMPARE(window.Memo1->Lines->Count(), 2);

    RemoveLast();
    QCOMPARE(window.Memo1->Lines->Text(), "X\r\n");
    QCOMPARE(window.Memo1->Lines->Count(), 1);

    Grade('b');
    QCOMPARE(window.Memo1->Lines->Text(), "X\r\ntkf0101a002b\r\n");
}

void TstHistory::removeLastTakesTypedBlankLineFirst() {
    TZelmof1& window = Window();
    Grade('a');
    window.Memo1->SetFocus();
    // Goes to the very end first, so that Enter adds a blank line instead of splitting the record.
    QTest::keyClick(Box(*window.Memo1), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(Box(*window.Memo1), Qt::Key_Return);
    QCOMPARE(window.Memo1->Lines->Text(), "tkf0101a001a\r\n\r\n");
    QCOMPARE(window.Memo1->Lines->Count(), 2);

    RemoveLast();
    QCOMPARE(window.Memo1->Lines->Text(), "tkf0101a001a\r\n");
    RemoveLast();
    QCOMPARE(window.Memo1->Lines->Text(), "");
}

void TstHistory::typingNeverEnablesSave() {
    TZelmof1& window = Window();
    QPlainTextEdit* box = Box(*window.Memo1);
    window.Memo1->SetFocus();
    QTest::keyClicks(box, "tkf0101a001a");
    QTest::keyClick(box, Qt::Key_Return);
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClick(box, Qt::Key_Home);
    QTest::keyClick(box, Qt::Key_Delete);
    QApplication::clipboard()->setText("pasted\r\n");
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    box->paste();
    QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
    // Delete at the start leaves "kf0101a001a". Two pastes put "pasted" on two lines before it,
    // making three, and Ctrl+Z takes one paste back, which leaves two lines.
    QCOMPARE(window.Memo1->Lines->Count(), 2);
    QVERIFY(!window.buSave->Enabled());

    RemoveLast();
    QVERIFY(!window.buSave->Enabled());
}

void TstHistory::textStaysTrueThroughMixedChanges_data() {
    QTest::addColumn<int>("records");

    QTest::newRow("a short history") << 0;
    QTest::newRow("a long history") << 2500;
}

// The text handed to a save is kept up to date by the program's own changes; mixed with the
// user's typing in any order it must still be, line for line, what the box shows. A long
// history may be held by the box in part: the rest comes into it when the user reaches in.
void TstHistory::textStaysTrueThroughMixedChanges() {
    QFETCH(int, records);
    TZelmof1& window = Window();
    QPlainTextEdit* box = Box(*window.Memo1);
    AddRecords(*window.Memo1, records);
    // Rebuilds the text from the box's blocks with CR LF between them. An empty last block adds
    // nothing but the break before it, which gives the closing CR LF of a finished last line.
    const auto shown = [box] {
        std::string text;
        for (QTextBlock line = box->document()->begin(); line.isValid(); line = line.next()) {
            if (line != box->document()->begin()) {
                text += "\r\n";
            }
            text += ToAnsi(line.text());
        }
        return text;
    };
    // Counts lines from the text alone, as a check on Count(): "X\r\nY" has one break and open
    // text, so 2; "X\r\n" has 1; an empty text has 0. The search moves on by two to get past both
    // characters of a break.
    const auto linesOf = [](const std::string& Text) {
        int lines = 0;
        for (std::size_t lineBreak = Text.find("\r\n"); lineBreak != std::string::npos;
             lineBreak = Text.find("\r\n", lineBreak + 2)) {
            ++lines;
        }
        return lines + (Text.empty() || Text.ends_with("\r\n") ? 0 : 1);
    };
    // Several entries hold a CR, an LF or both inside what is added as one line, so the text and
    // the box have to agree on where such a line breaks.
    const char* const lines[] = {"tkf0101a001a", "", "x\ry", "a\nb", "c\r\nd", "\r", " "};
    // The seed is fixed and the generator's output is laid down by the C++ standard, so the same
    // draws come up in each run and a reported step number can be reached again.
    std::mt19937 random(1);
    for (int step = 0; step < 3000; ++step) {
        const int count = window.Memo1->Lines->Count();
        const auto operation = random() % 15;
        if (operation < 4) {
            window.Memo1->Lines->Add(lines[random() % std::size(lines)]);
        } else if (operation < 7 && count > 0) {
            window.Memo1->Lines->Delete(count - 1);
        } else if (operation < 8 && count > 0) {
            window.Memo1->Lines->Delete(static_cast<int>(random() % count));
        } else if (operation < 9) {
            box->setFocus();
            QTextCursor cursor = box->textCursor();
            // The remainder lies between 0 and the character count less one, which are exactly the
            // positions a caret can take.
            cursor.setPosition(static_cast<int>(random() % box->document()->characterCount()));
            box->setTextCursor(cursor);
            // QtTest turns the carriage return into a press of the Return key, so about half of
            // these steps break a line and the others type a letter.
            QTest::keyClicks(box, random() % 2 ? QStringLiteral("Q") : QStringLiteral("\r"));
        } else if (operation < 10) {
            QTest::keyClick(box, Qt::Key_Backspace);
        } else if (operation < 11) {
            // With the focus away, the program's next changes meet a box the user is not in, as
            // they do while grading.
            window.Edit6->SetFocus();
        } else if (operation < 12) {
            // Mixes a bare LF, a character outside Latin-1 and a CR LF in one paste.
            QApplication::clipboard()->setText(QStringLiteral("p1\np\u20AC2\r\n"));
            QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        } else if (operation < 13) {
            QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
        } else if (operation < 14) {
            QTextCursor cursor = box->textCursor();
            // Stretches a selection from the old anchor to a random place, so the letter typed
            // next replaces text that may span many lines.
            cursor.setPosition(static_cast<int>(random() % box->document()->characterCount()),
                               QTextCursor::KeepAnchor);
            box->setTextCursor(cursor);
            QTest::keyClicks(box, QStringLiteral("S"));
        } else if (random() % 4 == 0) {
            // Qt's context menu types its control characters past the box's own input.
            box->textCursor().insertText(QStringLiteral("\u200E"));
        }
        const std::string text = window.Memo1->Lines->Text();
        // Compared from the end, because a long history may be in the box only as its last part.
        // What the box does show still has to match the end of the text exactly.
        QVERIFY2(text.ends_with(shown()), qPrintable(QStringLiteral("step %1").arg(step)));
        QCOMPARE(window.Memo1->Lines->Count(), linesOf(text));
        // At every hundredth step the box gets the focus, which has to bring in whatever it did
        // not hold. From then on the whole text is compared, not just its end.
        if (step % 100 == 99) {
            box->setFocus();
            QCOMPARE(text, shown());
        }
    }
}

// Supplies main() with the QApplication that the widgets need. The moc output is included after it
// because the test class, with its Q_OBJECT, is declared in a source file and not in a header.
QTEST_MAIN(TstHistory)
#include "tst_history.moc"
