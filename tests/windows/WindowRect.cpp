// Prints where Windows itself has the shown top-level window titled as the argument, as the
// Windows tests compare it: "x y width height" of its outer rectangle, then the width and height
// of its client area, then "x y width height" of the whole screen that holds it, then its state
// (normal, maximized or minimized) and whether it is the active window (active or inactive).
// Exits with 1 when no such window is shown.
#include <windows.h>

#include <cstdio>
#include <cstring>

namespace {

struct Search {
    const char* Title;
    HWND Found;
};

BOOL CALLBACK Visit(HWND Window, LPARAM Parameter) {
    auto* search = reinterpret_cast<Search*>(Parameter);
    char title[512];
    if (IsWindowVisible(Window) && GetWindowTextA(Window, title, sizeof title) >= 0 &&
        std::strcmp(title, search->Title) == 0) {
        search->Found = Window;
        return FALSE;
    }
    return TRUE;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: zelmo_window_rect <window title>\n");
        return 2;
    }
    Search search{argv[1], nullptr};
    EnumWindows(Visit, reinterpret_cast<LPARAM>(&search));
    if (search.Found == nullptr) {
        return 1;
    }
    RECT outer;
    RECT client;
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (!GetWindowRect(search.Found, &outer) || !GetClientRect(search.Found, &client) ||
        !GetMonitorInfoA(MonitorFromWindow(search.Found, MONITOR_DEFAULTTONEAREST), &monitor)) {
        return 1;
    }
    const RECT& screen = monitor.rcMonitor;
    const char* state = IsZoomed(search.Found)   ? "maximized"
                        : IsIconic(search.Found) ? "minimized"
                                                 : "normal";
    std::printf("%ld %ld %ld %ld %ld %ld %ld %ld %ld %ld %s %s\n", outer.left, outer.top,
                outer.right - outer.left, outer.bottom - outer.top, client.right, client.bottom,
                screen.left, screen.top, screen.right - screen.left, screen.bottom - screen.top,
                state, GetForegroundWindow() == search.Found ? "active" : "inactive");
    return 0;
}
