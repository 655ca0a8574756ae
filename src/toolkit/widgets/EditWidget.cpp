#include "toolkit/widgets/EditWidget.h"

#include "toolkit/widgets/Ansi.h"
#include "toolkit/widgets/EditMenu.h"
#include "toolkit/widgets/KeyCharacters.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QRegularExpression>

#include <limits>
#include <utility>

namespace {

// A single-line box takes pasted or dropped text only up to its first line break, so that a
// line break never enters a field, nor from there a record.
QString FirstLine(const QString& Text) {
    const qsizetype end = Text.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
    return end < 0 ? Text : Text.left(end);
}

} // namespace

EditWidget::EditWidget(Events Owner)
    : owner(std::move(Owner)) {
    // The box takes text of any length, as it is pasted.
    setMaxLength(std::numeric_limits<int>::max());
    connect(this, &QLineEdit::textChanged, this, [this] { UserChanged(); });
}

void EditWidget::WriteText(const QString& Text) {
    const bool wasWriting = writing;
    writing = true;
    setText(Text);
    writing = wasWriting;
}

void EditWidget::keyPressEvent(QKeyEvent* Event) {
    // Alt+key belongs to the buttons' access keys, never to the box.
    if (Event->modifiers() & Qt::AltModifier) {
        Event->accept();
        return;
    }
    const std::string typed = TypedCharacters(*Event);
    if (typed.empty()) {
        PassKey(Event);
        return;
    }
    for (char original : typed) {
        char key = original;
        if (!owner.KeyTyped(key)) {
            continue;
        }
        if (IsPrintable(key)) {
            insert(FromAnsi(std::string(1, key)));
        } else if (key == original) {
            PassKey(Event);
        }
    }
    Event->accept();
}

void EditWidget::inputMethodEvent(QInputMethodEvent* Event) {
    // Text from an input method arrives as if typed, one character at a time.
    for (char original : ToAnsi(Event->commitString())) {
        char key = original;
        if (owner.KeyTyped(key)) {
            insert(FromAnsi(std::string(1, key)));
        }
    }
    QInputMethodEvent preedit(Event->preeditString(), Event->attributes());
    QLineEdit::inputMethodEvent(&preedit);
}

void EditWidget::mouseReleaseEvent(QMouseEvent* Event) {
    // The middle button pastes the X11 selection, its first line alone.
    if (Event->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection()) {
        deselect();
        Paste(QClipboard::Selection);
        Event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(Event);
    if (Event->button() == Qt::LeftButton && rect().contains(Event->position().toPoint())) {
        owner.Released();
    }
}

// The menu's Paste pastes the first line alone as well. Qt names no action of this menu: Paste
// is known by Qt's own text for it, translated as the menu is.
void EditWidget::contextMenuEvent(QContextMenuEvent* Event) {
    QMenu* menu = createStandardContextMenu();
    RemoveRedo(*menu);
    for (QAction* action : menu->actions()) {
        if (action->text().section(QLatin1Char('\t'), 0, 0) == QLineEdit::tr("&Paste")) {
            disconnect(action, &QAction::triggered, nullptr, nullptr);
            connect(action, &QAction::triggered, this, [this] { Paste(QClipboard::Clipboard); });
        }
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(Event->globalPos());
}

// The box takes the drop as Qt does, from a copy that holds the dropped text's first line.
void EditWidget::dropEvent(QDropEvent* Event) {
    QMimeData line;
    line.setText(FirstLine(Event->mimeData()->text()));
    QDropEvent lineDrop(Event->position(), Event->possibleActions(), &line, Event->buttons(),
                        Event->modifiers());
    lineDrop.setDropAction(Event->dropAction());
    QLineEdit::dropEvent(&lineDrop);
    Event->setDropAction(lineDrop.dropAction());
    Event->setAccepted(lineDrop.isAccepted());
}

// Keys the box acts on itself; its paste keys paste the first line alone.
void EditWidget::PassKey(QKeyEvent* Event) {
    if (Event->matches(QKeySequence::Paste)) {
        Paste(QClipboard::Clipboard);
    } else {
        QLineEdit::keyPressEvent(Event);
    }
}

void EditWidget::Paste(QClipboard::Mode Mode) {
    if (isReadOnly()) {
        return;
    }
    const QString pasted = FirstLine(QGuiApplication::clipboard()->text(Mode));
    if (!pasted.isEmpty() || hasSelectedText()) {
        insert(pasted);
    }
}

void EditWidget::UserChanged() {
    if (writing) {
        return;
    }
    // What cannot be held in the ANSI code page turns into "?" as it enters the box.
    if (!FitsAnsi(text())) {
        const int cursor = cursorPosition();
        WriteText(AnsiOnly(text()));
        setCursorPosition(cursor);
    }
    owner.Changed();
}
