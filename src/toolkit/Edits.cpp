#include "toolkit/Edits.h"

#include "toolkit/Accessibility.h"
#include "toolkit/Ansi.h"
#include "toolkit/Dispatch.h"
#include "toolkit/KeyCharacters.h"
#include "toolkit/WidgetPalette.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

#include <limits>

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
            QLineEdit::keyPressEvent(Event);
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
                QLineEdit::keyPressEvent(Event);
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
        QLineEdit::mouseReleaseEvent(Event);
        if (Event->button() == Qt::LeftButton && rect().contains(Event->position().toPoint())) {
            owner.MouseUp();
        }
    }

private:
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
