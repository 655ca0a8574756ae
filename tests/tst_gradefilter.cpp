/*
 * Sends text to the grade field by key clicks, hand-made key events, input method events and
 * paste, and compares the field and the caption of laWarn afterwards. Single characters are
 * filtered: a to e pass, 1 to 5 become those letters, and the rest is refused with a warning. Keys
 * without a character and direct pastes go past the filter. The tests call PileUp first, which
 * leaves known grades in the field and the cursor behind them.
 */
#include "support/MainWindow.h"
#include "toolkit/Widgets.h"
#include "ui/Zelmou1.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>
#include <QTestEventList>

#include <string>

// Keys typed into the grade field Edit6 of the real window. With Edit4 emptied the code fields
// are invalid, so accepted grades stay in the field instead of being committed.
class TstGradeFilter : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void acceptsGrades_data();
    void acceptsGrades();
    void refusesOtherCharacters_data();
    void refusesOtherCharacters();
    void refusesControlCharacters_data();
    void refusesControlCharacters();
    void leavesKeysWithoutCharacterUnfiltered_data();
    void leavesKeysWithoutCharacterUnfiltered();
    void leavesContextMenuPasteUnfiltered();
    void filtersInputMethodTextCharacterByCharacter();

private:
    QLineEdit* Grade() const { return static_cast<QLineEdit*>(WidgetOf(*form->Edit6)); }
    // Makes the code fields invalid and types the grades, so that they pile up in Edit6.
    void PileUp(const char* Grades);
    // An empty caption means that no warning is up.
    std::string Warning() const { return form->laWarn->Caption(); }

    MainWindowFixture form;
};

namespace {

const std::string warning = "Only a,b,c,d or e allowed";

} // namespace

void TstGradeFilter::init() {
    form.Start();
    QVERIFY(form.Show());
    QVERIFY(Grade()->hasFocus());
}

void TstGradeFilter::cleanup() {
    form.Finish();
}

void TstGradeFilter::PileUp(const char* Grades) {
    // Edit4 must be emptied before the keys are sent; otherwise the first grade would be committed
    // and leave the field.
    form->Edit4->SetText("");
    QTest::keyClicks(Grade(), Grades);
    // Grades has to consist of the letters a to e: digits would come back as letters and fail this
    // compare.
    QCOMPARE(Grade()->text(), QString(Grades));
}

void TstGradeFilter::acceptsGrades_data() {
    // Key and modifiers travel as int and are cast back in the test.
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("grade");

    QTest::newRow("a") << int(Qt::Key_A) << int(Qt::NoModifier) << "a";
    QTest::newRow("b") << int(Qt::Key_B) << int(Qt::NoModifier) << "b";
    QTest::newRow("c") << int(Qt::Key_C) << int(Qt::NoModifier) << "c";
    QTest::newRow("d") << int(Qt::Key_D) << int(Qt::NoModifier) << "d";
    QTest::newRow("e") << int(Qt::Key_E) << int(Qt::NoModifier) << "e";
    // The digits 1 to 5 stand for the letters in order, so 3 gives c.
    QTest::newRow("1 is a") << int(Qt::Key_1) << int(Qt::NoModifier) << "a";
    QTest::newRow("2 is b") << int(Qt::Key_2) << int(Qt::NoModifier) << "b";
    QTest::newRow("3 is c") << int(Qt::Key_3) << int(Qt::NoModifier) << "c";
    QTest::newRow("4 is d") << int(Qt::Key_4) << int(Qt::NoModifier) << "d";
    QTest::newRow("5 is e") << int(Qt::Key_5) << int(Qt::NoModifier) << "e";
    QTest::newRow("keypad 3 is c") << int(Qt::Key_3) << int(Qt::KeypadModifier) << "c";
}

void TstGradeFilter::acceptsGrades() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, grade);

    PileUp("a");
    // A refused key puts the warning up first. Without it, the empty caption checked at the end
    // would prove nothing about the accepted key.
    QTest::keyClick(Grade(), 'x');
    QCOMPARE(Warning(), warning);

    QTest::keyClick(Grade(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(Grade()->text(), "a" + grade);
    QCOMPARE(Warning(), std::string());
}

void TstGradeFilter::refusesOtherCharacters_data() {
    QTest::addColumn<QString>("typed");

    // Capitals are refused, not turned into small letters.
    QTest::newRow("capital C") << "C";
    QTest::newRow("capital A") << "A";
    QTest::newRow("capital B") << "B";
    QTest::newRow("capital D") << "D";
    QTest::newRow("capital E") << "E";
    QTest::newRow("f") << "f";
    QTest::newRow("z") << "z";
    QTest::newRow("6") << "6";
    QTest::newRow("0") << "0";
    QTest::newRow("blank") << " ";
    QTest::newRow("full stop") << ".";
    QTest::newRow("e acute") << QString::fromUtf8("é");
    QTest::newRow("outside the code page") << QString::fromUtf8("Ω");
}

void TstGradeFilter::refusesOtherCharacters() {
    QFETCH(QString, typed);

    PileUp("ab");
    // The events are built by hand because QTest::keyClick takes a key code or a plain char and
    // could not deliver a character such as Ω. With Key_unknown, only the text tells what was
    // typed.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, typed);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, typed);
    QApplication::sendEvent(Grade(), &press);
    QApplication::sendEvent(Grade(), &release);
    QCOMPARE(Grade()->text(), "ab");
    QCOMPARE(Warning(), warning);

    // The warning stays until the next accepted key.
    QTest::keyClick(Grade(), 'q');
    QCOMPARE(Warning(), warning);
    QTest::keyClick(Grade(), '3');
    QCOMPARE(Grade()->text(), "abc");
    QCOMPARE(Warning(), std::string());
}

// Backspace, Enter, Escape and letters with Ctrl are treated like a wrong letter: text, selection
// and clipboard stay as they were and the warning appears.
void TstGradeFilter::refusesControlCharacters_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("selected");

    QTest::newRow("Backspace") << int(Qt::Key_Backspace) << int(Qt::NoModifier) << false;
    QTest::newRow("Backspace on a selection")
        << int(Qt::Key_Backspace) << int(Qt::NoModifier) << true;
    QTest::newRow("Shift+Backspace") << int(Qt::Key_Backspace) << int(Qt::ShiftModifier) << false;
    QTest::newRow("Ctrl+Backspace") << int(Qt::Key_Backspace) << int(Qt::ControlModifier) << false;
    QTest::newRow("Enter") << int(Qt::Key_Return) << int(Qt::NoModifier) << false;
    QTest::newRow("Ctrl+Enter") << int(Qt::Key_Return) << int(Qt::ControlModifier) << false;
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << false;
    QTest::newRow("Escape") << int(Qt::Key_Escape) << int(Qt::NoModifier) << false;
    QTest::newRow("Ctrl+V") << int(Qt::Key_V) << int(Qt::ControlModifier) << false;
    QTest::newRow("Ctrl+V on a selection") << int(Qt::Key_V) << int(Qt::ControlModifier) << true;
    // The selection gives Ctrl+X something to cut; if it got through, the clipboard would hold ab
    // instead of dd.
    QTest::newRow("Ctrl+X") << int(Qt::Key_X) << int(Qt::ControlModifier) << true;
    QTest::newRow("Ctrl+Z") << int(Qt::Key_Z) << int(Qt::ControlModifier) << false;
    QTest::newRow("Ctrl+Shift+Z") << int(Qt::Key_Z) << int(Qt::ControlModifier | Qt::ShiftModifier)
                                  << false;
    QTest::newRow("Ctrl+Y") << int(Qt::Key_Y) << int(Qt::ControlModifier) << false;
    QTest::newRow("Ctrl+K") << int(Qt::Key_K) << int(Qt::ControlModifier) << false;
    QTest::newRow("Ctrl+H") << int(Qt::Key_H) << int(Qt::ControlModifier) << false;
    // A alone is a grade key, but with Ctrl it must neither add a grade nor select the text.
    QTest::newRow("Ctrl+A") << int(Qt::Key_A) << int(Qt::ControlModifier) << false;
}

void TstGradeFilter::refusesControlCharacters() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, selected);

    // Each of these keys would change the text or the selection if it reached the box: there
    // are typed grades to undo, to cut, to erase and to paste over.
    PileUp("ab");
    if (selected) {
        Grade()->selectAll();
    }
    // Differs from the field's ab, so both a paste into the field and a cut or copy out of it
    // would show.
    QApplication::clipboard()->setText("dd");

    QTest::keyClick(Grade(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(Grade()->text(), "ab");
    QCOMPARE(Grade()->hasSelectedText(), selected);
    QCOMPARE(Warning(), warning);
    QCOMPARE(QApplication::clipboard()->text(), "dd");

    // Shows that selection and cursor are untouched: with ab still selected, e replaces it, and
    // otherwise e is added at the end to give abe.
    QTest::keyClick(Grade(), 'e');
    QCOMPARE(Grade()->text(), selected ? "e" : "abe");
    QCOMPARE(Warning(), std::string());
}

// Each row starts with abc in the field, the cursor behind it and zz on the clipboard. A clipboard
// column of zz therefore means that the keys left it alone.
void TstGradeFilter::leavesKeysWithoutCharacterUnfiltered_data() {
    // clang-format off
    QTest::addColumn<QTestEventList>("keys");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("clipboard");

    QTestEventList deleteFirst;
    deleteFirst.addKeyClick(Qt::Key_Home);
    deleteFirst.addKeyClick(Qt::Key_Delete);
    QTest::newRow("Home, Delete") << deleteFirst << "bc" << "zz";

    QTestEventList deleteMiddle;
    deleteMiddle.addKeyClick(Qt::Key_Left);
    deleteMiddle.addKeyClick(Qt::Key_Left);
    deleteMiddle.addKeyClick(Qt::Key_Delete);
    // Two steps left of the end the cursor stands between a and b, so Delete takes b.
    QTest::newRow("Left, Left, Delete") << deleteMiddle << "ac" << "zz";

    QTestEventList deleteAfterRight;
    deleteAfterRight.addKeyClick(Qt::Key_Home);
    deleteAfterRight.addKeyClick(Qt::Key_Right);
    deleteAfterRight.addKeyClick(Qt::Key_Delete);
    QTest::newRow("Home, Right, Delete") << deleteAfterRight << "ac" << "zz";

    QTestEventList deleteAtEnd;
    deleteAtEnd.addKeyClick(Qt::Key_Home);
    deleteAtEnd.addKeyClick(Qt::Key_End);
    deleteAtEnd.addKeyClick(Qt::Key_Delete);
    QTest::newRow("Home, End, Delete does nothing") << deleteAtEnd << "abc" << "zz";

    QTestEventList paste;
    paste.addKeyClick(Qt::Key_Insert, Qt::ShiftModifier);
    // The pasted zz stays in the field although a typed z is refused.
    QTest::newRow("Shift+Insert pastes") << paste << "abczz" << "zz";

    QTestEventList copy;
    copy.addKeyClick(Qt::Key_Home, Qt::ShiftModifier);
    copy.addKeyClick(Qt::Key_Insert, Qt::ControlModifier);
    QTest::newRow("Shift+Home, Ctrl+Insert copies") << copy << "abc" << "abc";

    QTestEventList cut;
    cut.addKeyClick(Qt::Key_Left, Qt::ShiftModifier);
    cut.addKeyClick(Qt::Key_Delete, Qt::ShiftModifier);
    // Only the c is selected, so ab remains and c replaces zz on the clipboard.
    QTest::newRow("Shift+Left, Shift+Delete cuts") << cut << "ab" << "c";
    // clang-format on
}

void TstGradeFilter::leavesKeysWithoutCharacterUnfiltered() {
    QFETCH(QTestEventList, keys);
    QFETCH(QString, text);
    QFETCH(QString, clipboard);

    PileUp("abc");
    QApplication::clipboard()->setText("zz");

    keys.simulate(Grade());
    QCOMPARE(Grade()->text(), text);
    QCOMPARE(QApplication::clipboard()->text(), clipboard);
    // Passing the filter by must not raise the warning either.
    QCOMPARE(Warning(), std::string());
}

void TstGradeFilter::leavesContextMenuPasteUnfiltered() {
    PileUp("ab");
    // Typed singly, the capital C, the 6 and the blank would be refused; pasted, the text arrives
    // whole and unchanged.
    QApplication::clipboard()->setText("C6 ?");

    Grade()->paste();
    QCOMPARE(Grade()->text(), "abC6 ?");
    QCOMPARE(Warning(), std::string());
}

void TstGradeFilter::filtersInputMethodTextCharacterByCharacter() {
    PileUp("a");

    QInputMethodEvent composed;
    // Each character is filtered on its own: 2 becomes b, x is dropped and 3 becomes c, so a grows
    // to abc. The accepted 3 comes last and clears the warning that x raised.
    composed.setCommitString("2x3");
    QApplication::sendEvent(Grade(), &composed);
    QCOMPARE(Grade()->text(), "abc");
    QCOMPARE(Warning(), std::string());

    // Here the refused character comes last: 4 adds d, then C is dropped and its warning stays.
    composed.setCommitString("4C");
    QApplication::sendEvent(Grade(), &composed);
    QCOMPARE(Grade()->text(), "abcd");
    QCOMPARE(Warning(), warning);
}

QTEST_MAIN(TstGradeFilter)
#include "tst_gradefilter.moc"
