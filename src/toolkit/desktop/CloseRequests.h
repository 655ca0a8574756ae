#pragma once

#include <functional>

class QApplication;

// Leads the end of the desktop session and the system's shutdown signals to the main window's
// closing question, the one that Close and the window manager's close ask: CloseQuery asks it
// without closing, Close asks it and closes.
void WatchCloseRequests(QApplication& Application, std::function<bool()> CloseQuery,
                        std::function<void()> Close);
