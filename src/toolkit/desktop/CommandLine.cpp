#include "toolkit/desktop/CommandLine.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// Differs from the 1 that Answer gives for a failed write, so a script can tell a mistyped command
// from lost output.
constexpr int usageError = 2;

// Qt's own options as Qt 6 reads them (QCoreApplication, QGuiApplication, QApplication and the X11
// plugin), each with one dash or two.
constexpr std::array qtOptionsWithValue = {
    std::string_view("-platform"),        std::string_view("-platformpluginpath"),
    std::string_view("-platformtheme"),   std::string_view("-plugin"),
    std::string_view("-qwindowgeometry"), std::string_view("-geometry"),
    std::string_view("-qwindowtitle"),    std::string_view("-title"),
    std::string_view("-qwindowicon"),     std::string_view("-icon"),
    std::string_view("-session"),         std::string_view("-style"),
    std::string_view("-stylesheet"),      std::string_view("-qmljsdebugger"),
    std::string_view("-display"),         std::string_view("-name"),
    std::string_view("-visual")};
// These take no value, so the argument after one of them is examined in its own right.
constexpr std::array qtSwitches = {std::string_view("-reverse"), std::string_view("-widgetcount"),
                                   std::string_view("-testability"), std::string_view("-nograb"),
                                   std::string_view("-dograb")};
// The options Qt also takes as -option=value.
constexpr std::array qtOptionsJoined = {std::string_view("-style="),
                                        std::string_view("-stylesheet="),
                                        std::string_view("-qmljsdebugger=")};

constexpr std::string_view help = R"(Usage: zelmo [OPTION]...
Key in a performance history, one grade per keystroke.

  -h, --help        show this help and exit
      --version     show the version and exit

Qt's own options are taken too, with one dash or two, among them:
)"
#ifdef _WIN32
                                  R"(  -platform NAME    the window system: windows or offscreen
  -style NAME       the widget style, such as windowsvista or Fusion
  -reverse          lay the window out from right to left

In the window, type a to e (or 1 to 5) in the grade field to add a record;
Alt+R removes the last one, Alt+S saves the history, Alt+Q quits.
)";
#else
                                  R"(  -platform NAME    the window system: xcb, wayland or offscreen
  -display NAME     the X display to open the window on
  -style NAME       the widget style, such as Fusion
  -reverse          lay the window out from right to left

In the window, type a to e (or 1 to 5) in the grade field to add a record;
Alt+R removes the last one, Alt+S saves the history, Alt+Q quits.
The manual page zelmo(1) tells the rest.
)";
#endif

template <std::size_t Size>
bool Lists(const std::array<std::string_view, Size>& Names, std::string_view Name) {
    return std::find(Names.begin(), Names.end(), Name) != Names.end();
}

// The prefixes end in the equals sign, so -style=Fusion matches here, while a bare -style falls to
// the options whose value is the next argument.
bool IsJoinedQtOption(std::string_view Argument) {
    return std::any_of(
        qtOptionsJoined.begin(), qtOptionsJoined.end(),
        [Argument](std::string_view Prefix) { return Argument.starts_with(Prefix); });
}

// An answer that did not reach its reader (a full disk, a closed pipe) is a failure, as in GNU
// tools: the shell would otherwise take it for done.
int Answer(std::ostream& Output, std::ostream& Errors, std::string_view Text) {
    // Cleared so that a number left by an earlier call is not reported as the reason for this
    // failure.
    errno = 0;
    // Without the flush the text could still sit in the buffer, and the check below would miss a
    // failed write.
    Output << Text << std::flush;
    if (Output) {
        return 0;
    }
    // Copied before the next output, which may change errno.
    const int error = errno;
    Errors << "zelmo: write error";
    // A stream can fail without setting errno; the message then gives no reason.
    if (error != 0) {
        Errors << ": " << std::strerror(error);
    }
    Errors << '\n';
    return 1;
}

// A refused argument stays on the one line of its message: its line breaks and other control
// bytes are shown as C escapes.
std::string Shown(std::string_view Argument) {
    std::string shown;
    for (const char byte : Argument) {
        const auto code = static_cast<unsigned char>(byte);
        if (byte == '\n') {
            shown += "\\n";
        } else if (byte == '\r') {
            shown += "\\r";
        } else if (byte == '\t') {
            shown += "\\t";
        } else if (code < 0x20 || code == 0x7f) {
            std::array<char, 5> escaped{};
            std::snprintf(escaped.data(), escaped.size(), "\\x%02x", code);
            shown += escaped.data();
        } else {
            shown += byte;
        }
    }
    return shown;
}

int Refuse(std::ostream& Errors, std::string_view Problem, std::string_view Argument) {
    Errors << "zelmo: " << Problem << " '" << Shown(Argument) << "'; try 'zelmo --help'\n";
    return usageError;
}

} // namespace

std::optional<int> AnswerCommandLine(int Argc, const char* const* Argv, std::ostream& Output,
                                     std::ostream& Errors) {
    // Every argument is looked at before any is answered: a wrong one anywhere is refused, as a
    // help or version asked for beside it would hide the mistake.
    std::string_view answer;
    for (int index = 1; index < Argc; ++index) {
        const std::string_view argument = Argv[index];
        if (argument == "--help" || argument == "-h") {
            answer = answer.empty() ? help : answer;
            continue;
        }
        if (argument == "--version") {
            answer = answer.empty() ? std::string_view("zelmo " ZELMO_VERSION "\n") : answer;
            continue;
        }
        if (!argument.starts_with('-') || argument == "-" || argument == "--") {
            return Refuse(Errors, "unexpected argument", argument);
        }
        // Qt reads --option as -option.
        const std::string_view option = argument.starts_with("--") ? argument.substr(1) : argument;
        if (Lists(qtSwitches, option) || IsJoinedQtOption(option)) {
            continue;
        }
        if (!Lists(qtOptionsWithValue, option)) {
            return Refuse(Errors, "unknown option", argument);
        }
        if (index + 1 == Argc) {
            return Refuse(Errors, "missing value after", argument);
        }
        ++index;
    }
    if (!answer.empty()) {
        return Answer(Output, Errors, answer);
    }
    return std::nullopt;
}
