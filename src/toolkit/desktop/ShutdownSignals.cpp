#include "toolkit/desktop/ShutdownSignals.h"

#include <QObject>

#ifdef Q_OS_UNIX
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};

void WriteSignal(int) {
    // The interrupted code may be about to look at errno.
    const int savedErrno = errno;
    const char byte = 1;
    // A full socket already holds a close request, so the byte may be dropped; waiting for room
    // here would hang the program inside the handler.
    [[maybe_unused]] const auto written = ::write(signalPipe[0], &byte, 1);
    errno = savedErrno;
}

} // namespace

void WatchShutdownSignals(QObject* Parent, std::function<void()> CloseRequest) {
    if (signalPipe[0] == -1 &&
        ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0) {
        return;
    }
    for (const int end : signalPipe) {
        ::fcntl(end, F_SETFL, ::fcntl(end, F_GETFL) | O_NONBLOCK);
    }
    auto* notifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, Parent);
    QObject::connect(notifier, &QSocketNotifier::activated, Parent,
                     [closeRequest = std::move(CloseRequest)] {
                         // Signals that came together make one close request.
                         char bytes[64];
                         while (::read(signalPipe[1], bytes, sizeof bytes) > 0) {
                         }
                         closeRequest();
                     });
    struct sigaction action = {};
    action.sa_handler = WriteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int shutdown : {SIGTERM, SIGHUP, SIGINT}) {
        ::sigaction(shutdown, &action, nullptr);
    }
}

#else

void WatchShutdownSignals(QObject*, std::function<void()>) {}

#endif
