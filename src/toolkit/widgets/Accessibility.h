#pragma once

#include <string>

class QWidget;

// Screen readers take a plain widget for a filler: a form's window is reported as the
// application's frame instead. Installed once, before the first form's window is made.
void ReportFormsAsFrames();

// Gives the widget a new description for screen readers and tells them it changed; the same
// description again tells them nothing.
void Describe(QWidget& Widget, const std::string& Description);
