#include "toolkit/desktop/CloseRequests.h"

#include "toolkit/desktop/ShutdownSignals.h"

#include <QApplication>
#include <QSessionManager>

#include <utility>

namespace {

// Cancel refuses the log-off where the session manager lets the program ask.
void AnswerSessionEnd(const std::function<bool()>& CloseQuery, QSessionManager& Session) {
    if (!Session.allowsInteraction()) {
        return;
    }
    // Qt ends the interaction itself once this returns, carrying the Cancel; a release() before
    // would end it without, and the log-off would go on.
    if (!CloseQuery()) {
        Session.cancel();
        return;
    }
    // The user has answered: the session manager's quit must not close the window through the
    // question again.
    QCoreApplication::exit(0);
}

} // namespace

void WatchCloseRequests(QApplication& Application, std::function<bool()> CloseQuery,
                        std::function<void()> Close) {
    QObject::connect(&Application, &QGuiApplication::commitDataRequest,
                     [CloseQuery = std::move(CloseQuery)](QSessionManager& Session) {
                         AnswerSessionEnd(CloseQuery, Session);
                     });
    WatchShutdownSignals(&Application, std::move(Close));
}
