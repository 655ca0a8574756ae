/*
 * Types and clicks in the main window's five code fields and its grade field, Edit6, and checks
 * how they act on each other. A code field is valid when its text has the required length (2, 3,
 * 2, 1 and 3 characters for Edit1 to Edit5), whatever the characters are, and its colour shows
 * this. While one is invalid, typed grades stay pending in Edit6; a change that gives a code field
 * its required length throws them away. The helpers at the top send real key events, so the form
 * reacts as it does to a user, and init shows a form for each row.
 */
#include "support/MainWindow.h"
#include "support/StdStringOutput.h"
#include "toolkit/ModalSeam.h"
#include "toolkit/Widgets.h"
#include "ui/Colors.h"
#include "ui/Zelmou1.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <string>
#include <utility>

namespace {

// The tables name fields by text because a _data function runs before init has started the form
// for its rows. An unknown name gives null, which the callers do not check, so a new row has to
// use one of these six names.
TEdit* FieldNamed(const TZelmof1& Form, const QString& Name) {
    const std::pair<const char*, TEdit*> fields[] = {{"Edit1", Form.Edit1}, {"Edit2", Form.Edit2},
                                                     {"Edit3", Form.Edit3}, {"Edit4", Form.Edit4},
                                                     {"Edit5", Form.Edit5}, {"Edit6", Form.Edit6}};
    for (const auto& [name, field] : fields) {
        if (Name == QLatin1String(name)) {
            return field;
        }
    }
    return nullptr;
}

// Reaches the Qt widget behind a field for its caret and selection. The cast gives null if that
// widget is not a QLineEdit.
QLineEdit* BoxOf(const TEdit* Field) {
    return qobject_cast<QLineEdit*>(WidgetOf(*Field));
}

// Types each character as its key would, also those without a key of their own on Qt Test's
// keyboard.
void TypeInto(TEdit* Field, const QString& Text) {
    QWidget* box = WidgetOf(*Field);
    box->setFocus(Qt::OtherFocusReason);
    for (const QChar character : Text) {
        if (character.unicode() < 0x80) {
            QTest::keyClick(box, static_cast<char>(character.unicode()));
        } else {
            QTest::sendKeyEvent(QTest::Click, box, Qt::Key(character.toUpper().unicode()),
                                QString(character), Qt::NoModifier);
        }
    }
}

// Replaces the whole text as a user does: select it all, then type over it.
void Retype(TEdit* Field, const QString& Text) {
    BoxOf(Field)->selectAll();
    // Nothing can be typed over the selection when the new text is empty, so Delete removes it.
    // Any other text is built up key by key and passes through shorter lengths: "tkx" in Edit1 is
    // valid for a moment at "tk".
    if (Text.isEmpty()) {
        WidgetOf(*Field)->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(WidgetOf(*Field), Qt::Key_Delete);
        return;
    }
    TypeInto(Field, Text);
}

// Joins the codes in the order of a history line: "tk", "f01", "01", "a", "001" and the grade a
// give tkf0101a001a. It has to be called before the grade is typed, because a commit can move
// Edit5 on to the next number.
std::string RecordOf(const TZelmof1& Form, char Grade) {
    return Form.Edit1->Text() + Form.Edit2->Text() + Form.Edit3->Text() + Form.Edit4->Text() +
           Form.Edit5->Text() + Grade;
}

} // namespace

class TstCodeFields : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void validityFollowsTheLength_data();
    void validityFollowsTheLength();
    void deletingAThirdCharacterMakesEdit1ValidAgain();
    void changeToTheRequiredLengthDiscardsAPendingGrade_data();
    void changeToTheRequiredLengthDiscardsAPendingGrade();
    void emptiedEdit4TakesAnySingleCharacter_data();
    void emptiedEdit4TakesAnySingleCharacter();
    void clickIntoACodeFieldSelectsItsText_data();
    void clickIntoACodeFieldSelectsItsText();
    void clickIntoTheGradeFieldOnlyPlacesTheCaret();

private:
    MainWindowFixture form;
};

void TstCodeFields::init() {
    form.Start();
    // The window has to be visible for the focus and the clicks to work. When this check fails in
    // init, Qt Test does not run the test function.
    QVERIFY(form.Show());
}

void TstCodeFields::cleanup() {
    form.Finish();
}

void TstCodeFields::validityFollowsTheLength_data() {
    // clang-format off
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");

    QTest::newRow("Edit1 three characters") << "Edit1" << "tkx" << false;
    QTest::newRow("Edit1 one character") << "Edit1" << "t" << false;
    QTest::newRow("Edit1 empty") << "Edit1" << "" << false;
    // Blanks count like any other character.
    QTest::newRow("Edit1 two blanks") << "Edit1" << "  " << true;
    QTest::newRow("Edit1 punctuation") << "Edit1" << "!?" << true;
    QTest::newRow("Edit1 capitals") << "Edit1" << "TK" << true;
    // Lengths are counted in characters: the accented letter and the digit make two, though UTF-8
    // would need three bytes.
    QTest::newRow("Edit1 accented letter and digit") << "Edit1" << "\u00e91" << true;
    QTest::newRow("Edit2 two characters") << "Edit2" << "f0" << false;
    QTest::newRow("Edit2 four characters") << "Edit2" << "f012" << false;
    QTest::newRow("Edit2 three blanks") << "Edit2" << "   " << true;
    QTest::newRow("Edit2 with a blank inside") << "Edit2" << "a b" << true;
    QTest::newRow("Edit3 one character") << "Edit3" << "1" << false;
    QTest::newRow("Edit3 three characters") << "Edit3" << "012" << false;
    QTest::newRow("Edit3 letter and blank") << "Edit3" << "x " << true;
    QTest::newRow("Edit4 empty") << "Edit4" << "" << false;
    QTest::newRow("Edit4 two characters") << "Edit4" << "ab" << false;
    QTest::newRow("Edit4 euro sign") << "Edit4" << "\u20ac" << true;
    QTest::newRow("Edit5 four digits") << "Edit5" << "1000" << false;
    QTest::newRow("Edit5 two digits") << "Edit5" << "12" << false;
    QTest::newRow("Edit5 letters") << "Edit5" << "abc" << true;
    QTest::newRow("Edit5 blank and digits") << "Edit5" << " 12" << true;
    // Edit5 need not hold a plain number; three characters are enough.
    QTest::newRow("Edit5 negative") << "Edit5" << "-05" << true;
    QTest::newRow("Edit5 letters and accented letter") << "Edit5" << "ab\u00e9" << true;
    // clang-format on
}

void TstCodeFields::validityFollowsTheLength() {
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(bool, valid);

    TEdit* edited = FieldNamed(*form, field);

    Retype(edited, text);

    // Shows that the box took all of the text, too long or not. Otherwise the colour would be
    // judged for a different text.
    QCOMPARE(BoxOf(edited)->text(), text);
    QCOMPARE(edited->Color(), valid ? clLime : clLightRed);
    // The flag agrees with the colour: a grade commits only while every field is valid.
    const std::string record = RecordOf(*form, 'a');
    TypeInto(form->Edit6, "a");
    // An invalid field leaves the history empty and the grade where it was typed; a valid set of
    // codes moves the grade into the history and empties the field.
    QCOMPARE(form->Memo1->Lines->Text(), valid ? record + "\r\n" : "");
    QCOMPARE(form->Edit6->Text(), valid ? "" : "a");
    QCOMPARE(form->buSave->Enabled(), valid);
}

void TstCodeFields::deletingAThirdCharacterMakesEdit1ValidAgain() {
    BoxOf(form->Edit1)->setFocus();
    // Puts the caret at the end without selecting, so that the next key is added and makes "tkx".
    BoxOf(form->Edit1)->end(false);

    TypeInto(form->Edit1, "x");
    QCOMPARE(form->Edit1->Color(), clLightRed);
    TypeInto(form->Edit6, "ab");
    QCOMPARE(form->Edit6->Text(), "ab");
    BoxOf(form->Edit1)->end(false);
    // Back at two characters Edit1 is valid, yet the pending "ab" is dropped and not committed.
    QTest::keyClick(WidgetOf(*form->Edit1), Qt::Key_Backspace);

    QCOMPARE(form->Edit1->Text(), "tk");
    QCOMPARE(form->Edit1->Color(), clLime);
    QCOMPARE(form->Edit6->Text(), "");
    QCOMPARE(form->Memo1->Lines->Text(), "");
    QVERIFY(!form->buSave->Enabled());
    // Every field is valid again and the next grade commits.
    TypeInto(form->Edit6, "c");
    QCOMPARE(form->Memo1->Lines->Text(), "tkf0101a001c\r\n");
}

void TstCodeFields::changeToTheRequiredLengthDiscardsAPendingGrade_data() {
    // clang-format off
    QTest::addColumn<QString>("broken");
    // First broken gets an extra x, so that grades stay pending; then changed is edited. position
    // is the index of the one character to select, or -1 for the caret at the end, and "\b" in
    // typed stands for Backspace. In "f01", selecting index 1 and typing x gives "fx1".
    QTest::addColumn<QString>("changed");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("discarded");

    // One selected character overtyped: the field stays valid, and its change is still a change.
    QTest::newRow("overtype in Edit2") << "Edit1" << "Edit2" << 1 << "x" << "fx1" << true;
    QTest::newRow("overtype in Edit3") << "Edit1" << "Edit3" << 0 << "9" << "91" << true;
    QTest::newRow("overtype in Edit4") << "Edit1" << "Edit4" << 0 << " " << " " << true;
    QTest::newRow("overtype in Edit5") << "Edit1" << "Edit5" << 2 << "7" << "007" << true;
    QTest::newRow("overtype in Edit1") << "Edit5" << "Edit1" << 1 << "z" << "tz" << true;
    // A change to another length leaves the pending grade where it is.
    QTest::newRow("Edit2 made too short") << "Edit1" << "Edit2" << 2 << "\b" << "f0" << false;
    QTest::newRow("Edit4 made too long") << "Edit5" << "Edit4" << -1 << "b" << "ab" << false;
    QTest::newRow("broken Edit1 made longer still") << "Edit1"
                                                    << "Edit1" << -1 << "y"
                                                    << "tkxy" << false;
    // clang-format on
}

void TstCodeFields::changeToTheRequiredLengthDiscardsAPendingGrade() {
    QFETCH(QString, broken);
    QFETCH(QString, changed);
    QFETCH(int, position);
    QFETCH(QString, typed);
    QFETCH(QString, text);
    QFETCH(bool, discarded);

    TEdit* brokenField = FieldNamed(*form, broken);
    BoxOf(brokenField)->setFocus();
    BoxOf(brokenField)->end(false);
    TypeInto(brokenField, "x");
    QCOMPARE(brokenField->Color(), clLightRed);
    TypeInto(form->Edit6, "ab");
    QCOMPARE(form->Edit6->Text(), "ab");

    TEdit* changedField = FieldNamed(*form, changed);
    QLineEdit* box = BoxOf(changedField);
    box->setFocus();
    if (position < 0) {
        box->end(false);
    } else {
        box->setSelection(position, 1);
    }
    if (typed == "\b") {
        // Selecting index 2 of "f01" has left the caret behind the last character. With the
        // selection dropped, Backspace removes the 1 and leaves "f0".
        box->deselect();
        QTest::keyClick(box, Qt::Key_Backspace);
    } else {
        TypeInto(changedField, typed);
    }

    QCOMPARE(box->text(), text);
    // The grades go as soon as the changed field has its required length, even though the broken
    // field is still invalid.
    QCOMPARE(form->Edit6->Text(), discarded ? "" : "ab");
    QCOMPARE(form->Memo1->Lines->Text(), "");
    if (changedField != brokenField) {
        QCOMPARE(changedField->Color(), discarded ? clLime : clLightRed);
    }
}

void TstCodeFields::emptiedEdit4TakesAnySingleCharacter_data() {
    QTest::addColumn<QString>("character");

    QTest::newRow("digit") << "7";
    QTest::newRow("blank") << " ";
    QTest::newRow("letter") << "z";
    QTest::newRow("capital") << "Z";
    QTest::newRow("punctuation") << "-";
    QTest::newRow("accented letter") << "\u00e9";
}

void TstCodeFields::emptiedEdit4TakesAnySingleCharacter() {
    QFETCH(QString, character);

    // Edit4 holds a single character, so emptying it makes it invalid, and the b typed next stays
    // pending.
    Retype(form->Edit4, "");
    QCOMPARE(form->Edit4->Text(), "");
    QCOMPARE(form->Edit4->Color(), clLightRed);
    TypeInto(form->Edit6, "b");
    QCOMPARE(form->Edit6->Text(), "b");

    TypeInto(form->Edit4, character);

    QCOMPARE(BoxOf(form->Edit4)->text(), character);
    // The form's own text also counts one for an accented letter, where UTF-8 would give two
    // bytes.
    QCOMPARE(form->Edit4->Text().length(), 1u);
    QCOMPARE(form->Edit4->Color(), clLime);
    QCOMPARE(form->Edit6->Text(), "");
    QCOMPARE(form->Memo1->Lines->Text(), "");
}

void TstCodeFields::clickIntoACodeFieldSelectsItsText_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("focusedBefore");

    for (const char* field : {"Edit1", "Edit2", "Edit3", "Edit4", "Edit5"}) {
        QTest::addRow("%s", field) << QString(field) << false;
        QTest::addRow("%s with the focus already", field) << QString(field) << true;
    }
}

void TstCodeFields::clickIntoACodeFieldSelectsItsText() {
    QFETCH(QString, field);
    QFETCH(bool, focusedBefore);

    QLineEdit* box = BoxOf(FieldNamed(*form, field));
    if (focusedBefore) {
        box->setFocus();
        // Puts the caret inside the text with nothing selected, so that a selection found later
        // can come only from the click.
        box->setCursorPosition(1);
    }

    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(4, box->height() / 2));

    QVERIFY(box->hasFocus());
    QCOMPARE(box->selectedText(), box->text());
    // Two empty strings would also compare equal above, so the text must not be empty.
    QVERIFY(!box->text().isEmpty());
}

void TstCodeFields::clickIntoTheGradeFieldOnlyPlacesTheCaret() {
    // One character is too short for Edit3, so the three grades stay in Edit6 and give the click
    // some text to land on.
    Retype(form->Edit3, "0");
    TypeInto(form->Edit6, "abc");
    QCOMPARE(form->Edit6->Text(), "abc");
    // Takes the focus away first, so that the click has to bring it back, as in the code fields.
    form->Edit3->SetFocus();
    QLineEdit* box = BoxOf(form->Edit6);

    // Two pixels from the left edge lies before the first letter. The caret stood behind "abc" and
    // has to move to 0, with nothing selected.
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(2, box->height() / 2));

    QVERIFY(box->hasFocus());
    QCOMPARE(box->selectedText(), "");
    QCOMPARE(box->cursorPosition(), 0);
}

QTEST_MAIN(TstCodeFields)
#include "tst_codefields.moc"
