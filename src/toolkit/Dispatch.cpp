/*
 * Runs handlers under one shared depth, 0 outside handlers and 1 inside, which TModalScope sets to
 * 0 and later restores.
 */
#include "toolkit/Dispatch.h"

#include "toolkit/ErrorBox.h"

#include <QScopeGuard>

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
    {
        ++depth;
        // Whatever leaves the handler, the next one starts at the outermost level again.
        const auto outermost = qScopeGuard([] { --depth; });
        try {
            Handler();
            return true;
        } catch (const std::exception& error) {
            message = error.what();
        }
    }
    // The guard has already lowered depth to 0, so handlers that run while this box is open are
    // outermost.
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
