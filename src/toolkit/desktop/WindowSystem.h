#pragma once

#include <memory>

class QApplication;

// Creates the application object. When the window system cannot be reached (no display, or one
// that refuses the connection) the program ends with one plain line on standard error and
// status 1, in place of Qt's abort and its advice to reinstall.
std::unique_ptr<QApplication> OpenApplication(int& Argc, char** Argv);
