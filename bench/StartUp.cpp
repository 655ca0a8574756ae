#include "StartUp.h"

#include "Statistics.h"

#ifdef ZELMO_BENCH_X11
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>

#include <memory>
#include <vector>

#include <poll.h>
#include <xcb/xcb.h>

namespace {

constexpr int StartUpPatienceMs = 30000;

// An X server without a window manager, on a display number it picks itself, so that a map
// request is answered at once and nothing but the measured program maps windows on it.
class XServer {
public:
    ~XServer() {
        server.kill();
        server.waitForFinished();
    }

    // Empty when the server did not start.
    QString Start() {
        server.start(QStringLiteral("Xvfb"),
                     {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                      QStringLiteral("0"), QStringLiteral("1280x1024x24"),
                      QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        QByteArray number;
        while (!number.endsWith('\n') && server.waitForReadyRead(StartUpPatienceMs)) {
            number += server.readAllStandardOutput();
        }
        return number.endsWith('\n') ? QStringLiteral(":") + QString::fromLatin1(number.trimmed())
                                     : QString();
    }

private:
    QProcess server;
};

struct ConnectionCloser {
    void operator()(xcb_connection_t* Connection) const { xcb_disconnect(Connection); }
};
using Connection = std::unique_ptr<xcb_connection_t, ConnectionCloser>;

QByteArray WindowName(xcb_connection_t* X, xcb_window_t Window) {
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(X, 0, Window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024);
    std::unique_ptr<xcb_get_property_reply_t, decltype(&free)> reply(
        xcb_get_property_reply(X, cookie, nullptr), &free);
    if (!reply) {
        return {};
    }
    return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
                      xcb_get_property_value_length(reply.get()));
}

// Waits for a top-level window titled Title to be mapped; false after the patience is spent.
bool WaitForMappedWindow(xcb_connection_t* X, const QByteArray& Title) {
    QElapsedTimer waited;
    waited.start();
    pollfd events{xcb_get_file_descriptor(X), POLLIN, 0};
    while (waited.elapsed() < StartUpPatienceMs) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(X)) {
            const bool mapped = (event->response_type & 0x7f) == XCB_MAP_NOTIFY;
            const xcb_window_t window = reinterpret_cast<xcb_map_notify_event_t*>(event)->window;
            free(event);
            if (mapped && WindowName(X, window) == Title) {
                return true;
            }
        }
        if (xcb_connection_has_error(X)) {
            return false;
        }
        poll(&events, 1, 100);
    }
    return false;
}

// Milliseconds from starting Program to its window titled Title being mapped; nothing when it
// never was.
std::optional<double> TimeToMappedWindow(xcb_connection_t* X,
                                         const QProcessEnvironment& Environment,
                                         const QString& Program, const QByteArray& Title) {
    QProcess process;
    process.setProcessEnvironment(Environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    clock.start();
    process.start(Program, {});
    const bool mapped = WaitForMappedWindow(X, Title);
    const double milliseconds = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    process.kill();
    process.waitForFinished();
    if (!mapped) {
        return std::nullopt;
    }
    return milliseconds;
}

} // namespace

std::optional<StartUpTimes> MeasureStartUp(const QString& ZelmoProgram,
                                           const QString& BaselineProgram, int Runs,
                                           QString& Reason) {
    XServer server;
    const QString display = server.Start();
    if (display.isEmpty()) {
        Reason = QStringLiteral("Xvfb did not start");
        return std::nullopt;
    }
    Connection x(xcb_connect(display.toLatin1().constData(), nullptr));
    if (xcb_connection_has_error(x.get())) {
        Reason = QStringLiteral("cannot connect to Xvfb on ") + display;
        return std::nullopt;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x.get())).data;
    const uint32_t substructure = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(x.get(), screen->root, XCB_CW_EVENT_MASK, &substructure);
    xcb_flush(x.get());

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.remove(QStringLiteral("XAUTHORITY"));

    // The first start of each fills the system's caches; it is not counted.
    constexpr int warmUpRuns = 2;
    std::vector<double> zelmo;
    std::vector<double> baseline;
    for (int run = 0; run < warmUpRuns + Runs; ++run) {
        const auto zelmoTime = TimeToMappedWindow(x.get(), environment, ZelmoProgram, "Zelmof1");
        const auto baselineTime =
            TimeToMappedWindow(x.get(), environment, BaselineProgram, "BareLineEdit");
        if (!zelmoTime || !baselineTime) {
            Reason = QStringLiteral("a window was never mapped");
            return std::nullopt;
        }
        if (run >= warmUpRuns) {
            zelmo.push_back(*zelmoTime);
            baseline.push_back(*baselineTime);
        }
    }
    return StartUpTimes{Median(zelmo), Median(baseline)};
}
#else
std::optional<StartUpTimes> MeasureStartUp(const QString&, const QString&, int, QString& Reason) {
    Reason = QStringLiteral("built without X11");
    return std::nullopt;
}
#endif
