#pragma once

#include "Patience.h"
#include "toolkit/ModalSeam.h"
#include "toolkit/Widgets.h"
#include "ui/Zelmou1.h"

#include <QApplication>
#include <QByteArray>
#include <QClipboard>
#include <QString>
#include <QStringList>
#include <QTest>

#include <memory>
#include <string>

// Shows the window and waits until the desktop makes it the active one.
inline bool ShowActive(TForm& Form) {
    QWidget* window = WindowOf(Form);
    window->show();
    return QTest::qWaitForWindowActive(window, PatienceMs);
}

// Error boxes go into Texts instead of onto the screen, so that a test can fail on any it did not
// expect.
inline void RecordErrorBoxes(QStringList& Texts) {
    ModalAnswers().ErrorBox = [&Texts](const std::string&, const std::string& Text) {
        Texts << QString::fromStdString(Text);
    };
}

// The main window of one test function, started by init() and finished by cleanup(): error boxes
// are recorded and the close question is answered No. A test that answers a box itself sets its
// answer after Start.
class MainWindowFixture {
public:
    // Answers the boxes; the window itself comes with Show, when the test function wants it.
    void Start() {
        RecordErrorBoxes(shownErrors);
        ModalAnswers().Confirm = [](const std::string&) { return mrNo; };
    }

    // Makes the window and shows it; false when it never becomes active.
    bool Show() {
        form = std::make_unique<TZelmof1>();
        return ShowActive(*form);
    }

    // Fails when an error box was shown. The window, the answers and the clipboard are put back
    // first, so that a failure does not carry over into the next test function.
    void Finish() {
        const QStringList errors = shownErrors;
        form.reset();
        shownErrors.clear();
        ModalAnswers() = {};
        QApplication::clipboard()->clear();
        QCOMPARE(errors, QStringList());
    }

    TZelmof1* operator->() const { return form.get(); }
    TZelmof1& operator*() const { return *form; }
    QWidget* Window() const { return WindowOf(*form); }

    void TypeGrades(const QString& Grades) { QTest::keyClicks(WidgetOf(*form->Edit6), Grades); }
    QByteArray History() const { return QByteArray::fromStdString(form->Memo1->Lines->Text()); }

private:
    std::unique_ptr<TZelmof1> form;
    QStringList shownErrors;
};
