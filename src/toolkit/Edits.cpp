#include "toolkit/Edits.h"

#include "toolkit/Dispatch.h"
#include "toolkit/widgets/Accessibility.h"
#include "toolkit/widgets/Ansi.h"
#include "toolkit/widgets/EditMenu.h"
#include "toolkit/widgets/KeyCharacters.h"
#include "toolkit/widgets/WidgetPalette.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QRegularExpression>

#include <limits>

namespace {

// A single-line box takes pasted or dropped text only up to its first line break, so that a
// line break never enters a field, nor from there a record.
QString FirstLine(const QString& Text) {
    const qsizetype end = Text.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
    return end < 0 ? Text : Text.left(end);
}

} // namespace

class EditWidget : public QLineEdit {
public:
    explicit EditWidget(TEdit& Owner)
        : owner(Owner) {
        // The box takes text of any length, as it is pasted.
        setMaxLength(std::numeric_limits<int>::max());
        connect(this, &QLineEdit::textChanged, this, [this] { UserChanged(); });
    }

    // Writes the text without taking it for a change by the user.
    void WriteText(const QString& Text) {
        const bool wasWriting = writing;
        writing = true;
        setText(Text);
        writing = wasWriting;
    }

protected:
    void keyPressEvent(QKeyEvent* Event) override {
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
            if (!owner.KeyPress(key)) {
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

    void inputMethodEvent(QInputMethodEvent* Event) override {
        // Text from an input method arrives as if typed, one character at a time.
        for (char original : ToAnsi(Event->commitString())) {
            char key = original;
            if (owner.KeyPress(key)) {
                insert(FromAnsi(std::string(1, key)));
            }
        }
        QInputMethodEvent preedit(Event->preeditString(), Event->attributes());
        QLineEdit::inputMethodEvent(&preedit);
    }

    void mouseReleaseEvent(QMouseEvent* Event) override {
        // The middle button pastes the X11 selection, its first line alone.
        if (Event->button() == Qt::MiddleButton &&
            QGuiApplication::clipboard()->supportsSelection()) {
            deselect();
            Paste(QClipboard::Selection);
            Event->accept();
            return;
        }
        QLineEdit::mouseReleaseEvent(Event);
        if (Event->button() == Qt::LeftButton && rect().contains(Event->position().toPoint())) {
            owner.MouseUp();
        }
    }

    // The menu's Paste, which Qt ties to its own paste, pastes the first line alone as well.
    void contextMenuEvent(QContextMenuEvent* Event) override {
        QMenu* menu = createStandardContextMenu();
        RemoveRedo(*menu);
        for (QAction* action : menu->actions()) {
            if (action->text().section(QLatin1Char('\t'), 0, 0) == QLineEdit::tr("&Paste")) {
                disconnect(action, &QAction::triggered, nullptr, nullptr);
                connect(action, &QAction::triggered, this,
                        [this] { Paste(QClipboard::Clipboard); });
            }
        }
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(Event->globalPos());
    }

    // The box takes the drop as Qt does, from a copy that holds the dropped text's first line.
    void dropEvent(QDropEvent* Event) override {
        QMimeData line;
        line.setText(FirstLine(Event->mimeData()->text()));
        QDropEvent lineDrop(Event->position(), Event->possibleActions(), &line, Event->buttons(),
                            Event->modifiers());
        lineDrop.setDropAction(Event->dropAction());
        QLineEdit::dropEvent(&lineDrop);
        Event->setDropAction(lineDrop.dropAction());
        Event->setAccepted(lineDrop.isAccepted());
    }

private:
    // Keys the box acts on itself; its paste keys paste the first line alone.
    void PassKey(QKeyEvent* Event) {
        if (Event->matches(QKeySequence::Paste)) {
            Paste(QClipboard::Clipboard);
        } else {
            QLineEdit::keyPressEvent(Event);
        }
    }

    void Paste(QClipboard::Mode Mode) {
        if (isReadOnly()) {
            return;
        }
        const QString pasted = FirstLine(QGuiApplication::clipboard()->text(Mode));
        if (!pasted.isEmpty() || hasSelectedText()) {
            insert(pasted);
        }
    }

    void UserChanged() {
        if (writing) {
            return;
        }
        // What cannot be held in the ANSI code page turns into "?" as it enters the box.
        if (!FitsAnsi(text())) {
            const int cursor = cursorPosition();
            WriteText(AnsiOnly(text()));
            setCursorPosition(cursor);
        }
        owner.Change();
    }

    TEdit& owner;
    bool writing = false;
};

TEdit::TEdit(TForm& Owner)
    : TControl(Owner, new EditWidget(*this)) {
    edit = static_cast<EditWidget*>(Widget());
}

std::string TEdit::Text() const {
    return ToAnsi(edit->text());
}

void TEdit::SetText(const std::string& Text) {
    if (Text == this->Text()) {
        return;
    }
    edit->WriteText(FromAnsi(Text));
    Change();
}

void TEdit::SetColor(TColor Color) {
    if (Color == color) {
        return;
    }
    color = Color;
    PaintBox(*edit, Color);
    DescribeColor();
}

void TEdit::SetColorDescription(TColor Color, const std::string& Description) {
    colorDescriptions[Color] = Description;
    DescribeColor();
}

void TEdit::DescribeColor() {
    const auto described = colorDescriptions.find(color);
    Describe(*edit,
             described == colorDescriptions.end() ? AccessibleDescription() : described->second);
}

void TEdit::SelectAll() {
    edit->selectAll();
}

void TEdit::Change() {
    if (OnChange) {
        Dispatch([this] { OnChange(this); });
    }
}

void TEdit::MouseUp() {
    if (OnClick) {
        Dispatch([this] { OnClick(this); });
    }
}

bool TEdit::KeyPress(char& Key) {
    // A key whose handler failed is abandoned with it.
    if (OnKeyPress && !Dispatch([this, &Key] { OnKeyPress(this, Key); })) {
        return false;
    }
    return Key != '\0';
}
