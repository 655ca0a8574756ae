// Input nobody should send, sent anyway: huge pastes, control characters, characters outside
// the code page, a long history. Nothing may crash and nothing keyed in may be lost.
#include "support/MainWindow.h"
#include "toolkit/ModalSeam.h"
#include "toolkit/Widgets.h"
#include "ui/Zelmou1.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QtTest>

class TstBadInput : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void hugePasteIntoEveryBox_data();
    void hugePasteIntoEveryBox();
    void oddCharactersPasted_data();
    void oddCharactersPasted();
    void longHistorySavedWhole();

private:
    QLineEdit* LineEdit(TEdit* Edit) const { return static_cast<QLineEdit*>(WidgetOf(*Edit)); }
    QPlainTextEdit* History() const { return static_cast<QPlainTextEdit*>(WidgetOf(*form->Memo1)); }
    void Grade(char Key) { QTest::keyClick(LineEdit(form->Edit6), Key); }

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
    Grade('a');
    QApplication::clipboard()->setText(megabyte);

    if (box == QLatin1String("Memo1")) {
        History()->setFocus();
        History()->paste();
        QCOMPARE(form->Memo1->Lines->Text().size(), 14U + megabyte.size());
    } else {
        TEdit* edit = box == QLatin1String("Edit1") ? form->Edit1 : form->Edit6;
        LineEdit(edit)->setFocus();
        LineEdit(edit)->selectAll();
        LineEdit(edit)->paste();
        // The boxes have no length limit: every character arrives.
        QCOMPARE(edit->Text().size(), std::size_t(megabyte.size()));
        QCOMPARE(form->Memo1->Lines->Count(), 1);
    }
    // The window still takes grades, and what was there before is kept.
    LineEdit(form->Edit1)->setText(QStringLiteral("tk"));
    LineEdit(form->Edit6)->setFocus();
    LineEdit(form->Edit6)->selectAll();
    QTest::keyClick(LineEdit(form->Edit6), Qt::Key_Delete);
    Grade('b');
    QVERIFY(form->Memo1->Lines->Text().starts_with("tkf0101a001a\r\n"));
    QVERIFY(form->Memo1->Lines->Text().ends_with("tkf0101a002b") ||
            form->Memo1->Lines->Text().ends_with("tkf0101a002b\r\n"));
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
    QCOMPARE(QByteArray::fromStdString(form->Memo1->Lines->Text()), held);
}

void TstBadInput::longHistorySavedWhole() {
    QByteArray expected;
    for (int record = 0; record < 100000; ++record) {
        if (record % 998 == 0) {
            form->Edit5->SetText("001");
        }
        expected += QByteArray::fromStdString(form->Edit1->Text() + form->Edit2->Text() +
                                              form->Edit3->Text() + form->Edit4->Text() +
                                              form->Edit5->Text()) +
                    "abcde"[record % 5] + "\r\n";
        Grade("12345"[record % 5]);
    }
    const QString path = folder.filePath(QStringLiteral("long.txt"));
    ModalAnswers().SaveDialog = [&](const std::string&) { return path.toStdString(); };
    form->buSave->Click();

    QFile saved(path);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), expected);
    QVERIFY(!form->buSave->Enabled());
}

QTEST_MAIN(TstBadInput)
#include "tst_badinput.moc"
