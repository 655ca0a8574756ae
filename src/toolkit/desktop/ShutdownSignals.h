#pragma once

#include <functional>

class QObject;

// Turns the system's shutdown signals (SIGTERM, SIGHUP, SIGINT) into a close request on the
// event loop, so that they ask before unsaved records are lost. Does nothing where there are no
// such signals.
void WatchShutdownSignals(QObject* Parent, std::function<void()> CloseRequest);
