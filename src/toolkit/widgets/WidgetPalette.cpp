#include "toolkit/widgets/WidgetPalette.h"

#include <QPalette>
#include <QWidget>

namespace {
// clWindowText, as the designed platform paints it in every theme.
const QColor windowText = Qt::black;

QColor FromBgr(TColor Color) {
    return QColor(static_cast<int>(Color & 0xFF), static_cast<int>((Color >> 8) & 0xFF),
                  static_cast<int>((Color >> 16) & 0xFF));
}
} // namespace

void PaintBox(QWidget& Box, TColor Color) {
    if (Color == clWindow) {
        // A palette with no role of its own follows the desktop's, also when the theme changes.
        Box.setPalette(QPalette());
        return;
    }
    QPalette colours = Box.palette();
    colours.setColor(QPalette::Base, FromBgr(Color));
    colours.setColor(QPalette::Text, windowText);
    Box.setPalette(colours);
}
