#pragma once

#include <QClipboard>
#include <QLineEdit>

#include <functional>

class QContextMenuEvent;
class QDropEvent;
class QInputMethodEvent;
class QKeyEvent;
class QMouseEvent;

// The single-line box behind TEdit. It holds only what the ANSI code page can: anything else
// becomes "?" as it enters. Pasted or dropped text comes in up to its first line break.
class EditWidget : public QLineEdit {
public:
    // What the box tells its owner.
    struct Events {
        // Each typed character, before the box acts on it; false discards it, and a changed
        // Key is typed in its place.
        std::function<bool(char& Key)> KeyTyped;
        // Every change of the text but the program's own through WriteText.
        std::function<void()> Changed;
        // The left button released inside the box.
        std::function<void()> Released;
    };

    explicit EditWidget(Events Owner);

    // Writes the text without taking it for a change by the user.
    void WriteText(const QString& Text);

protected:
    void keyPressEvent(QKeyEvent* Event) override;
    void inputMethodEvent(QInputMethodEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void contextMenuEvent(QContextMenuEvent* Event) override;
    void dropEvent(QDropEvent* Event) override;

private:
    void PassKey(QKeyEvent* Event);
    void Paste(QClipboard::Mode Mode);
    void UserChanged();

    Events owner;
    bool writing = false;
};
