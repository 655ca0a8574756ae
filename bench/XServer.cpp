/*
 * Starts an Xvfb server and an openbox window manager as child processes and hands back the
 * display they share. Start runs the server first, reads the display number it prints, launches
 * the window manager with that display in its environment, and polls until the manager has
 * announced itself. A failure at either stage fills Problem and returns an empty string; whatever
 * was already started runs on until the destructor kills it. Without ZELMO_BENCH_X11, Start only
 * reports that X11 was not built in.
 */
#include "XServer.h"

#include <QElapsedTimer>
#include <QProcessEnvironment>
#include <QThread>

#ifdef ZELMO_BENCH_X11
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#endif

namespace {

constexpr int PatienceMs = 30000;

// Room for every benchmark window side by side, so that none covers another.
const char* const ScreenSize = "3200x1100x24";

#ifdef ZELMO_BENCH_X11
// A window manager announces itself on the root window once it has taken over the screen.
bool WindowManagerRunning(const QString& Display) {
    xcb_connection_t* x = xcb_connect(Display.toLatin1().constData(), nullptr);
    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> closer(x, &xcb_disconnect);
    // xcb_connect returns an object even when it fails, so the error has to be asked for; the
    // closer releases the object in both cases.
    if (xcb_connection_has_error(x)) {
        return false;
    }
    const char* const name = "_NET_SUPPORTING_WM_CHECK";
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> atom(
        xcb_intern_atom_reply(
            x, xcb_intern_atom(x, 1, static_cast<uint16_t>(std::strlen(name)), name), nullptr),
        &free);
    // The atom is asked for only if it exists, so none means that no client has used the name yet.
    if (!atom || atom->atom == XCB_ATOM_NONE) {
        return false;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
    const std::unique_ptr<xcb_get_property_reply_t, decltype(&free)> check(
        xcb_get_property_reply(x, xcb_get_property(x, 0, root, atom->atom, XCB_ATOM_WINDOW, 0, 1),
                               nullptr),
        &free);
    return check && xcb_get_property_value_length(check.get()) > 0;
}
#endif

} // namespace

XServer::~XServer() {
    // The window manager is a client of the server, so it goes first. Waiting after the kill keeps
    // a QProcess from being destroyed while its process still runs.
    for (QProcess* process : {&windowManager, &server}) {
        process->kill();
        process->waitForFinished();
    }
}

QString XServer::Start(QString& Problem) {
#ifdef ZELMO_BENCH_X11
    // Xvfb tells of every display number it found taken on its way to a free one.
    server.setStandardErrorFile(QProcess::nullDevice());
    server.start(QStringLiteral("Xvfb"),
                 {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                  QStringLiteral("0"), QString::fromLatin1(ScreenSize), QStringLiteral("-dpi"),
                  QStringLiteral("96"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    QByteArray number;
    // The number can arrive in pieces, so output is gathered until the newline that ends it. The
    // loop also gives up when the server exits or stays silent for PatienceMs.
    while (!number.endsWith('\n') && server.waitForReadyRead(PatienceMs)) {
        number += server.readAllStandardOutput();
    }
    if (!number.endsWith('\n')) {
        Problem = QStringLiteral("Xvfb did not start");
        return {};
    }
    const QString display = QStringLiteral(":") + QString::fromLatin1(number.trimmed());

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    environment.remove(QStringLiteral("XAUTHORITY"));
    windowManager.setProcessEnvironment(environment);
    windowManager.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    windowManager.setStandardOutputFile(QProcess::nullDevice());
    windowManager.start(QStringLiteral("openbox"), {});
    QElapsedTimer waited;
    waited.start();
    while (!WindowManagerRunning(display)) {
        if (windowManager.state() == QProcess::NotRunning || waited.elapsed() > PatienceMs) {
            Problem = QStringLiteral("openbox did not start");
            return {};
        }
        QThread::msleep(20);
    }
    return display;
#else
    Problem = QStringLiteral("built without X11");
    return {};
#endif
}
