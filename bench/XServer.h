#pragma once

#include <QProcess>
#include <QString>

// An X server of the benchmark's own on a display number it picks itself, with the window
// manager of the end-to-end tests, so that windows are framed, placed and focused as on a
// desktop. Both end with the object.
class XServer {
public:
    XServer() = default;
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;
    ~XServer();

    // The display, as ":N"; empty when the server or the window manager did not come up, with
    // Problem saying why.
    QString Start(QString& Problem);
    long long WindowManagerPid() const { return windowManager.processId(); }

private:
    QProcess server;
    QProcess windowManager;
};
