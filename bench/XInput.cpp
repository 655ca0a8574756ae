/*
 * Sends made-up keyboard and mouse input to an X server and measures, in microseconds, how long it
 * takes until an event shows its effect. The constructor subscribes to new top-level windows and
 * to changes of the clipboard's owner, while drawing in an existing window is reported only after
 * Watch has been called for it, which TimeToFrame relies on. The timing methods differ in the test
 * they hand to TimeUntil, which clears old events, runs the input and tries each new event until
 * one passes. The input calls only queue their requests; TimeUntil sends them off.
 */
#include "XInput.h"

#include "BenchFailure.h"

#include <chrono>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include <poll.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>
#include <xcb/xtest.h>

namespace {

using Clock = std::chrono::steady_clock;

// Allowed for a single input; TimeUntil throws once it is spent.
constexpr int PatienceMs = 120000;
// A window's first frame fills it; smaller damage is a stray line or a window of a few pixels.
constexpr int SmallestDrawnSide = 40;

template <class Reply> using Owned = std::unique_ptr<Reply, decltype(&free)>;

// Throws when the extension is missing. The reply belongs to the connection, so it is not freed.
uint8_t FirstEventOf(xcb_connection_t* X, xcb_extension_t* Extension, const char* Name) {
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(X, Extension);
    if (!extension || !extension->present) {
        throw BenchFailure(std::string("the X server has no ") + Name + " extension");
    }
    return extension->first_event;
}

} // namespace

struct XInput::Connection {
    xcb_connection_t* Server = nullptr;
    xcb_window_t Root = 0;
    uint8_t DamageNotify = 0;
    uint8_t SelectionNotify = 0;
    // The bits of an id that a client chooses for itself; the remaining bits tell which client it
    // is.
    uint32_t ResourceMask = 0;
    xcb_atom_t Clipboard = 0;
    uint8_t FirstKeyCode = 0;
    int KeysymsPerCode = 0;
    // The keysyms of one key lie side by side, KeysymsPerCode of them, beginning with the key
    // FirstKeyCode.
    std::vector<xcb_keysym_t> Keysyms;
};

XInput::XInput(const char* Display)
    : x(std::make_unique<Connection>()) {
    x->Server = xcb_connect(Display, nullptr);
    xcb_connection_t* server = x->Server;
    if (xcb_connection_has_error(server)) {
        throw BenchFailure(std::string("cannot connect to the X server on ") + Display);
    }
    x->DamageNotify =
        static_cast<uint8_t>(FirstEventOf(server, &xcb_damage_id, "DAMAGE") + XCB_DAMAGE_NOTIFY);
    x->SelectionNotify = static_cast<uint8_t>(FirstEventOf(server, &xcb_xfixes_id, "XFIXES") +
                                              XCB_XFIXES_SELECTION_NOTIFY);
    // Called only for its check: the number it returns is not needed, as no XTEST event is
    // awaited.
    FirstEventOf(server, &xcb_test_id, "XTEST");
    // Each extension expects the client's version before its other requests. The answers are not
    // used, but they have to be collected and freed.
    free(xcb_damage_query_version_reply(server, xcb_damage_query_version(server, 1, 1), nullptr));
    free(xcb_xfixes_query_version_reply(server, xcb_xfixes_query_version(server, 5, 0), nullptr));

    const xcb_setup_t* setup = xcb_get_setup(server);
    x->Root = xcb_setup_roots_iterator(setup).data->root;
    x->ResourceMask = setup->resource_id_mask;
    const uint32_t substructure = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(server, x->Root, XCB_CW_EVENT_MASK, &substructure);
    const Owned<xcb_intern_atom_reply_t> clipboard(
        xcb_intern_atom_reply(server, xcb_intern_atom(server, 0, 9, "CLIPBOARD"), nullptr), &free);
    x->Clipboard = clipboard ? clipboard->atom : xcb_atom_t{XCB_ATOM_NONE};
    // Selection events need a window to be reported to. This one serves only for that: it takes no
    // drawing and is never mapped, so it does not appear on the screen.
    const xcb_window_t listener = xcb_generate_id(server);
    xcb_create_window(server, XCB_COPY_FROM_PARENT, listener, x->Root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_xfixes_select_selection_input(server, listener, x->Clipboard,
                                      XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER);

    x->FirstKeyCode = setup->min_keycode;
    // Key codes lie between 8 and 255, so the count is at most 248 and fits in a byte.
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
    // Copied, because the reply is freed when the constructor ends.
    x->Keysyms.assign(keysyms, keysyms + xcb_get_keyboard_mapping_keysyms_length(mapping.get()));
    xcb_flush(server);
}

XInput::~XInput() {
    xcb_disconnect(x->Server);
}

void XInput::Watch(uint32_t Window) {
    xcb_damage_create(x->Server, xcb_generate_id(x->Server), Window,
                      XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
    // Makes sure that the server has set up the watch before the caller goes on.
    Settle();
}

// With first code 8 and 7 keysyms to a key, index 16 belongs to key 8 + 16 / 7 = 10. The first
// match counts in whichever column it stands, so a keysym that needs a modifier gets its key but
// not the modifier; Tap's Held can supply that.
uint8_t XInput::KeyCode(uint32_t Keysym) const {
    for (std::size_t index = 0; index < x->Keysyms.size(); ++index) {
        if (x->Keysyms[index] == Keysym) {
            return static_cast<uint8_t>(x->FirstKeyCode +
                                        index / static_cast<std::size_t>(x->KeysymsPerCode));
        }
    }
    throw BenchFailure("no key types the keysym " + std::to_string(Keysym));
}

// The time given is a delay, and XCB_CURRENT_TIME, which is 0, means none. The request may stay in
// the output buffer until the next flush or round trip.
void XInput::Fake(uint8_t Type, uint8_t Detail, int16_t X, int16_t Y) {
    xcb_test_fake_input(x->Server, Type, Detail, XCB_CURRENT_TIME, x->Root, X, Y, 0);
}

// The held key goes down first and comes up last, so that the tap falls entirely within it. Zero
// holds no key.
void XInput::Tap(uint32_t Keysym, uint32_t Held) {
    if (Held != 0) {
        Fake(XCB_KEY_PRESS, KeyCode(Held));
    }
    Fake(XCB_KEY_PRESS, KeyCode(Keysym));
    Fake(XCB_KEY_RELEASE, KeyCode(Keysym));
    if (Held != 0) {
        Fake(XCB_KEY_RELEASE, KeyCode(Held));
    }
}

void XInput::MoveTo(QPoint Screen) {
    // A detail of 0 makes the position absolute on the root window rather than relative to the
    // pointer.
    Fake(XCB_MOTION_NOTIFY, 0, static_cast<int16_t>(Screen.x()), static_cast<int16_t>(Screen.y()));
}

void XInput::Click(int Button) {
    Fake(XCB_BUTTON_PRESS, static_cast<uint8_t>(Button));
    Fake(XCB_BUTTON_RELEASE, static_cast<uint8_t>(Button));
}

// The focus itself is of no interest. Waiting for the reply proves that the server has handled
// everything sent before it, and the events it sent until then are in the queue by now, where they
// are thrown away.
void XInput::Settle() {
    free(xcb_get_input_focus_reply(x->Server, xcb_get_input_focus(x->Server), nullptr));
    while (xcb_generic_event_t* event = xcb_poll_for_event(x->Server)) {
        free(event);
    }
}

// Overlapping Part anywhere is enough, so the first piece drawn there ends the wait.
double XInput::TimeToFrame(const std::function<void()>& Input, uint32_t Window, const QRect& Part) {
    return TimeUntil(Input, [this, Window, Part](const void* Event) {
        const auto* drawn = static_cast<const xcb_damage_notify_event_t*>(Event);
        // The type is tested first because the other fields have a meaning only in a damage event;
        // the type byte lies in the same place in every event.
        return (drawn->response_type & 0x7f) == x->DamageNotify && drawn->drawable == Window &&
               Part.intersects(
                   QRect(drawn->area.x, drawn->area.y, drawn->area.width, drawn->area.height));
    });
}

// Ends when a program takes ownership of the clipboard, not when its contents are read.
double XInput::TimeToClipboard(const std::function<void()>& Input) {
    return TimeUntil(Input, [this](const void* Event) {
        const auto* taken = static_cast<const xcb_xfixes_selection_notify_event_t*>(Event);
        return (taken->response_type & 0x7f) == x->SelectionNotify &&
               taken->selection == x->Clipboard;
    });
}

// Every window made after the input is watched from its creation, before it can be drawn; the
// program that made it is told by the client part of its id.
double XInput::TimeToNewWindow(const std::function<void()>& Input, uint32_t Owner) {
    // With a mask of 0x1fffff, the window 0x2400007 belongs to client 0x2400000, as do all windows
    // made over the same connection.
    const uint32_t client = Owner & ~x->ResourceMask;
    std::set<xcb_window_t> made;
    return TimeUntil(Input, [this, client, &made](const void* Event) {
        const auto* generic = static_cast<const xcb_generic_event_t*>(Event);
        if ((generic->response_type & 0x7f) == XCB_CREATE_NOTIFY) {
            const auto* created = static_cast<const xcb_create_notify_event_t*>(Event);
            if ((created->window & ~x->ResourceMask) == client) {
                xcb_damage_create(x->Server, xcb_generate_id(x->Server), created->window,
                                  XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
                // Sent at once, so that the watch is in place as early as possible before the
                // first frame.
                xcb_flush(x->Server);
                made.insert(created->window);
            }
            // Creation alone does not end the wait; the window must also be drawn.
            return false;
        }
        const auto* drawn = static_cast<const xcb_damage_notify_event_t*>(Event);
        // Both sides have to reach the limit: a drawing of 200 by 30 is passed over, one of 40 by
        // 40 counts.
        return (drawn->response_type & 0x7f) == x->DamageNotify && made.count(drawn->drawable) &&
               drawn->area.width >= SmallestDrawnSide && drawn->area.height >= SmallestDrawnSide;
    });
}

double XInput::TimeUntil(const std::function<void()>& Input,
                         const std::function<bool(const void* Event)>& Shows) {
    // An event left from earlier input could pass the test and end the measurement too soon. It
    // comes before the clock starts, so its round trip is not counted.
    Settle();
    const Clock::time_point start = Clock::now();
    Input();
    // Without this the input could sit in the output buffer while the loop waits for its effect.
    xcb_flush(x->Server);
    pollfd readable{xcb_get_file_descriptor(x->Server), POLLIN, 0};
    while (Clock::now() - start < std::chrono::milliseconds(PatienceMs)) {
        // Events already read by xcb would not wake poll(), so they are taken first.
        while (xcb_generic_event_t* event = xcb_poll_for_event(x->Server)) {
            const bool shown = Shows(event);
            free(event);
            if (shown) {
                return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
            }
        }
        if (xcb_connection_has_error(x->Server)) {
            break;
        }
        // The short wait lets the loop look at its time limit and at the connection again.
        poll(&readable, 1, 100);
    }
    // Reached both when the patience is spent and when the connection breaks.
    throw BenchFailure("an input never showed on the screen");
}
