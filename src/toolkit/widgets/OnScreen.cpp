/*
 * Limits each axis separately, applying the near edge last so that it wins when the window is too
 * large.
 */
#include "toolkit/widgets/OnScreen.h"

#include <algorithm>

QRect MovedOntoScreen(const QRect& Bounds, const QRect& Available) {
    // QRect's right() is the last column inside, hence the + 1: with an area of 0 to 999, a window
    // 300 wide at 800 moves to 700.
    const int left =
        std::max(Available.left(), std::min(Bounds.left(), Available.right() + 1 - Bounds.width()));
    const int top =
        std::max(Available.top(), std::min(Bounds.top(), Available.bottom() + 1 - Bounds.height()));
    return {QPoint(left, top), Bounds.size()};
}
