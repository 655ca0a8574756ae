#include "toolkit/desktop/SessionManagerLoss.h"

#ifdef ZELMO_HAVE_ICE
#include <X11/ICE/ICElib.h>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The read end of a pipe whose write end stays open: it never becomes readable.
int SilentDescriptor() {
    static int readEnd = -1;
    int ends[2];
    if (readEnd == -1 && ::pipe(ends) == 0) {
        ::fcntl(ends[1], F_SETFD, FD_CLOEXEC);
        readEnd = ends[0];
    }
    return readEnd;
}

void GoOnWithoutSessionManager(IceConn Connection) {
    // Returning leaves the connection marked broken, and ICE ignores it from then on. Its socket
    // stays readable at end of file, though, and the session manager's watch on it would wake
    // the event loop for ever: a silent descriptor takes the socket's place, and ICE closes it
    // with the connection.
    const int socket = IceConnectionNumber(Connection);
    const int silent = SilentDescriptor();
    if (socket >= 0 && silent >= 0 && ::dup2(silent, socket) == socket) {
        ::fcntl(socket, F_SETFD, FD_CLOEXEC);
    }
    std::fputs("zelmo: lost the session manager; going on without it\n", stderr);
}

} // namespace

void OutliveSessionManager() {
    IceSetIOErrorHandler(GoOnWithoutSessionManager);
    // An answer written to a session manager that has just died would otherwise end the
    // process with SIGPIPE before ICE can report the broken connection.
    std::signal(SIGPIPE, SIG_IGN);
}

#else

void OutliveSessionManager() {}

#endif
