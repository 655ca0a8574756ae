#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <functional>

class QWidget;

// Where Windows puts windows, for what Qt cannot place there itself.

// Whether the windows are Windows' own, not those of another of Qt's platforms (offscreen).
bool OnWindowsDesktop();

// How the program was asked to show its window when it was started (start /max, start /min, a
// shortcut's Run setting): the ways Zelmo follows, else Normal.
enum class StartupShow { Normal, Maximized, Minimized };
StartupShow StartupShowCommand();

// The frame Windows puts around the top-level widget, known before it is first shown.
QMargins WindowsFrame(QWidget& Window);

// While it lives, the first dialog box this thread opens is moved, as it becomes active, to where
// Place puts it: Place is given the whole screen that holds Owner and the box's outer size. For
// the system's own dialogs, which Qt shows without a widget to move.
class PlaceNextSystemDialog {
public:
    using Placement = std::function<QPoint(const QRect& Screen, const QSize& Dialog)>;
    PlaceNextSystemDialog(QWidget& Owner, Placement Place);
    ~PlaceNextSystemDialog();
    PlaceNextSystemDialog(const PlaceNextSystemDialog&) = delete;
    PlaceNextSystemDialog& operator=(const PlaceNextSystemDialog&) = delete;
};
