/*
 * Sets one colour role of a widget's palette, leaving the others; clWindow restores the
 * application's own colour.
 */
#include "toolkit/WidgetPalette.h"

#include <QApplication>
#include <QWidget>

void PaintBackground(QWidget& Widget, QPalette::ColorRole Role, TColor Color) {
    QPalette colours = Widget.palette();
    if (Color == clWindow) {
        colours.setColor(Role, QApplication::palette(&Widget).color(Role));
    } else {
        // Red is the lowest byte, then green, then blue: 0x0000FF is red.
        colours.setColor(Role, QColor(static_cast<int>(Color & 0xFF),
                                      static_cast<int>((Color >> 8) & 0xFF),
                                      static_cast<int>((Color >> 16) & 0xFF)));
    }
    Widget.setPalette(colours);
}
