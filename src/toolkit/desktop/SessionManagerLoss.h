#pragma once

// Keeps the program running, records and all, when the desktop's session manager goes away
// (crashed, restarting): ICE's own handler would end the process. Does nothing where the
// desktop has no ICE session manager.
void OutliveSessionManager();
