/*
 * Asks Windows directly for the start-up show state and the frame's widths, and moves a system
 * dialog that has no Qt widget. For the dialog, PlaceNextSystemDialog stores its request in
 * per-thread state and installs a CBT hook; on activation WatchActivation converts pixels to Qt's
 * coordinates, asks Place for a position, moves the box and removes the hook. The hook watches
 * only the thread that installed it, so the object must be created on the thread that opens the
 * dialog.
 */
#include "toolkit/widgets/WindowsPlacement.h"

#include <QGuiApplication>
#include <QWidget>

#include <windows.h>

#include <cmath>
#include <cwchar>
#include <iterator>
#include <utility>

namespace {

// Qt's coordinates are the screen's pixels divided by its scale.
int ToQt(long Pixels, qreal Scale) {
    // Rounds to the nearest unit: 100 pixels at a scale of 1.5 give 67, not 66.
    return static_cast<int>(std::lround(Pixels / Scale));
}

long ToPixels(int Coordinate, qreal Scale) {
    return std::lround(Coordinate * Scale);
}

struct PendingPlacement {
    HWND Owner = nullptr;
    qreal Scale = 1;
    PlaceNextSystemDialog::Placement Place;
    HHOOK Hook = nullptr;
};

// A hook procedure takes no user data, so the request reaches it through this variable. There is
// one per thread, and a new request replaces a waiting one.
thread_local PendingPlacement pending;

void Unhook() {
    if (pending.Hook != nullptr) {
        UnhookWindowsHookEx(pending.Hook);
    }
    pending = PendingPlacement();
}

bool IsDialogBox(HWND Window) {
    // #32770 is the window class of Windows' standard dialog boxes. A longer class name is cut to
    // fit the buffer and still cannot compare equal.
    wchar_t name[16];
    return GetClassNameW(Window, name, std::size(name)) > 0 && std::wcscmp(name, L"#32770") == 0;
}

// The box is activated once the system has laid it out and placed it by its own rule.
LRESULT CALLBACK WatchActivation(int Code, WPARAM Parameter, LPARAM Details) {
    // Copied first, because Unhook clears pending before the call to the next hook at the end.
    const HHOOK hook = pending.Hook;
    const auto window = reinterpret_cast<HWND>(Parameter);
    if (Code == HCBT_ACTIVATE && IsDialogBox(window)) {
        MONITORINFO monitor{};
        monitor.cbSize = sizeof monitor;
        RECT outer;
        if (GetMonitorInfoW(MonitorFromWindow(pending.Owner, MONITOR_DEFAULTTONEAREST), &monitor) &&
            GetWindowRect(window, &outer)) {
            const qreal scale = pending.Scale;
            const RECT& screen = monitor.rcMonitor;
            const QPoint place =
                pending.Place(QRect(ToQt(screen.left, scale), ToQt(screen.top, scale),
                                    ToQt(screen.right - screen.left, scale),
                                    ToQt(screen.bottom - screen.top, scale)),
                              QSize(ToQt(outer.right - outer.left, scale),
                                    ToQt(outer.bottom - outer.top, scale)));
            SetWindowPos(window, nullptr, ToPixels(place.x(), scale), ToPixels(place.y(), scale), 0,
                         0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        // Removed at the first dialog box even if its position could not be read, so that later
        // ones stay where the system puts them.
        Unhook();
    }
    return CallNextHookEx(hook, Code, Parameter, Details);
}

} // namespace

bool OnWindowsDesktop() {
    return QGuiApplication::platformName() == QLatin1String("windows");
}

StartupShow StartupShowCommand() {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    GetStartupInfoW(&startup);
    // Without this flag wShowWindow holds no request and must not be read.
    if ((startup.dwFlags & STARTF_USESHOWWINDOW) == 0) {
        return StartupShow::Normal;
    }
    switch (startup.wShowWindow) {
    case SW_SHOWMAXIMIZED:
        return StartupShow::Maximized;
    // start /min asks for one of these, as the system's launchers do.
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
        return StartupShow::Minimized;
    default:
        return StartupShow::Normal;
    }
}

QMargins WindowsFrame(QWidget& Window) {
    // winId creates the native window if there is none yet, so its styles can be read before it is
    // shown.
    const auto handle = reinterpret_cast<HWND>(Window.winId());
    RECT frame{0, 0, 0, 0};
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(handle, GWL_STYLE));
    const auto extendedStyle = static_cast<DWORD>(GetWindowLongPtrW(handle, GWL_EXSTYLE));
    // The empty client rectangle grows outwards by the frame, so left and top come out negative: a
    // left of -12 at a scale of 1.5 becomes a margin of 8. FALSE means no menu bar is counted.
    if (!AdjustWindowRectExForDpi(&frame, style, FALSE, extendedStyle, GetDpiForWindow(handle))) {
        return {};
    }
    const qreal scale = Window.devicePixelRatioF();
    return {ToQt(-frame.left, scale), ToQt(-frame.top, scale), ToQt(frame.right, scale),
            ToQt(frame.bottom, scale)};
}

PlaceNextSystemDialog::PlaceNextSystemDialog(QWidget& Owner, Placement Place) {
    // Drops a request still waiting, whose hook would otherwise stay installed with its handle
    // lost.
    Unhook();
    pending.Owner = reinterpret_cast<HWND>(Owner.winId());
    pending.Scale = Owner.devicePixelRatioF();
    pending.Place = std::move(Place);
    pending.Hook = SetWindowsHookExW(WH_CBT, WatchActivation, nullptr, GetCurrentThreadId());
}

PlaceNextSystemDialog::~PlaceNextSystemDialog() {
    Unhook();
}
