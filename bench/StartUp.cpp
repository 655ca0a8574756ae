#include "StartUp.h"

#include "Statistics.h"
#include "XInput.h"

#ifdef ZELMO_BENCH_X11
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QRegion>

#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

#include <poll.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>

namespace {

// Allowed for each single launch, not for the whole measurement.
constexpr int StartUpPatienceMs = 30000;

// Where both windows hold the history list, in the window's own pixels.
const QRect HistoryList(224, 56, 289, 313);

// xcb allocates its replies with malloc and leaves them to the caller, so they are released with
// free, which has to be passed along as the deleter.
template <class Reply> using Owned = std::unique_ptr<Reply, decltype(&free)>;

struct ConnectionCloser {
    void operator()(xcb_connection_t* Connection) const { xcb_disconnect(Connection); }
};
using Connection = std::unique_ptr<xcb_connection_t, ConnectionCloser>;

// Watches every top-level window made on the server for what is drawn into it. A window is
// watched from its creation on, before it can be mapped and painted; the watch ends with the
// window.
class PaintWatch {
public:
    // The server assigns event numbers to its extensions at run time, so the code of a damage
    // event is the extension's first number plus a fixed offset.
    PaintWatch(xcb_connection_t* Connection, uint8_t FirstDamageEvent)
        : x(Connection)
        , damageNotify(static_cast<uint8_t>(FirstDamageEvent + XCB_DAMAGE_NOTIFY)) {}

    // Waits for the whole history list of a window titled Title to be drawn and returns the
    // window; none after the patience is spent.
    xcb_window_t WaitForHistoryList(const QByteArray& Title) {
        QElapsedTimer waited;
        waited.start();
        pollfd events{xcb_get_file_descriptor(x), POLLIN, 0};
        while (waited.elapsed() < StartUpPatienceMs) {
            // xcb may already hold events it has read from the socket, and poll() knows nothing of
            // those, so its queue is emptied before each wait.
            while (xcb_generic_event_t* event = xcb_poll_for_event(x)) {
                const xcb_window_t drawn = Handle(event, Title);
                free(event);
                if (drawn != XCB_WINDOW_NONE) {
                    return drawn;
                }
            }
            // A broken connection brings no more events; going on would only use up the patience.
            if (xcb_connection_has_error(x)) {
                return XCB_WINDOW_NONE;
            }
            // Returns after 100 ms at the latest, so that the time limit is checked even when the
            // server is silent.
            poll(&events, 1, 100);
        }
        return XCB_WINDOW_NONE;
    }

private:
    // The window whose history list is now drawn whole, if any.
    xcb_window_t Handle(const xcb_generic_event_t* Event, const QByteArray& Title) {
        // The top bit only tells that another client sent the event; the rest is the event's code.
        const uint8_t type = Event->response_type & 0x7f;
        if (type == XCB_CREATE_NOTIFY) {
            const auto* created = reinterpret_cast<const xcb_create_notify_event_t*>(Event);
            const xcb_damage_damage_t damage = xcb_generate_id(x);
            // At this level the server reports each drawing as it happens, without the client
            // having to clear earlier damage first.
            xcb_damage_create(x, damage, created->window, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
            // The request must leave at once: while it waits in the output buffer, the program may
            // already be painting.
            xcb_flush(x);
            // Starts with nothing drawn, even if the server has given an old id to a new window.
            windows[created->window] = {};
            return XCB_WINDOW_NONE;
        }
        if (type != damageNotify) {
            return XCB_WINDOW_NONE;
        }
        const auto* drawn = reinterpret_cast<const xcb_damage_notify_event_t*>(Event);
        const auto watched = windows.find(drawn->drawable);
        // Each launch has its own map, so late damage to a window of an earlier launch finds no
        // entry and is ignored.
        if (watched == windows.end()) {
            return XCB_WINDOW_NONE;
        }
        // A frame may arrive in several pieces, so their rectangles are joined per window.
        watched->second +=
            QRect(drawn->area.x, drawn->area.y, drawn->area.width, drawn->area.height);
        // Reading the title takes a round trip to the server, so it is left until the drawn region
        // has passed its test.
        const bool done =
            watched->second.contains(HistoryList) && WindowName(x, drawn->drawable) == Title;
        return done ? drawn->drawable : xcb_window_t{XCB_WINDOW_NONE};
    }

    // Borrowed: the connection has to outlive the watch, which does not close it.
    xcb_connection_t* x;
    uint8_t damageNotify;
    std::map<xcb_window_t, QRegion> windows;
};

// Whether the middle of the empty history list shows a list's light background: what was drawn
// is the program's own frame, not a window's bare contents.
bool ShowsBackground(xcb_connection_t* X, xcb_window_t Window) {
    // With the list at (224, 56) and 289 by 313 pixels in size, this is the pixel (368, 212).
    const QPoint middle = HistoryList.center();
    const Owned<xcb_get_image_reply_t> image(
        xcb_get_image_reply(X,
                            xcb_get_image(X, XCB_IMAGE_FORMAT_Z_PIXMAP, Window,
                                          static_cast<int16_t>(middle.x()),
                                          static_cast<int16_t>(middle.y()), 1, 1, ~0u),
                            nullptr),
        &free);
    // There is no image when the window has gone, and fewer than three bytes cannot hold the three
    // values compared below.
    if (!image || xcb_get_image_data_length(image.get()) < 3) {
        return false;
    }
    const uint8_t* pixel = xcb_get_image_data(image.get());
    // All three bytes face the same bound, so it does not matter whether red or blue comes first.
    // White, 0xff in each, passes; a byte of exactly 0x80 does not.
    return pixel[0] > 0x80 && pixel[1] > 0x80 && pixel[2] > 0x80;
}

// Milliseconds from starting Program to the first frame of its history list reaching the
// server; nothing when it never did.
std::optional<double> TimeToHistoryList(xcb_connection_t* X, uint8_t FirstDamageEvent,
                                        const QProcessEnvironment& Environment,
                                        const QString& Program, const QByteArray& Title) {
    PaintWatch watch(X, FirstDamageEvent);
    QProcess process;
    process.setProcessEnvironment(Environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    // Runs from before the launch, so that creating the process is part of the time.
    clock.start();
    process.start(Program, {});
    const xcb_window_t window = watch.WaitForHistoryList(Title);
    // Read before the pixel is fetched, so that the check does not add to the time.
    const double milliseconds = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    const bool painted = window != XCB_WINDOW_NONE && ShowsBackground(X, window);
    // The program would otherwise stay open. It is ended and waited for whether or not it painted,
    // so that it does not run beside the next one.
    process.kill();
    process.waitForFinished();
    if (!painted) {
        return std::nullopt;
    }
    return milliseconds;
}

} // namespace

std::optional<StartUpTimes> MeasureStartUp(const QString& Display, const QString& ZelmoProgram,
                                           const QString& BaselineProgram, int Runs,
                                           QString& Problem) {
    // xcb_connect() returns an object even when it fails, so the error has to be asked for, and
    // the object is still released by its closer.
    Connection x(xcb_connect(Display.toLatin1().constData(), nullptr));
    if (xcb_connection_has_error(x.get())) {
        Problem = QStringLiteral("cannot connect to the X server on ") + Display;
        return std::nullopt;
    }
    // This reply belongs to the connection and must not be freed, unlike the version reply below.
    const xcb_query_extension_reply_t* damage = xcb_get_extension_data(x.get(), &xcb_damage_id);
    // A client has to announce its version of the extension before it uses the other damage
    // requests.
    const Owned<xcb_damage_query_version_reply_t> version(
        xcb_damage_query_version_reply(x.get(), xcb_damage_query_version(x.get(), 1, 1), nullptr),
        &free);
    if (!damage || !damage->present || !version) {
        Problem = QStringLiteral("the X server has no DAMAGE extension");
        return std::nullopt;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x.get())).data;
    // On the root window this mask reports the creation of its direct children, which are the
    // top-level windows.
    const uint32_t substructure = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(x.get(), screen->root, XCB_CW_EVENT_MASK, &substructure);
    xcb_flush(x.get());

    // Both programs inherit this process's environment but are directed to the given X server,
    // even when the benchmark is started from a Wayland session.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), Display);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.remove(QStringLiteral("XAUTHORITY"));

    // The first start of each fills the system's caches; it is not counted.
    constexpr int warmUpRuns = 2;
    std::vector<double> zelmo;
    std::vector<double> baseline;
    for (int run = 0; run < warmUpRuns + Runs; ++run) {
        const auto zelmoTime =
            TimeToHistoryList(x.get(), damage->first_event, environment, ZelmoProgram, "Zelmof1");
        const auto baselineTime = TimeToHistoryList(x.get(), damage->first_event, environment,
                                                    BaselineProgram, "BareWindow");
        // One failed launch ends the whole measurement, so no median is ever taken over fewer runs
        // than asked for.
        if (!zelmoTime || !baselineTime) {
            Problem = QStringLiteral("a window never showed its history list");
            return std::nullopt;
        }
        // With Runs at 10 the loop goes round 12 times, and rounds 0 and 1 are dropped.
        if (run >= warmUpRuns) {
            zelmo.push_back(*zelmoTime);
            baseline.push_back(*baselineTime);
        }
    }
    return StartUpTimes{Median(zelmo), Median(baseline)};
}
#else
std::optional<StartUpTimes> MeasureStartUp(const QString&, const QString&, const QString&, int,
                                           QString& Problem) {
    Problem = QStringLiteral("built without X11");
    return std::nullopt;
}
#endif
