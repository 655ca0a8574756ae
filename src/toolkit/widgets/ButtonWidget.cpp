#include "toolkit/widgets/ButtonWidget.h"

#include "toolkit/widgets/KeyCharacters.h"

#include <QKeyEvent>

#include <utility>

ButtonWidget::ButtonWidget(std::function<void(bool Forward)> MoveFocus)
    : moveFocus(std::move(MoveFocus)) {}

void ButtonWidget::keyPressEvent(QKeyEvent* Event) {
    const int key = Event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        click();
    } else if (key == Qt::Key_Right || key == Qt::Key_Down) {
        moveFocus(true);
    } else if (key == Qt::Key_Left || key == Qt::Key_Up) {
        moveFocus(false);
    } else if (key == Qt::Key_Space || TypedCharacters(*Event).empty()) {
        QPushButton::keyPressEvent(Event);
        return;
    }
    // Every other character does nothing on a button.
    Event->accept();
}
