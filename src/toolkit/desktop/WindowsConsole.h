#pragma once

#include <ostream>

// The program's standard output and error on Windows. A program of the window subsystem started
// from a console window gets neither there unless they are redirected: the missing ones reach
// the console the program was started from, as Windows programs with a command line do, from the
// first character written, so that a start that writes nothing stays apart from any console.
// Lines end in CR LF, as in the C runtime's text mode.
std::ostream& ConsoleOutput();
std::ostream& ConsoleErrors();
