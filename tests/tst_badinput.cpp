// Input nobody should send, sent anyway: huge pastes, line breaks pasted into a field, control
// characters, characters outside the code page, a long history. Nothing may crash and nothing keyed
// in may be lost.
#include "support/MainWindow.h"
#include "toolkit/ModalSeam.h"
#include "toolkit/Widgets.h"
#include "ui/Zelmou1.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

// Every test row works on a window of its own, started in init. The folder, in contrast, lives as
// long as the test object.
class TstBadInput : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void hugePasteIntoEveryBox_data();
    void hugePasteIntoEveryBox();
    void lineBreakPasted_data();
    void lineBreakPasted();
    void oddCharactersPasted_data();
    void oddCharactersPasted();
    void longHistorySavedWhole();

private:
    // The cast is unchecked: it relies on the widget behind a TEdit being a QLineEdit, as the one
    // behind Memo1 is a QPlainTextEdit.
    QLineEdit* LineEdit(TEdit* Edit) const { return static_cast<QLineEdit*>(WidgetOf(*Edit)); }
    QPlainTextEdit* History() const { return static_cast<QPlainTextEdit*>(WidgetOf(*form->Memo1)); }
    // Sends one key to the grade field. A valid grade adds a record made of the code fields and
    // that grade to the history.
    void Grade(char Key) { QTest::keyClick(LineEdit(form->Edit6), Key); }
    TEdit* Field(const QString& Name) const;

    MainWindowFixture form;
    QTemporaryDir folder;
};

void TstBadInput::init() {
    form.Start();
    QVERIFY(form.Show());
}

void TstBadInput::cleanup() {
    form.Finish();
}

void TstBadInput::hugePasteIntoEveryBox_data() {
    QTest::addColumn<QString>("box");
    QTest::newRow("code field") << "Edit1";
    QTest::newRow("grade field") << "Edit6";
    QTest::newRow("history list") << "Memo1";
}

void TstBadInput::hugePasteIntoEveryBox() {
    QFETCH(QString, box);
    const QString megabyte(1 << 20, QLatin1Char('x'));
    // Leaves one record in the history before the paste, to show later that the paste did not
    // destroy it.
    Grade('a');
    QApplication::clipboard()->setText(megabyte);

    if (box == QLatin1String("Memo1")) {
        History()->setFocus();
        History()->paste();
        // The record tkf0101a001a is 12 characters and its CR LF two more, hence 14. With
        // 1,048,576 pasted characters the text must be 1,048,590 long.
        QCOMPARE(form->Memo1->Lines->Text().size(), 14U + megabyte.size());
    } else {
        TEdit* edit = box == QLatin1String("Edit1") ? form->Edit1 : form->Edit6;
        LineEdit(edit)->setFocus();
        LineEdit(edit)->selectAll();
        LineEdit(edit)->paste();
        // The boxes have no length limit: every character arrives.
        QCOMPARE(edit->Text().size(), std::size_t(megabyte.size()));
        // Pasting into a field must add no record, not even in the grade field, so the first one
        // is still alone.
        QCOMPARE(form->Memo1->Lines->Count(), 1);
    }
    // The window still takes grades, and what was there before is kept.
    LineEdit(form->Edit1)->setText(QStringLiteral("tk"));
    // The grade field may still hold the pasted megabyte, so it is emptied before the next grade
    // is typed.
    LineEdit(form->Edit6)->setFocus();
    LineEdit(form->Edit6)->selectAll();
    QTest::keyClick(LineEdit(form->Edit6), Qt::Key_Delete);
    Grade('b');
    // The first grade moved the number from 001 to 002, so the second record reads tkf0101a002b.
    // It may end with or without a line break.
    QVERIFY(form->Memo1->Lines->Text().starts_with("tkf0101a001a\r\n"));
    QVERIFY(form->Memo1->Lines->Text().ends_with("tkf0101a002b") ||
            form->Memo1->Lines->Text().ends_with("tkf0101a002b\r\n"));
}

// Picks the field by the last digit of its name, "Edit3" giving index 2. The name must end in 1 to
// 6, since the index is not checked.
TEdit* TstBadInput::Field(const QString& Name) const {
    TEdit* const fields[] = {form->Edit1, form->Edit2, form->Edit3,
                             form->Edit4, form->Edit5, form->Edit6};
    return fields[Name.back().digitValue() - 1];
}

namespace {

// Puts Text into the box by the way a person would: a paste key, the context menu, or a drop.
void PasteInto(QLineEdit* Box, const QString& Way, const QString& Text) {
    QApplication::clipboard()->setText(Text);
    Box->setFocus(Qt::OtherFocusReason);
    if (Way == QLatin1String("Shift+Insert")) {
        QTest::keyClick(Box, Qt::Key_Insert, Qt::ShiftModifier);
    } else if (Way == QLatin1String("Ctrl+V")) {
        QTest::keyClick(Box, Qt::Key_V, Qt::ControlModifier);
    } else if (Way == QLatin1String("context menu")) {
        // A context menu event needs both the position in the box and the same point on the
        // screen. The menu it opens is then found as the active popup.
        QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5),
                                Box->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(Box, &click);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        const QList<QAction*> actions = menu->actions();
        // Compares only the start of the text, so a shortcut shown after the name does not matter.
        const auto paste = std::find_if(actions.begin(), actions.end(), [](QAction* Action) {
            return Action->text().startsWith(QLatin1String("&Paste"));
        });
        QVERIFY(paste != actions.end());
        (*paste)->trigger();
        // Triggering the action from code does not close the menu, and an open popup would take
        // the keys sent afterwards.
        menu->close();
    } else {
        QMimeData dragged;
        dragged.setText(Text);
        // The application hands a drop only to the widget that took the drag as it entered.
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &dragged, Qt::LeftButton,
                              Qt::NoModifier);
        // The drag must be accepted before the drop is sent. The drop reads its text from the mime
        // data, not from the clipboard.
        QApplication::sendEvent(Box, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Box, &drop);
        QVERIFY(drop.isAccepted());
    }
}

} // namespace

void TstBadInput::lineBreakPasted_data() {
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QByteArray>("history");
    struct Case {
        const char* Name;
        const char* Field;
        const char* Pasted;
        const char* History;
    };
    // Each pasted into the emptied field, then a grade b typed where the field is a code field.
    const Case cases[] = {
        {"Edit1 CR LF", "Edit1", "tk\r\nzz", "tkf0101a001b\r\n"},
        {"Edit2 CR", "Edit2", "f02\rzz", "tkf0201a001b\r\n"},
        {"Edit3 LF", "Edit3", "02\nzz", "tkf0102a001b\r\n"},
        {"Edit4 LF then a second line", "Edit4", "x\ny", "tkf0101x001b\r\n"},
        {"Edit5 trailing CR LF", "Edit5", "007\r\n", "tkf0101a007b\r\n"},
        {"Edit6 grade with CR LF", "Edit6", "b\r\n", "tkf0101a001b\r\n"},
    };
    // Four ways times six cases gives 24 rows. What follows the first line break is dropped:
    // "x\ny" pasted into Edit4 leaves x, so the record is tkf0101x001b.
    for (const char* way : {"Shift+Insert", "Ctrl+V", "context menu", "drop"}) {
        for (const Case& pasted : cases) {
            // Ctrl+V reaches the grade filter as character 22 and is refused there, as it is typed.
            const bool refused = QByteArray(way) == "Ctrl+V" && QByteArray(pasted.Field) == "Edit6";
            // A refused paste leaves the history empty, so that row expects no bytes.
            QTest::addRow("%s, %s", way, pasted.Name)
                << way << pasted.Field << pasted.Pasted
                << (refused ? QByteArray() : QByteArray(pasted.History));
        }
    }
}

void TstBadInput::lineBreakPasted() {
    QFETCH(QString, way);
    QFETCH(QString, field);
    QFETCH(QString, pasted);
    QFETCH(QByteArray, history);
    QLineEdit* box = LineEdit(Field(field));
    // Without this the pasted text would join the value the field starts with.
    box->clear();

    PasteInto(box, way, pasted);
    // In the grade field the pasted b is itself the grade and adds the record. The code fields
    // need a grade typed after the paste.
    if (field != QLatin1String("Edit6")) {
        QVERIFY(!box->text().contains(QRegularExpression(QStringLiteral("[\\r\\n]"))));
        Grade('b');
    }
    QCOMPARE(form.History(), history);
    // The grade field ends up empty whether the grade was taken or refused.
    QCOMPARE(form->Edit6->Text(), std::string());
}

void TstBadInput::oddCharactersPasted_data() {
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QByteArray>("held");
    QTest::newRow("control characters")
        << QStringLiteral("\x01\x1b\x7f") << QByteArray("\x01\x1b\x7f");
    QTest::newRow("outside the code page") << QStringLiteral("\u0105\u4e2d") << QByteArray("??");
    QTest::newRow("emoji") << QStringLiteral("\U0001F600") << QByteArray("?");
    QTest::newRow("euro sign") << QStringLiteral("\u20ac") << QByteArray("\x80");
}

void TstBadInput::oddCharactersPasted() {
    QFETCH(QString, pasted);
    QFETCH(QByteArray, held);
    QApplication::clipboard()->setText(pasted);

    LineEdit(form->Edit1)->setFocus();
    LineEdit(form->Edit1)->selectAll();
    LineEdit(form->Edit1)->paste();
    QCOMPARE(QByteArray::fromStdString(form->Edit1->Text()), held);

    History()->setFocus();
    History()->paste();
    // No record was typed, so the history holds the pasted text alone, with no line break added.
    QCOMPARE(QByteArray::fromStdString(form->Memo1->Lines->Text()), held);
}

void TstBadInput::longHistorySavedWhole() {
    QByteArray expected;
    for (int record = 0; record < 100000; ++record) {
        // Keeps the number within three digits. Records 0 to 997 use 001 to 998, and record 998
        // starts at 001 again.
        if (record % 998 == 0) {
            form->Edit5->SetText("001");
        }
        // The fields are read before the key is sent, because taking the grade moves the number
        // on.
        expected += QByteArray::fromStdString(form->Edit1->Text() + form->Edit2->Text() +
                                              form->Edit3->Text() + form->Edit4->Text() +
                                              form->Edit5->Text()) +
                    "abcde"[record % 5] + "\r\n";
        // Digits stand for letters here: for record 7, 7 % 5 is 2, so 3 is typed and c is expected
        // in the history.
        Grade("12345"[record % 5]);
    }
    const QString path = folder.filePath(QStringLiteral("long.txt"));
    ModalAnswers().SaveDialog = [&](const std::string&) { return path.toStdString(); };
    // The click asks for a file name through the handler set above, which answers with the path in
    // the test folder.
    form->buSave->Click();

    QFile saved(path);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    // Compares all 100,000 records of 14 bytes, so a cut anywhere in the 1,400,000 bytes shows.
    QCOMPARE(saved.readAll(), expected);
    // With the whole history saved there is nothing left to save, and the button is off.
    QVERIFY(!form->buSave->Enabled());
}

QTEST_MAIN(TstBadInput)
#include "tst_badinput.moc"
