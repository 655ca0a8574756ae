#pragma once

#include <optional>
#include <ostream>

// Reads the command line before any window exists: --help and --version are answered, Qt's own
// options are left for the application object, anything else is refused. Gives the exit status
// when the command line has been answered, or nothing when the program is to start.
std::optional<int> AnswerCommandLine(int Argc, const char* const* Argv, std::ostream& Output,
                                     std::ostream& Errors);
