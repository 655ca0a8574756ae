/*
 * Counts nested handler calls in depth, so that only the outermost Dispatch turns a std::exception
 * into an error box.
 */
#include "toolkit/Dispatch.h"

#include "toolkit/Dialogs.h"

#include <exception>

namespace {
int depth = 0;
} // namespace

bool Dispatch(const std::function<void()>& Handler) {
    if (depth > 0) {
        Handler();
        return true;
    }
    std::string message;
    ++depth;
    try {
        Handler();
        --depth;
        return true;
    } catch (const std::exception& error) {
        message = error.what();
    }
    --depth;
    ShowErrorBox(ErrorBoxText(message));
    return false;
}

TModalScope::TModalScope()
    : savedDepth(depth) {
    depth = 0;
}

TModalScope::~TModalScope() {
    depth = savedDepth;
}

std::string ErrorBoxText(const std::string& Message) {
    // Unsigned, so that accented bytes sort above the period too: "Disk full" gains one, "Done!"
    // does not.
    if (!Message.empty() && static_cast<unsigned char>(Message.back()) > '.') {
        return Message + ".";
    }
    return Message;
}
