/*
 * Answers the command line with an exit code when it can, and otherwise opens the form and runs
 * its message loop.
 */
#include "toolkit/Application.h"
#include "toolkit/desktop/CommandLine.h"
#include "ui/Zelmou1.h"

#ifdef _WIN32
#include "toolkit/desktop/WindowsConsole.h"
#else
#include <iostream>
#endif

int main(int argc, char** argv) {
#ifdef _WIN32
    std::ostream& output = ConsoleOutput();
    std::ostream& errors = ConsoleErrors();
#else
    std::ostream& output = std::cout;
    std::ostream& errors = std::cerr;
#endif
    if (const auto answered = AnswerCommandLine(argc, argv, output, errors)) {
        return *answered;
    }
    // Constructed before the form because Qt widgets need a live QApplication.
    TApplication application(argc, argv);
    TZelmof1 Zelmof1;
    return application.Run(Zelmof1);
}
