#include "toolkit/Buttons.h"

#include "toolkit/Dispatch.h"
#include "toolkit/widgets/Ansi.h"
#include "toolkit/widgets/ButtonWidget.h"

#include <QKeySequence>

TButton::TButton(TForm& Owner)
    : TControl(Owner, new ButtonWidget([this](bool Forward) { FocusOwnerNext(Forward); })) {
    button = static_cast<ButtonWidget*>(Widget());
    QObject::connect(button, &QPushButton::clicked, button, [this] {
        if (OnClick) {
            Dispatch([this] { OnClick(this); });
        }
    });
    TakeOwnerPlainAccessKeys();
}

void TButton::SetCaption(const std::string& Caption) {
    const auto marker = Caption.find('&');
    // "&Save" gives 'S'; a caption without "&", or with its first one at the very end, gives no
    // key.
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
