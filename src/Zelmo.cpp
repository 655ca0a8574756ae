/*
 * Answers the command line first, and creates the application and its form only when that gave no
 * exit code.
 */
#include "toolkit/Application.h"
#include "toolkit/desktop/CommandLine.h"
#include "ui/Zelmou1.h"

#include <iostream>

int main(int argc, char** argv) {
    if (const auto answered = AnswerCommandLine(argc, argv, std::cout, std::cerr)) {
        return *answered;
    }
    TApplication application(argc, argv);
    TZelmof1 Zelmof1;
    return application.Run(Zelmof1);
}
