#include "toolkit/FormClosing.h"

#include "toolkit/Dispatch.h"
#include "toolkit/FormWindow.h"
#include "toolkit/Forms.h"
#include "toolkit/ShutdownSignals.h"

#include <QApplication>
#include <QCloseEvent>
#include <QScopeGuard>
#include <QSessionManager>

// Every way of closing the window asks OnCloseQuery once:
// - the window manager's close (close box, Alt+F4, window menu, taskbar) comes as a close event;
// - Close (Quit, Alt+Q, a shutdown signal) asks first, then closes without asking again;
// - the end of the desktop session asks too, and Cancel refuses it where the session allows.

void FormWindow::closeEvent(QCloseEvent* Event) {
    if (form.closeAgreed || form.CloseQuery()) {
        Event->accept();
    } else {
        Event->ignore();
    }
}

bool TForm::Close() {
    // Asked here, not in Qt's close event: an exception from the question then abandons the
    // handler that called Close without crossing Qt.
    if (!CloseQuery()) {
        return false;
    }
    closeAgreed = true;
    const bool closed = window->close();
    closeAgreed = false;
    return closed;
}

bool TForm::CloseQuery() {
    // A second request while the question is still open is not asked again.
    if (closing) {
        return false;
    }
    closing = true;
    // A failure inside a handler travels on to it; the next request asks again.
    const auto reopen = qScopeGuard([this] { closing = false; });
    bool canClose = true;
    if (OnCloseQuery && !Dispatch([this, &canClose] { OnCloseQuery(this, canClose); })) {
        canClose = false;
    }
    return canClose;
}

namespace {

// Cancel refuses the log-off where the session manager lets the program ask.
void AnswerSessionEnd(TForm& MainForm, QSessionManager& Session) {
    if (!Session.allowsInteraction()) {
        return;
    }
    // Qt ends the interaction itself once this returns, carrying the Cancel; a release() before
    // would end it without, and the log-off would go on.
    if (!MainForm.CloseQuery()) {
        Session.cancel();
        return;
    }
    // The user has answered: the session manager's quit must not close the window through the
    // question again.
    QCoreApplication::exit(0);
}

} // namespace

void WatchCloseRequests(QApplication& Application, TForm& MainForm) {
    QObject::connect(
        &Application, &QGuiApplication::commitDataRequest,
        [&MainForm](QSessionManager& Session) { AnswerSessionEnd(MainForm, Session); });
    WatchShutdownSignals(&Application, [&MainForm] { MainForm.Close(); });
}
