#include "toolkit/desktop/WindowSystem.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct TQtMessage {
    QtMsgType Type;
    std::string Category;
    QString Text;
};

// What Qt says while the application object is being created, held back until it is known
// whether the window system came up.
std::vector<TQtMessage> heldMessages;
// Qt gives its own handler when none was installed, never null.
QtMessageHandler previousHandler = nullptr;

// The window system asked for by -platform or QT_QPA_PLATFORM; empty for Qt's default.
QString askedPlatform;
// Whether -display named the display, which then stands in for DISPLAY.
bool displayNamed = false;

// The value given to the option -Name or --Name; null when it is not given.
const char* OptionValue(int Argc, char** Argv, std::string_view Name) {
    for (int index = 1; index + 1 < Argc; ++index) {
        std::string_view argument = Argv[index];
        if (argument.starts_with("--")) {
            argument.remove_prefix(1);
        }
        if (argument.starts_with('-') && argument.substr(1) == Name) {
            return Argv[index + 1];
        }
    }
    return nullptr;
}

QString AskedPlatform(int Argc, char** Argv) {
    if (const char* platform = OptionValue(Argc, Argv, "platform")) {
        return QString::fromLocal8Bit(platform);
    }
    return qEnvironmentVariable("QT_QPA_PLATFORM");
}

bool NeedsDisplay(const QString& Platform) {
    return Platform.isEmpty() || Platform.contains(QLatin1String("xcb")) ||
           Platform.contains(QLatin1String("wayland"));
}

std::string Reason() {
    if (NeedsDisplay(askedPlatform) && !displayNamed && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        return "no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
    }
    // The window system plugin says first what went wrong; Qt's closing advice says nothing.
    for (const TQtMessage& message : heldMessages) {
        if (message.Type == QtWarningMsg || message.Type == QtCriticalMsg) {
            return message.Text.toStdString();
        }
    }
    return "the window system did not start";
}

void HoldMessage(QtMsgType Type, const QMessageLogContext& Context, const QString& Text) {
    if (Type != QtFatalMsg) {
        heldMessages.push_back({Type, Context.category ? Context.category : "", Text});
        return;
    }
    std::fprintf(stderr, "zelmo: cannot open a window: %s\n", Reason().c_str());
    std::fflush(stderr);
    // Qt aborts when this returns; nothing has been shown or written yet.
    std::_Exit(EXIT_FAILURE);
}

void ReplayHeldMessages() {
    for (const TQtMessage& message : heldMessages) {
        const QMessageLogContext context(nullptr, 0, nullptr, message.Category.c_str());
        previousHandler(message.Type, context, message.Text);
    }
    heldMessages.clear();
}

} // namespace

std::unique_ptr<QApplication> OpenApplication(int& Argc, char** Argv) {
    askedPlatform = AskedPlatform(Argc, Argv);
    displayNamed = OptionValue(Argc, Argv, "display") != nullptr;
    previousHandler = qInstallMessageHandler(HoldMessage);
    auto application = std::make_unique<QApplication>(Argc, Argv);
    qInstallMessageHandler(previousHandler);
    ReplayHeldMessages();
    return application;
}
