#pragma once

#include "toolkit/base/Classes.h"

class QWidget;

// Colours an edit box's background. A colour of its own comes with the text in clWindowText,
// black whatever the desktop's palette, so that a dark theme puts no white text on lime;
// clWindow gives the box back to the palette.
void PaintBox(QWidget& Box, TColor Color);
