#pragma once

#include <functional>

// Every handler runs through Dispatch. At the outermost level an exception that escapes the
// handler stops here: it is shown in the error box and the program goes on. Inside a handler
// (a nested change event) it travels on, abandoning the handlers that called it too.
// Returns false when the handler failed.
bool Dispatch(const std::function<void()>& Handler);

// A modal loop started from a handler takes events of its own: they are dispatched afresh.
class TModalScope {
public:
    TModalScope();
    ~TModalScope();
    TModalScope(const TModalScope&) = delete;
    TModalScope& operator=(const TModalScope&) = delete;

private:
    int savedDepth;
};
