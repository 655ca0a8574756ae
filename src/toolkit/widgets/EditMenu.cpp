#include "toolkit/widgets/EditMenu.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>

namespace {

// The text box names its Redo; the single-line box only words it, in the user's language.
bool IsRedo(const QAction& Action) {
    const QString text = Action.text().section(QLatin1Char('\t'), 0, 0);
    return Action.objectName() == QLatin1String("edit-redo") ||
           text == QCoreApplication::translate("QLineEdit", "&Redo");
}

} // namespace

void RemoveRedo(QMenu& Menu) {
    for (QAction* action : Menu.actions()) {
        if (IsRedo(*action)) {
            Menu.removeAction(action);
            delete action;
        }
    }
}
