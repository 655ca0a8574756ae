#pragma once

class QApplication;
class TForm;

// Leads the end of the desktop session and the system's shutdown signals to MainForm's closing
// question, the one that Close and the window manager's close ask.
void WatchCloseRequests(QApplication& Application, TForm& MainForm);
