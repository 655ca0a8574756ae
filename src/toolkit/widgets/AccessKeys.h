#pragma once

#include <QPointer>

#include <functional>
#include <string>
#include <vector>

class QWidget;

// A window's access keys as Qt shortcuts: Alt+letter from anywhere in the window, the plain
// letter where the window itself or a control that takes no typing has the focus; Shift may be
// held. Qt's shortcut map matches a key by the letter it carries on the active keyboard layout
// or else on the first Latin one, so they work under a Cyrillic or Greek layout too, and it runs
// them while it handles the key, in key order.
class AccessKeys {
public:
    AccessKeys(QWidget& Window, std::function<void(char)> Press);

    void AddLetter(char Letter);
    // Plain letters are access keys while this widget has the focus.
    void AddPlainLetterWidget(QWidget& Widget);

private:
    void AddShortcuts(QWidget& Widget, char Letter, bool Plain);

    QWidget& window;
    std::function<void(char)> press;
    std::string letters;
    std::vector<QPointer<QWidget>> plainLetterWidgets;
};
