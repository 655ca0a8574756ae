#pragma once

#include <string>

class QLabel;
class QWidget;

// Screen readers take a plain widget for a filler: a form's window is reported as the
// application's frame instead. Installed once, before the first form's window is made.
void ReportFormsAsFrames();

// Gives the widget a new description for screen readers and tells them it changed; the same
// description again tells them nothing.
void Describe(QWidget& Widget, const std::string& Description);

// A screen reader takes the label for an alert, and announces its text as it appears. Its
// name is its text, none while it is empty, however an empty label is drawn.
void ReportAsAlert(QLabel& Label);
// Tells screen readers that the alert's text has appeared, or gone.
void AlertShown(QLabel& Label, bool Shown);
