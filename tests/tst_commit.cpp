/*
 * Sends key clicks and pastes to the window, then compares the history in Memo1, the contents of
 * Edit5 and Edit6, the colours of the code fields and the state of buSave. QtTest runs init and
 * cleanup around every test function and every data row, so each case begins with a newly started
 * form and the expected strings can spell out the entire history. Tests that need another sequence
 * number call TypeSequence first, which ends with the focus in Edit6, ready for a grade.
 */
#include "support/MainWindow.h"
#include "toolkit/Widgets.h"
#include "ui/Colors.h"
#include "ui/Zelmou1.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTestEventList>

#include <string>

// Grade keys into the real window committing records and advancing the sequence number.
class TstCommit : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void oneKeyCommitsAndAdvances();
    void effectsComeInOrder();
    void advancesSequence_data();
    void advancesSequence();
    void sequenceBeyond999StopsCommits();
    void sequenceMinus05CommitsOnceMore();
    void gradesPileUpWhileCodeFieldInvalid_data();
    void gradesPileUpWhileCodeFieldInvalid();
    void pastedPairCommitsWhenOneIsLeft_data();
    void pastedPairCommitsWhenOneIsLeft();
    void pastedCharacterCommitsAsItIs_data();
    void pastedCharacterCommitsAsItIs();

private:
    // The cast is unchecked, so it holds only while the widget behind a TEdit is a QLineEdit. The
    // Qt widget is needed for selectAll, paste, key clicks and signals.
    QLineEdit* Line(TEdit* Edit) const { return static_cast<QLineEdit*>(WidgetOf(*Edit)); }
    QLineEdit* Grade() const { return Line(form->Edit6); }
    // Returns the whole history, with each record closed by \r\n. Comparing all of it also catches
    // a record too many.
    std::string History() const { return form->Memo1->Lines->Text(); }
    // Types the sequence number over Edit5 and goes back to the grade field.
    void TypeSequence(const QString& Sequence);

    MainWindowFixture form;
};

void TstCommit::init() {
    form.Start();
    QVERIFY(form.Show());
    // Most tests send a grade without setting the focus first, so the starting focus is a
    // precondition checked here.
    QVERIFY(Grade()->hasFocus());
}

void TstCommit::cleanup() {
    form.Finish();
}

void TstCommit::TypeSequence(const QString& Sequence) {
    form->Edit5->SetFocus();
    // With the old number selected, the first key or the paste replaces it instead of adding to
    // it.
    Line(form->Edit5)->selectAll();
    if (Sequence.contains('\t')) {
        // Tab moves the focus, so a tab comes in by paste.
        QApplication::clipboard()->setText(Sequence);
        Line(form->Edit5)->paste();
    } else {
        QTest::keyClicks(Line(form->Edit5), Sequence);
    }
    QCOMPARE(Line(form->Edit5)->text(), Sequence);
    // Lime does not mean that the text is a number: the rows abc and 1 blank 2 pass this check too
    // and fail only when the number has to advance.
    QCOMPARE(form->Edit5->Color(), clLime);
    form->Edit6->SetFocus();
}

void TstCommit::oneKeyCommitsAndAdvances() {
    QVERIFY(!form->buSave->Enabled());

    QTest::keyClick(Grade(), 'a');
    // The record is the starting content of the other code fields, tkf0101a, then the sequence
    // number 001 and the grade a.
    QCOMPARE(History(), "tkf0101a001a\r\n");
    QVERIFY(form->buSave->Enabled());
    QCOMPARE(form->Edit6->Text(), "");
    QCOMPARE(form->Edit5->Text(), "002");
    QCOMPARE(form->Edit5->Color(), clLime);

    // A typed 2 is recorded as b, and under 002, the number left by the first commit.
    QTest::keyClick(Grade(), '2');
    QCOMPARE(History(), "tkf0101a001a\r\ntkf0101a002b\r\n");
    QCOMPARE(form->Edit6->Text(), "");
    QCOMPARE(form->Edit5->Text(), "003");
    QCOMPARE(form->Edit5->Color(), clLime);
    QVERIFY(Grade()->hasFocus());
}

void TstCommit::effectsComeInOrder() {
    // What the fields hold at each step of the chain: the record is appended while Save is still
    // off, the grade field is emptied after Save is on, and the sequence number advances last.
    QStringList steps;
    // Reads the live fields when called. The slots below run directly inside the signal, so each
    // snapshot shows the window in the middle of the commit.
    auto snapshot = [this](const QString& Step) {
        return Step + ": history " + QString::number(form->Memo1->Lines->Count()) + ", save " +
               (form->buSave->Enabled() ? "on" : "off") + ", grade '" + Grade()->text() +
               "', sequence " + Line(form->Edit5)->text();
    };
    auto* history = static_cast<QPlainTextEdit*>(WidgetOf(*form->Memo1));
    connect(history, &QPlainTextEdit::textChanged, this, [&] {
        // Only the first change of the history counts, so an append that signals more than once
        // still gives one step.
        if (steps.isEmpty()) {
            steps << snapshot("append");
        }
    });
    connect(Grade(), &QLineEdit::textChanged, this, [&](const QString& Text) {
        // The typed a changes the grade field too; only the change to empty belongs to the commit.
        if (Text.isEmpty()) {
            steps << snapshot("empty grade");
        }
    });
    connect(Line(form->Edit5), &QLineEdit::textChanged, this,
            [&] { steps << snapshot("advance"); });

    QTest::keyClick(Grade(), 'a');
    // The whole list must match, so an extra step, such as a second change of Edit5, fails just
    // like a wrong order.
    QCOMPARE(steps, QStringList({
                        "append: history 1, save off, grade 'a', sequence 001",
                        "empty grade: history 1, save on, grade '', sequence 001",
                        "advance: history 1, save on, grade '', sequence 002",
                    }));
}

// Each row holds the number typed, what Edit5 shows after one commit, and its colour then. An
// empty next goes with light red: there was no valid following number.
void TstCommit::advancesSequence_data() {
    // clang-format off
    QTest::addColumn<QString>("sequence");
    QTest::addColumn<QString>("next");
    QTest::addColumn<TColor>("colour");

    QTest::newRow("001") << "001" << "002" << clLime;
    QTest::newRow("000") << "000" << "001" << clLime;
    // The next number is padded to three characters, so 001 gives 002 while 099 fills the width
    // with 100.
    QTest::newRow("099") << "099" << "100" << clLime;
    QTest::newRow("998") << "998" << "999" << clLime;
    // 999 + 1 is 1000, which is too long for the field, so it ends up empty.
    QTest::newRow("999") << "999" << "" << clLightRed;
    QTest::newRow("abc") << "abc" << "" << clLightRed;
    // A blank before the digits is accepted, while one after or between them is not, as the rows
    // 12 blank and 1 blank 2 show.
    QTest::newRow("blank 12") << " 12" << "013" << clLime;
    QTest::newRow("+12") << "+12" << "013" << clLime;
    QTest::newRow("12 blank") << "12 " << "" << clLightRed;
    QTest::newRow("1 blank 2") << "1 2" << "" << clLightRed;
    QTest::newRow("-12") << "-12" << "-11" << clLime;
    QTest::newRow("-01") << "-01" << "000" << clLime;
    // -5 + 1 is -4, and padding puts the zero before the sign: 0-4. It has three characters, so
    // the field stays lime.
    QTest::newRow("-05") << "-05" << "0-4" << clLime;
    QTest::newRow("-99") << "-99" << "-98" << clLime;
    // Hexadecimal input advances to a decimal number: $FF is 255, so 256 follows, and x1F is 31,
    // so 032 follows.
    QTest::newRow("$FF") << "$FF" << "256" << clLime;
    QTest::newRow("$ff") << "$ff" << "256" << clLime;
    QTest::newRow("x1F") << "x1F" << "032" << clLime;
    QTest::newRow("X1f") << "X1f" << "032" << clLime;
    QTest::newRow("0x1") << "0x1" << "002" << clLime;
    QTest::newRow("0X9") << "0X9" << "010" << clLime;
    QTest::newRow("lone sign and digits") << "+-1" << "" << clLightRed;
    QTest::newRow("sign before mark") << "-$1" << "" << clLightRed;
    QTest::newRow("mark without digits") << "0x " << "" << clLightRed;
    QTest::newRow("blanks") << "   " << "" << clLightRed;
    // Unlike a leading blank, a leading tab makes the number invalid.
    QTest::newRow("tab before digits") << "\t12" << "" << clLightRed;
    // clang-format on
}

void TstCommit::advancesSequence() {
    QFETCH(QString, sequence);
    QFETCH(QString, next);
    QFETCH(TColor, colour);

    TypeSequence(sequence);
    // A failed QCOMPARE in TypeSequence returns only from that helper, so the row has to be
    // stopped here.
    if (QTest::currentTestFailed()) {
        return;
    }
    QTest::keyClick(Grade(), 'e');
    // The record takes the sequence text as typed, even when it is no number: abc gives
    // tkf0101aabce.
    QCOMPARE(QString::fromStdString(History()), "tkf0101a" + sequence + "e\r\n");
    QCOMPARE(Line(form->Edit5)->text(), next);
    QCOMPARE(form->Edit5->Color(), colour);
    QCOMPARE(form->Edit6->Text(), "");
}

void TstCommit::sequenceBeyond999StopsCommits() {
    TypeSequence("999");
    // Created after TypeSequence, so that the signals from typing 999 are not counted.
    QSignalSpy sequences(Line(form->Edit5), &QLineEdit::textChanged);

    QTest::keyClick(Grade(), 'e');
    QCOMPARE(History(), "tkf0101a999e\r\n");
    // The field changes twice: it first takes 1000 and is then emptied.
    QCOMPARE(sequences, QList<QList<QVariant>>({{"1000"}, {""}}));
    QCOMPARE(form->Edit5->Color(), clLightRed);

    // Further grades wait in the grade field until a new sequence number is typed.
    QTest::keyClick(Grade(), 'a');
    QTest::keyClick(Grade(), '2');
    QCOMPARE(form->Edit6->Text(), "ab");
    QCOMPARE(History(), "tkf0101a999e\r\n");

    TypeSequence("100");
    // The waiting grades ab are dropped once the new number is in place, and the history below has
    // no record of them.
    QCOMPARE(form->Edit6->Text(), "");
    QTest::keyClick(Grade(), 'c');
    QCOMPARE(History(), "tkf0101a999e\r\ntkf0101a100c\r\n");
    QCOMPARE(form->Edit5->Text(), "101");
}

void TstCommit::sequenceMinus05CommitsOnceMore() {
    TypeSequence("-05");
    QTest::keyClick(Grade(), 'a');
    QCOMPARE(form->Edit5->Text(), "0-4");
    QCOMPARE(form->Edit5->Color(), clLime);

    // 0-4 has the right length, but is no number to advance.
    QTest::keyClick(Grade(), 'b');
    // The record is appended before the number is advanced, so 0-4b still reaches the history
    // although no number can follow.
    QCOMPARE(History(), "tkf0101a-05a\r\ntkf0101a0-4b\r\n");
    QCOMPARE(form->Edit5->Text(), "");
    QCOMPARE(form->Edit5->Color(), clLightRed);
}

// The rows carry a field number and not a widget, because QtTest builds them before init has
// started the form.
void TstCommit::gradesPileUpWhileCodeFieldInvalid_data() {
    QTest::addColumn<int>("field");

    QTest::newRow("Edit1") << 1;
    QTest::newRow("Edit2") << 2;
    QTest::newRow("Edit3") << 3;
    QTest::newRow("Edit4") << 4;
    QTest::newRow("Edit5") << 5;
}

void TstCommit::gradesPileUpWhileCodeFieldInvalid() {
    QFETCH(int, field);

    TEdit* const codeFields[] = {form->Edit1, form->Edit2, form->Edit3, form->Edit4, form->Edit5};
    TEdit* codeField = codeFields[field - 1];
    const std::string text = codeField->Text();
    codeField->SetFocus();
    // End puts the x behind the existing text, so a single Backspace restores the field later.
    QTest::keyClick(Line(codeField), Qt::Key_End);
    QTest::keyClick(Line(codeField), 'x');
    QCOMPARE(codeField->Color(), clLightRed);

    form->Edit6->SetFocus();
    QTest::keyClick(Grade(), 'a');
    QTest::keyClick(Grade(), '2');
    QTest::keyClick(Grade(), 'c');
    // The digit 2 turns into b even while nothing can be committed.
    QCOMPARE(form->Edit6->Text(), "abc");
    QCOMPARE(History(), "");
    QVERIFY(!form->buSave->Enabled());

    // Putting the field right throws the pending grades away.
    codeField->SetFocus();
    QTest::keyClick(Line(codeField), Qt::Key_Backspace);
    QCOMPARE(codeField->Text(), text);
    QCOMPARE(codeField->Color(), clLime);
    QCOMPARE(form->Edit6->Text(), "");
    QCOMPARE(History(), "");
    QVERIFY(!form->buSave->Enabled());

    form->Edit6->SetFocus();
    QTest::keyClick(Grade(), 'd');
    // The discarded grades used up no sequence number, so this record still gets 001.
    QCOMPARE(History(), "tkf0101a001d\r\n");
}

// Each row starts from the pasted text ab with the cursor behind it. The keys reduce it to one
// character, and record shows which one was left.
void TstCommit::pastedPairCommitsWhenOneIsLeft_data() {
    QTest::addColumn<bool>("byKey");
    QTest::addColumn<QTestEventList>("keys");
    QTest::addColumn<QString>("record");

    QTestEventList deleteFirst;
    deleteFirst.addKeyClick(Qt::Key_Home);
    deleteFirst.addKeyClick(Qt::Key_Delete);
    QTest::newRow("Shift+Insert, Home, Delete") << true << deleteFirst << "tkf0101a001b";
    QTest::newRow("context menu, Home, Delete") << false << deleteFirst << "tkf0101a001b";

    QTestEventList deleteLast;
    // Left moves the cursor between a and b, so Delete removes b and leaves a.
    deleteLast.addKeyClick(Qt::Key_Left);
    deleteLast.addKeyClick(Qt::Key_Delete);
    QTest::newRow("Left, Delete") << true << deleteLast << "tkf0101a001a";

    QTestEventList cut;
    cut.addKeyClick(Qt::Key_Left, Qt::ShiftModifier);
    cut.addKeyClick(Qt::Key_Delete, Qt::ShiftModifier);
    QTest::newRow("Shift+Left, Shift+Delete") << true << cut << "tkf0101a001a";

    QTestEventList overtype;
    // Shift+Home selects both characters and the 4 replaces them at once, leaving the single grade
    // d.
    overtype.addKeyClick(Qt::Key_Home, Qt::ShiftModifier);
    overtype.addKeyClick('4');
    QTest::newRow("Shift+Home, 4") << true << overtype << "tkf0101a001d";
}

void TstCommit::pastedPairCommitsWhenOneIsLeft() {
    QFETCH(bool, byKey);
    QFETCH(QTestEventList, keys);
    QFETCH(QString, record);

    QApplication::clipboard()->setText("ab");
    if (byKey) {
        QTest::keyClick(Grade(), Qt::Key_Insert, Qt::ShiftModifier);
    } else {
        // Calling paste directly takes the place of the context menu entry.
        Grade()->paste();
    }
    // Two characters in the field commit nothing, although all code fields are valid.
    QCOMPARE(form->Edit6->Text(), "ab");
    QCOMPARE(History(), "");
    QVERIFY(!form->buSave->Enabled());

    keys.simulate(Grade());
    QCOMPARE(QString::fromStdString(History()), record + "\r\n");
    QCOMPARE(form->Edit6->Text(), "");
    QCOMPARE(form->Edit5->Text(), "002");
    QVERIFY(form->buSave->Enabled());
}

void TstCommit::pastedCharacterCommitsAsItIs_data() {
    QTest::addColumn<QString>("pasted");
    // The record is kept as bytes because e acute is expected as the single byte E9, which is not
    // valid UTF-8 on its own.
    QTest::addColumn<QByteArray>("record");

    QTest::newRow("z") << "z" << QByteArray("tkf0101a001z");
    QTest::newRow("question mark") << "?" << QByteArray("tkf0101a001?");
    QTest::newRow("capital A") << "A" << QByteArray("tkf0101a001A");
    // A pasted 3 stays 3, whereas typed digits are turned into letters.
    QTest::newRow("digit 3") << "3" << QByteArray("tkf0101a0013");
    QTest::newRow("blank") << " " << QByteArray("tkf0101a001 ");
    QTest::newRow("e acute") << QString::fromUtf8("é") << QByteArray("tkf0101a001\xe9");
    // A character the code page cannot hold ends up in the record as a question mark.
    QTest::newRow("outside the code page") << QString::fromUtf8("Ω") << QByteArray("tkf0101a001?");
}

void TstCommit::pastedCharacterCommitsAsItIs() {
    QFETCH(QString, pasted);
    QFETCH(QByteArray, record);

    QApplication::clipboard()->setText(pasted);
    Grade()->paste();
    // Compares raw bytes; reading the history as UTF-8 would spoil the E9 row.
    QCOMPARE(QByteArray::fromStdString(History()), record + "\r\n");
    QCOMPARE(form->Edit6->Text(), "");
    QCOMPARE(form->Edit5->Text(), "002");
}

QTEST_MAIN(TstCommit)
#include "tst_commit.moc"
