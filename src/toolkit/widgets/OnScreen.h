#pragma once

#include <QRect>

// The window's outer bounds, moved only as far as it takes to lie on the screen's available
// area: left and up past its right and bottom edges, and never past its left and top ones. A
// window larger than the area keeps its size and starts at the area's top-left corner.
QRect MovedOntoScreen(const QRect& Bounds, const QRect& Available);
