#pragma once

#include "toolkit/Classes.h"

#include <QPalette>

class QWidget;

// Sets a colour role of the widget; clWindow gives back the style's own colour.
void PaintBackground(QWidget& Widget, QPalette::ColorRole Role, TColor Color);
