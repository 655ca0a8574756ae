#pragma once

#include <functional>

class QWidget;

// Runs Action once the shown window has drawn its first frame, for work that the user need not
// wait for before seeing the window's contents.
void AfterFirstFrame(QWidget& Window, std::function<void()> Action);
