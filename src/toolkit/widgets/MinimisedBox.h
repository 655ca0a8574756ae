#pragma once

class QWidget;

// While a box is up the main window takes no input. Some window managers let a box be minimised
// alone: it comes back when the main window Main is activated or restored, so that the program
// never waits for an answer from a box nobody can see.
void ReturnWhenMinimised(QWidget& Box, QWidget* Main);
