/*
 * Turns SIGTERM, SIGHUP and SIGINT into a call of CloseRequest from the Qt event loop. A signal
 * handler may do very little, so it only writes a byte to a socket pair; the notifier at the other
 * end reads it and makes the call as ordinary code.
 */
#include "toolkit/ShutdownSignals.h"

#include <QObject>

#ifdef Q_OS_UNIX
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};

void WriteSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signalPipe[0], &byte, 1);
}

} // namespace

void WatchShutdownSignals(QObject* Parent, std::function<void()> CloseRequest) {
    // Without the pair no handler is installed, and the signals keep their earlier effect.
    if (signalPipe[0] == -1 && ::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0) {
        return;
    }
    auto* notifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, Parent);
    QObject::connect(notifier, &QSocketNotifier::activated, Parent,
                     [CloseRequest = std::move(CloseRequest)] {
                         char byte = 0;
                         [[maybe_unused]] const auto read = ::read(signalPipe[1], &byte, 1);
                         CloseRequest();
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
