/*
 * Turns letters into Qt shortcuts that end in one callback. Letters and widgets may be added in
 * either order, since each addition is paired with those stored before it.
 */
#include "toolkit/widgets/AccessKeys.h"

#include <QKeySequence>
#include <QShortcut>
#include <QWidget>

#include <cctype>
#include <utility>

AccessKeys::AccessKeys(QWidget& Window, std::function<void(char)> Press)
    : window(Window)
    , press(std::move(Press)) {
    plainLetterWidgets.emplace_back(&window);
}

void AccessKeys::AddLetter(char Letter) {
    // A second shortcut on the same keys would be ambiguous, and Qt would then not emit activated.
    if (letters.find(Letter) != std::string::npos) {
        return;
    }
    letters += Letter;
    AddShortcuts(window, Letter, false);
    for (const QPointer<QWidget>& widget : plainLetterWidgets) {
        // Null once the widget is destroyed.
        if (widget) {
            AddShortcuts(*widget, Letter, true);
        }
    }
}

void AccessKeys::AddPlainLetterWidget(QWidget& Widget) {
    plainLetterWidgets.emplace_back(&Widget);
    for (char letter : letters) {
        AddShortcuts(Widget, letter, true);
    }
}

void AccessKeys::AddShortcuts(QWidget& Widget, char Letter, bool Plain) {
    // Letters and digits have their upper-case character as Qt's key code.
    const auto key = static_cast<Qt::Key>(std::toupper(static_cast<unsigned char>(Letter)));
    const Qt::KeyboardModifiers modifiers = Plain ? Qt::NoModifier : Qt::AltModifier;
    // A key sequence matches its modifiers exactly, so 'a' needs both Alt+A and Alt+Shift+A.
    for (const Qt::KeyboardModifiers shift : {Qt::NoModifier, Qt::ShiftModifier}) {
        auto* shortcut =
            new QShortcut(QKeySequence(QKeyCombination(modifiers | shift, key)), &Widget);
        shortcut->setContext(Plain ? Qt::WidgetShortcut : Qt::WindowShortcut);
        // The callback is copied, so a shortcut, owned by its widget, does not refer back to this
        // object.
        QObject::connect(shortcut, &QShortcut::activated, &Widget,
                         [Press = press, Letter] { Press(Letter); });
    }
}
