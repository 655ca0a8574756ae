#pragma once

#include <QByteArray>
#include <QPoint>
#include <QRect>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct xcb_connection_t;

// The key symbols the measurements press.
constexpr std::uint32_t LetterA = 'a';
constexpr std::uint32_t LetterC = 'c';
constexpr std::uint32_t LetterQ = 'q';
constexpr std::uint32_t LetterS = 's';
constexpr std::uint32_t LetterV = 'v';
constexpr std::uint32_t LetterX = 'x';
constexpr std::uint32_t LetterY = 'y';
constexpr std::uint32_t Backspace = 0xff08;
constexpr std::uint32_t Tab = 0xff09;
constexpr std::uint32_t Enter = 0xff0d;
constexpr std::uint32_t Escape = 0xff1b;
constexpr std::uint32_t Shift = 0xffe1;
constexpr std::uint32_t Control = 0xffe3;
constexpr std::uint32_t Alt = 0xffe9;

// A window's title as the window manager reads it; empty when it has none.
QByteArray WindowName(xcb_connection_t* X, std::uint32_t Window);

// A person's keyboard and mouse, sent through the X server (XTest) on a connection of its own,
// and a clock that stops when what they did shows: the first frame drawn into a part of the
// watched window (DAMAGE), or the clipboard taken (XFixes).
class XInput {
public:
    // Throws BenchFailure when the server lacks an extension.
    explicit XInput(const char* Display);
    XInput(const XInput&) = delete;
    XInput& operator=(const XInput&) = delete;
    ~XInput();

    void Watch(uint32_t Window);
    // The first top-level window titled Title that a program makes from now on, once it has
    // drawn its first frame; it is watched from its creation.
    uint32_t AwaitWindow(const QByteArray& Title);
    // Place in Window, on the screen.
    QPoint OnScreen(uint32_t Window, QPoint Place);
    // Waits until the processes Pids have for a while used no processor time and drawn nothing
    // into a watched window: they have done what they were given and wait for input, as when a
    // person pauses.
    void AwaitIdle(const std::vector<long long>& Pids);
    // Waits until the processes Pids have used no processor time for a moment: they have taken
    // in what was sent, though they may not have drawn it yet. Input sent faster than a person
    // types waits for it, so that no program's queue of what it has still to handle grows long.
    void AwaitTakenIn(const std::vector<long long>& Pids);

    // Microseconds from the input to the first frame drawn into Part of the watched Window.
    double TimeToFrame(const std::function<void()>& Input, uint32_t Window, const QRect& Part);
    // Microseconds from the input to this connection, another X client, having the whole text
    // of the clipboard it made (UTF8_STRING, in pieces when the owner sends it in pieces). The
    // bytes received are counted into Received.
    double TimeToClipboardReceived(const std::function<void()>& Input, std::size_t& Received);
    // Microseconds from the input to the first frame drawn into a window that Owner's program
    // made after it: a dialog or a question, not the window manager's frame around it.
    double TimeToNewWindow(const std::function<void()>& Input, uint32_t Owner);

    // Microseconds from Start, which starts a program, to the first frame of a window that
    // program makes besides its window titled Title: a box it shows at start-up. That window is
    // given in Window, watched from its creation, and the microseconds to its first frame in
    // WindowDrawn.
    double TimeToStartUpBox(const std::function<void()>& Start, const QByteArray& Title,
                            uint32_t& Window, double& WindowDrawn);

    // A press and release of the key that types Keysym, with the key of Held (a modifier's
    // keysym) held around it.
    void Tap(uint32_t Keysym, uint32_t Held = 0);
    // Each character typed, Shift held for those that need it.
    void Type(const std::string& Text);
    void MoveTo(QPoint Screen);
    void Click(int Button = 1);
    // Waits until the server has handled everything sent so far, and forgets what it reported.
    void Settle();

private:
    struct Connection;
    struct Key {
        uint8_t Code;
        bool Shifted;
    };
    Key KeyFor(uint32_t Keysym) const;
    uint8_t KeyCode(uint32_t Keysym) const { return KeyFor(Keysym).Code; }
    void Fake(uint8_t Type, uint8_t Detail, int16_t X = 0, int16_t Y = 0);
    // Damage reported for Window from now on.
    void WatchDrawing(uint32_t Window);
    double TimeUntil(const std::function<void()>& Input,
                     const std::function<bool(const void* Event)>& Shows);

    std::unique_ptr<Connection> x;
};
