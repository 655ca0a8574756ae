/*
 * Sends faked keyboard and mouse input to an X server and times how long a program takes to answer
 * on the screen or the clipboard. One xcb connection serves both directions: input and requests go
 * out, and reports of damage, new windows and clipboard owners come back as events. The timing
 * methods hand TimeUntil an input and a test; it empties the event queue, sends the input and
 * feeds events to the test until one passes. Damage is reported just for windows watched
 * beforehand, so a window must be watched before a frame in it can be timed.
 */
#include "XInput.h"

#include "BenchFailure.h"

#include <QFile>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>
#include <xcb/xtest.h>

namespace {

using Clock = std::chrono::steady_clock;

// Two minutes for each wait, after which it throws instead of hanging the run.
constexpr int PatienceMs = 120000;
// A window's first frame fills it; smaller damage is a stray line or a window of a few pixels.
constexpr int SmallestDrawnSide = 40;
// The kernel counts processor time in ticks of 10 ms: this long without one, and without a
// frame, a program is idle.
constexpr auto IdleSpan = std::chrono::milliseconds(100);
constexpr auto IdlePoll = std::chrono::milliseconds(5);
// Two processor ticks without a tick counted.
constexpr int TakenInPolls = 4;

// xcb hands out replies made with malloc, so they go back through free. The deleter is a function
// pointer, which is why each use passes &free.
template <class Reply> using Owned = std::unique_ptr<Reply, decltype(&free)>;

// The server assigns extension event codes when it runs, so an event is recognised by this base
// plus the extension's own constant. The data belongs to the connection's cache and must not be
// freed.
uint8_t FirstEventOf(xcb_connection_t* X, xcb_extension_t* Extension, const char* Name) {
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(X, Extension);
    if (!extension || !extension->present) {
        throw BenchFailure(std::string("the X server has no ") + Name + " extension");
    }
    return extension->first_event;
}

xcb_atom_t AtomOf(xcb_connection_t* X, const char* Name) {
    const Owned<xcb_intern_atom_reply_t> atom(
        xcb_intern_atom_reply(
            X, xcb_intern_atom(X, 0, static_cast<uint16_t>(std::strlen(Name)), Name), nullptr),
        &free);
    return atom ? atom->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// Processor time the process has used, user and system, in ticks; -1 when it is gone.
long long ProcessorTicks(long long Pid) {
    // Read afresh on each call; the file is gone once the process has ended and been reaped, which
    // gives the -1.
    QFile status(QStringLiteral("/proc/%1/stat").arg(Pid));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    const QByteArray line = status.readAll();
    // The fields after the program's name, which may hold spaces, from the state on.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    // Counted from the state as field 0. In proc's own numbering the state is field 3 and user
    // time field 14, so 14 - 3 = 11; system time follows at 12.
    constexpr int userTime = 11;
    constexpr int systemTime = 12;
    return fields.size() > systemTime
               ? fields[userTime].toLongLong() + fields[systemTime].toLongLong()
               : -1;
}

// All of theirs together; below 0 when one of them has ended.
long long ProcessorTicks(const std::vector<long long>& Pids) {
    // One ended process makes the whole sum -1, so its missing ticks cannot pass for a change in
    // the others' work.
    long long sum = 0;
    for (const long long pid : Pids) {
        const long long ticks = ProcessorTicks(pid);
        if (ticks < 0) {
            return -1;
        }
        sum += ticks;
    }
    return sum;
}

// The window a CreateNotify tells of; none for any other event.
xcb_window_t MadeWindow(const void* Event) {
    // The top bit of the type marks an event sent by another client, and 0x7f strips it: 0x90
    // becomes 0x10, which is 16, CreateNotify.
    const auto* generic = static_cast<const xcb_generic_event_t*>(Event);
    return (generic->response_type & 0x7f) == XCB_CREATE_NOTIFY
               ? static_cast<const xcb_create_notify_event_t*>(Event)->window
               : xcb_window_t{XCB_WINDOW_NONE};
}

// Drawing as big as a dialog's or a box's first frame, not a caret or a frame's edge.
bool DrawsABox(const xcb_damage_notify_event_t& Drawn) {
    // Both sides must reach the limit: a line of 600 by 1 is turned down, a box of 40 by 40
    // passes.
    return Drawn.area.width >= SmallestDrawnSide && Drawn.area.height >= SmallestDrawnSide;
}

} // namespace

QByteArray WindowName(xcb_connection_t* X, xcb_window_t Window) {
    // The length is in units of four bytes, so up to 4096 bytes of the title are read. This waits
    // for a reply, and events that arrive meanwhile stay queued in xcb.
    const Owned<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(
            X, xcb_get_property(X, 0, Window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
            nullptr),
        &free);
    if (!reply) {
        return {};
    }
    return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
                      xcb_get_property_value_length(reply.get()));
}

struct XInput::Connection {
    xcb_connection_t* Server = nullptr;
    xcb_window_t Root = 0;
    uint8_t DamageNotify = 0;
    uint8_t SelectionNotify = 0;
    // The bits of a resource id that a client chooses itself; the bits outside it tell which
    // client made the resource.
    uint32_t ResourceMask = 0;
    xcb_atom_t Clipboard = 0;
    xcb_atom_t Utf8String = 0;
    xcb_atom_t Incremental = 0;
    // The property on Requestor into which the clipboard's owner writes its text.
    xcb_atom_t Received = 0;
    xcb_window_t Requestor = 0;
    uint8_t FirstKeyCode = 0;
    int KeysymsPerCode = 0;
    // One flat table: KeysymsPerCode entries for FirstKeyCode, then as many for the next code, and
    // so on.
    std::vector<xcb_keysym_t> Keysyms;
};

XInput::XInput(const char* Display)
    : x(std::make_unique<Connection>()) {
    x->Server = xcb_connect(Display, nullptr);
    xcb_connection_t* server = x->Server;
    // xcb_connect returns a connection object even when it fails, so the error has to be asked
    // for.
    if (xcb_connection_has_error(server)) {
        throw BenchFailure(std::string("cannot connect to the X server on ") + Display);
    }
    x->DamageNotify =
        static_cast<uint8_t>(FirstEventOf(server, &xcb_damage_id, "DAMAGE") + XCB_DAMAGE_NOTIFY);
    x->SelectionNotify = static_cast<uint8_t>(FirstEventOf(server, &xcb_xfixes_id, "XFIXES") +
                                              XCB_XFIXES_SELECTION_NOTIFY);
    // Called for its exception alone: XTEST is used to send input, and no event of it is awaited.
    FirstEventOf(server, &xcb_test_id, "XTEST");
    // Both extensions expect a client to state its version before it makes other requests of them.
    free(xcb_damage_query_version_reply(server, xcb_damage_query_version(server, 1, 1), nullptr));
    free(xcb_xfixes_query_version_reply(server, xcb_xfixes_query_version(server, 5, 0), nullptr));

    const xcb_setup_t* setup = xcb_get_setup(server);
    x->Root = xcb_setup_roots_iterator(setup).data->root;
    x->ResourceMask = setup->resource_id_mask;
    // Reports the creation of the root's children, the top-level windows, whichever program makes
    // them. AwaitWindow and the methods that time new windows depend on it.
    const uint32_t substructure = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(server, x->Root, XCB_CW_EVENT_MASK, &substructure);
    x->Clipboard = AtomOf(server, "CLIPBOARD");
    x->Utf8String = AtomOf(server, "UTF8_STRING");
    x->Incremental = AtomOf(server, "INCR");
    x->Received = AtomOf(server, "ZELMO_BENCH_RECEIVED");
    // A window of its own to be told of the clipboard's owner and to receive its text on, as
    // any program pasting does.
    x->Requestor = xcb_generate_id(server);
    // Text sent in pieces is announced by property changes on this window; without this mask the
    // wait for the next piece would not end.
    const uint32_t propertyChanges = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(server, XCB_COPY_FROM_PARENT, x->Requestor, x->Root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                      &propertyChanges);
    xcb_xfixes_select_selection_input(server, x->Requestor, x->Clipboard,
                                      XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER);

    x->FirstKeyCode = setup->min_keycode;
    const auto count = static_cast<uint8_t>(setup->max_keycode - setup->min_keycode + 1);
    const Owned<xcb_get_keyboard_mapping_reply_t> mapping(
        xcb_get_keyboard_mapping_reply(
            server, xcb_get_keyboard_mapping(server, setup->min_keycode, count), nullptr),
        &free);
    if (!mapping) {
        throw BenchFailure("the X server gave no keyboard map");
    }
    x->KeysymsPerCode = mapping->keysyms_per_keycode;
    const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(mapping.get());
    // Copied, because the reply that holds the table is freed when the constructor returns.
    x->Keysyms.assign(keysyms, keysyms + xcb_get_keyboard_mapping_keysyms_length(mapping.get()));
    xcb_flush(server);
}

XInput::~XInput() {
    xcb_disconnect(x->Server);
}

// Settling waits until the server has set up the watch and drops older events, so drawing after
// the return is reported.
void XInput::Watch(uint32_t Window) {
    WatchDrawing(Window);
    Settle();
}

void XInput::WatchDrawing(uint32_t Window) {
    // Raw rectangles report each drawing operation as it happens. The other levels merge damage
    // until it is subtracted, and nothing here subtracts it.
    xcb_damage_create(x->Server, xcb_generate_id(x->Server), Window,
                      XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
    xcb_flush(x->Server);
}

// Does not empty the queue first, so a window whose creation is still waiting there is found as
// well.
uint32_t XInput::AwaitWindow(const QByteArray& Title) {
    std::set<xcb_window_t> made;
    const auto deadline = Clock::now() + std::chrono::milliseconds(PatienceMs);
    pollfd readable{xcb_get_file_descriptor(x->Server), POLLIN, 0};
    while (Clock::now() < deadline && !xcb_connection_has_error(x->Server)) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(x->Server)) {
            // Stays none for events other than damage. None is not put into made, so the test
            // below then fails without asking the server for a name.
            xcb_window_t drawn = XCB_WINDOW_NONE;
            if (const xcb_window_t created = MadeWindow(event); created != XCB_WINDOW_NONE) {
                WatchDrawing(created);
                made.insert(created);
            } else if ((event->response_type & 0x7f) == x->DamageNotify) {
                drawn = reinterpret_cast<xcb_damage_notify_event_t*>(event)->drawable;
            }
            free(event);
            // The title is read when a frame is drawn and not at creation, since a program may set
            // it in between.
            if (made.count(drawn) && WindowName(x->Server, drawn) == Title) {
                return drawn;
            }
        }
        // Sleeps only after the queue is drained: reading a reply can move events from the socket
        // into xcb's queue, where poll does not see them. The 100 ms limit lets the loop look at
        // the deadline again.
        poll(&readable, 1, 100);
    }
    throw BenchFailure("no window titled " + Title.toStdString() + " was drawn");
}

QPoint XInput::OnScreen(uint32_t Window, QPoint Place) {
    const Owned<xcb_translate_coordinates_reply_t> moved(
        xcb_translate_coordinates_reply(x->Server,
                                        xcb_translate_coordinates(x->Server, Window, x->Root,
                                                                  static_cast<int16_t>(Place.x()),
                                                                  static_cast<int16_t>(Place.y())),
                                        nullptr),
        &free);
    if (!moved) {
        throw BenchFailure("a window's place on the screen is unknown");
    }
    return {moved->dst_x, moved->dst_y};
}

// Samples the processes' ticks every few milliseconds and restarts the quiet span whenever the
// count changes or damage arrives. The reports it reads are consumed, so a later call cannot find
// them.
void XInput::AwaitIdle(const std::vector<long long>& Pids) {
    // What was sent must first reach the server.
    free(xcb_get_input_focus_reply(x->Server, xcb_get_input_focus(x->Server), nullptr));
    const auto deadline = Clock::now() + std::chrono::milliseconds(PatienceMs);
    long long ticks = ProcessorTicks(Pids);
    auto quietSince = Clock::now();
    while (Clock::now() - quietSince < IdleSpan) {
        if (Clock::now() > deadline || ticks < 0) {
            throw BenchFailure("a program never became idle");
        }
        std::this_thread::sleep_for(IdlePoll);
        bool drawn = false;
        while (xcb_generic_event_t* event = xcb_poll_for_event(x->Server)) {
            drawn = drawn || (event->response_type & 0x7f) == x->DamageNotify;
            free(event);
        }
        const long long now = ProcessorTicks(Pids);
        // A process that ends turns the count to -1, which differs too: the span restarts, and the
        // next pass throws.
        if (drawn || now != ticks) {
            quietSince = Clock::now();
            ticks = now;
        }
    }
}

// Looks at processor time alone: damage is read and thrown away, so a program that draws without
// using a counted tick does not prolong the wait.
void XInput::AwaitTakenIn(const std::vector<long long>& Pids) {
    free(xcb_get_input_focus_reply(x->Server, xcb_get_input_focus(x->Server), nullptr));
    const auto deadline = Clock::now() + std::chrono::milliseconds(PatienceMs);
    long long before = ProcessorTicks(Pids);
    int quietPolls = 0;
    while (quietPolls < TakenInPolls) {
        if (Clock::now() > deadline) {
            throw BenchFailure("a program never took in what it was sent");
        }
        std::this_thread::sleep_for(IdlePoll);
        while (xcb_generic_event_t* event = xcb_poll_for_event(x->Server)) {
            free(event);
        }
        const long long now = ProcessorTicks(Pids);
        // Quiet polls must follow one another: after three equal counts, a changed one sets the
        // number back to 0 and four more are needed.
        quietPolls = now == before ? quietPolls + 1 : 0;
        before = now;
    }
}

// Turns a table index back into a key. With first code 8 and 7 keysyms per code, index 211 is code
// 8 + 30 = 38, column 1, an odd column and so typed with Shift. The first match wins, which is the
// lowest key code.
XInput::Key XInput::KeyFor(uint32_t Keysym) const {
    const auto perCode = static_cast<std::size_t>(x->KeysymsPerCode);
    for (std::size_t index = 0; index < x->Keysyms.size(); ++index) {
        if (x->Keysyms[index] == Keysym) {
            // The second keysym of each pair is the key's with Shift.
            return {static_cast<uint8_t>(x->FirstKeyCode + index / perCode),
                    index % perCode % 2 == 1};
        }
    }
    throw BenchFailure("no key types the keysym " + std::to_string(Keysym));
}

// Only queues the event in xcb's buffer; a later flush or a request that waits for its reply sends
// it. Coordinates count from the root's corner and matter for motion alone.
void XInput::Fake(uint8_t Type, uint8_t Detail, int16_t X, int16_t Y) {
    xcb_test_fake_input(x->Server, Type, Detail, XCB_CURRENT_TIME, x->Root, X, Y, 0);
}

// Looks the key up first, so a keysym the map lacks throws before a modifier is pressed. Shift
// goes inside Held, and releases run in reverse order.
void XInput::Tap(uint32_t Keysym, uint32_t Held) {
    const Key key = KeyFor(Keysym);
    if (Held != 0) {
        Fake(XCB_KEY_PRESS, KeyCode(Held));
    }
    if (key.Shifted) {
        Fake(XCB_KEY_PRESS, KeyCode(Shift));
    }
    Fake(XCB_KEY_PRESS, key.Code);
    Fake(XCB_KEY_RELEASE, key.Code);
    if (key.Shifted) {
        Fake(XCB_KEY_RELEASE, KeyCode(Shift));
    }
    if (Held != 0) {
        Fake(XCB_KEY_RELEASE, KeyCode(Held));
    }
}

// Keysyms of the printable ASCII characters are their codes.
void XInput::Type(const std::string& Text) {
    // The cast keeps a byte above 127 from turning negative and then into a huge keysym.
    for (const char character : Text) {
        Tap(static_cast<unsigned char>(character));
    }
}

void XInput::MoveTo(QPoint Screen) {
    // Detail 0 makes the motion absolute, so the point must be in screen coordinates, as OnScreen
    // gives them.
    Fake(XCB_MOTION_NOTIFY, 0, static_cast<int16_t>(Screen.x()), static_cast<int16_t>(Screen.y()));
}

// Acts wherever the pointer is, so MoveTo comes first. By X convention buttons 4 and 5 are the
// wheel's notches.
void XInput::Click(int Button) {
    Fake(XCB_BUTTON_PRESS, static_cast<uint8_t>(Button));
    Fake(XCB_BUTTON_RELEASE, static_cast<uint8_t>(Button));
}

void XInput::Settle() {
    // The server handles one connection's requests in order, so this reply shows that the earlier
    // ones are done. The focus itself is of no interest.
    free(xcb_get_input_focus_reply(x->Server, xcb_get_input_focus(x->Server), nullptr));
    while (xcb_generic_event_t* event = xcb_poll_for_event(x->Server)) {
        free(event);
    }
}

// Damage areas are relative to the window, so Part is in the window's coordinates too. Touching
// Part is enough; the frame need not cover it.
double XInput::TimeToFrame(const std::function<void()>& Input, uint32_t Window, const QRect& Part) {
    return TimeUntil(Input, [this, Window, Part](const void* Event) {
        const auto* drawn = static_cast<const xcb_damage_notify_event_t*>(Event);
        return (drawn->response_type & 0x7f) == x->DamageNotify && drawn->drawable == Window &&
               Part.intersects(
                   QRect(drawn->area.x, drawn->area.y, drawn->area.width, drawn->area.height));
    });
}

// Once the clipboard has a new owner, its text is asked for and read as a paste reads it: whole,
// or piece by piece, each piece taken off the window to ask for the next, until an empty one.
double XInput::TimeToClipboardReceived(const std::function<void()>& Input, std::size_t& Received) {
    // Goes through up to three stages: a new owner is reported and asked for the text, the owner
    // answers, and then the pieces are read if the answer announced them. Pieces of 65536, 65536,
    // 10 and 0 bytes give Received = 131082, and the empty one stops the clock.
    Received = 0;
    bool asked = false;
    bool inPieces = false;
    // Returns true when the property only announces a transfer in pieces; its few bytes are then
    // not counted as text.
    const auto take = [this, &Received](bool& Empty) {
        // The 1 deletes the property once it is read to its end, which tells the owner to write
        // the next piece. The length asked for is the largest possible, so one read reaches the
        // end.
        const Owned<xcb_get_property_reply_t> piece(
            xcb_get_property_reply(x->Server,
                                   xcb_get_property(x->Server, 1, x->Requestor, x->Received,
                                                    XCB_GET_PROPERTY_TYPE_ANY, 0, UINT32_MAX / 4),
                                   nullptr),
            &free);
        xcb_flush(x->Server);
        if (!piece) {
            throw BenchFailure("the clipboard's text could not be read");
        }
        const auto length = static_cast<std::size_t>(xcb_get_property_value_length(piece.get()));
        Empty = length == 0;
        if (piece->type == x->Incremental) {
            return true;
        }
        Received += length;
        return false;
    };
    return TimeUntil(Input, [&](const void* Event) {
        const auto* generic = static_cast<const xcb_generic_event_t*>(Event);
        const uint8_t type = generic->response_type & 0x7f;
        if (type == x->SelectionNotify && !asked) {
            const auto* taken = static_cast<const xcb_xfixes_selection_notify_event_t*>(Event);
            // A clipboard left by a program that quit has no owner, and nothing to give.
            if (taken->selection != x->Clipboard || taken->owner == XCB_WINDOW_NONE) {
                return false;
            }
            // From here on, further changes of owner are not acted on, so the text is asked for
            // once.
            asked = true;
            xcb_convert_selection(x->Server, x->Requestor, x->Clipboard, x->Utf8String, x->Received,
                                  taken->selection_timestamp);
            xcb_flush(x->Server);
            return false;
        }
        if (type == XCB_SELECTION_NOTIFY) {
            const auto* answer = static_cast<const xcb_selection_notify_event_t*>(Event);
            if (answer->property == XCB_ATOM_NONE) {
                throw BenchFailure("the clipboard's owner refused its text");
            }
            bool empty = false;
            inPieces = take(empty);
            return !inPieces;
        }
        // Before the owner's answer this is false, so the property change made by writing that
        // answer is not mistaken for a piece.
        if (type == XCB_PROPERTY_NOTIFY && inPieces) {
            const auto* changed = static_cast<const xcb_property_notify_event_t*>(Event);
            // Taking a piece off the window raises a property event as well; only a newly written
            // value holds text.
            if (changed->atom != x->Received || changed->state != XCB_PROPERTY_NEW_VALUE) {
                return false;
            }
            bool empty = false;
            take(empty);
            return empty;
        }
        return false;
    });
}

// Every window made after the input is watched from its creation, before it can be drawn; the
// program that made it is told by the client part of its id.
double XInput::TimeToNewWindow(const std::function<void()>& Input, uint32_t Owner) {
    // With a mask of 0x1fffff, Owner 0x2400007 gives client 0x2400000. A dialog 0x2400031 of the
    // same program matches; a window manager's frame 0x600003 gives 0x600000 and does not.
    const uint32_t client = Owner & ~x->ResourceMask;
    std::set<xcb_window_t> made;
    return TimeUntil(Input, [this, client, &made](const void* Event) {
        if (const xcb_window_t created = MadeWindow(Event); created != XCB_WINDOW_NONE) {
            if ((created & ~x->ResourceMask) == client) {
                WatchDrawing(created);
                made.insert(created);
            }
            return false;
        }
        const auto* drawn = static_cast<const xcb_damage_notify_event_t*>(Event);
        // The type is tested first, because the fields after it mean a drawable and an area only
        // in a damage event. Windows watched earlier are not in made, so their frames do not stop
        // the clock.
        return (drawn->response_type & 0x7f) == x->DamageNotify && made.count(drawn->drawable) &&
               DrawsABox(*drawn);
    });
}

// Works in two stages, told apart by Window: until the titled window has drawn, it stays none;
// after that, a large enough frame in another window of the same client stops the clock.
double XInput::TimeToStartUpBox(const std::function<void()>& Start, const QByteArray& Title,
                                uint32_t& Window, double& WindowDrawn) {
    std::set<xcb_window_t> made;
    Window = XCB_WINDOW_NONE;
    const Clock::time_point start = Clock::now();
    return TimeUntil(Start, [&](const void* Event) {
        if (const xcb_window_t created = MadeWindow(Event); created != XCB_WINDOW_NONE) {
            // Watches new windows of every client, since the program's client bits are unknown
            // until its titled window is found.
            WatchDrawing(created);
            made.insert(created);
            return false;
        }
        const auto* drawn = static_cast<const xcb_damage_notify_event_t*>(Event);
        if ((drawn->response_type & 0x7f) != x->DamageNotify || !made.count(drawn->drawable)) {
            return false;
        }
        if (Window == XCB_WINDOW_NONE) {
            if (WindowName(x->Server, drawn->drawable) == Title) {
                Window = drawn->drawable;
                WindowDrawn =
                    std::chrono::duration<double, std::micro>(Clock::now() - start).count();
            }
            return false;
        }
        return drawn->drawable != Window &&
               (drawn->drawable & ~x->ResourceMask) == (Window & ~x->ResourceMask) &&
               DrawsABox(*drawn);
    });
}

double XInput::TimeUntil(const std::function<void()>& Input,
                         const std::function<bool(const void* Event)>& Shows) {
    // Drops reports left from earlier input; one of them could otherwise pass the test and stop
    // the clock at once.
    Settle();
    // Started before Input runs, so the time to queue and flush the input is part of the result.
    const Clock::time_point start = Clock::now();
    Input();
    xcb_flush(x->Server);
    pollfd readable{xcb_get_file_descriptor(x->Server), POLLIN, 0};
    while (Clock::now() - start < std::chrono::milliseconds(PatienceMs)) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(x->Server)) {
            // The event is freed right after the test, so a test must copy what it wants to keep.
            const bool shown = Shows(event);
            free(event);
            if (shown) {
                return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
            }
        }
        // A broken connection delivers no more events, so waiting out the two minutes would gain
        // nothing.
        if (xcb_connection_has_error(x->Server)) {
            break;
        }
        poll(&readable, 1, 100);
    }
    throw BenchFailure("an input never showed on the screen");
}
