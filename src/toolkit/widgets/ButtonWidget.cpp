#include "toolkit/Buttons.h"

#include "toolkit/Dispatch.h"
#include "toolkit/widgets/Ansi.h"
#include "toolkit/widgets/KeyCharacters.h"

#include <QKeyEvent>
#include <QKeySequence>
#include <QPushButton>

class ButtonWidget : public QPushButton {
public:
    explicit ButtonWidget(TButton& Owner)
        : owner(Owner) {
        connect(this, &QPushButton::clicked, this, [this] {
            if (owner.OnClick) {
                Dispatch([this] { owner.OnClick(&owner); });
            }
        });
    }

protected:
    void keyPressEvent(QKeyEvent* Event) override {
        const int key = Event->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            click();
        } else if (key == Qt::Key_Right || key == Qt::Key_Down) {
            owner.FocusOwnerNext(true);
        } else if (key == Qt::Key_Left || key == Qt::Key_Up) {
            owner.FocusOwnerNext(false);
        } else if (key == Qt::Key_Space) {
            QPushButton::keyPressEvent(Event);
            return;
        } else if (TypedCharacters(*Event).empty()) {
            QPushButton::keyPressEvent(Event);
            return;
        }
        // Every other character does nothing on a button.
        Event->accept();
    }

private:
    TButton& owner;
};

TButton::TButton(TForm& Owner)
    : TControl(Owner, new ButtonWidget(*this)) {
    button = static_cast<ButtonWidget*>(Widget());
    TakeOwnerPlainAccessKeys();
}

void TButton::SetCaption(const std::string& Caption) {
    const auto marker = Caption.find('&');
    accessKey =
        marker != std::string::npos && marker + 1 < Caption.size() ? Caption[marker + 1] : '\0';
    if (accessKey != '\0') {
        AddOwnerAccessKey(accessKey);
    }
    button->setText(FromAnsi(Caption));
    // The window presses access keys itself, at once and in key order; Qt's own mnemonic
    // would click a moment later, after keys typed behind it.
    button->setShortcut(QKeySequence());
}

void TButton::Click() {
    button->click();
}
