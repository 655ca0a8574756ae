#pragma once

#include <QPushButton>

#include <functional>

class QKeyEvent;

// The push button behind TButton: Enter clicks it, the arrow keys move the focus on, and every
// other character does nothing on it.
class ButtonWidget : public QPushButton {
public:
    // MoveFocus moves the focus to the next control, or with Forward false to the one before.
    explicit ButtonWidget(std::function<void(bool Forward)> MoveFocus);

protected:
    void keyPressEvent(QKeyEvent* Event) override;

private:
    std::function<void(bool Forward)> moveFocus;
};
