#include "toolkit/widgets/EditMenu.h"

#include <QAction>
#include <QMenu>

void RemoveRedo(QMenu& Menu) {
    for (QAction* action : Menu.actions()) {
        if (action->objectName() == QLatin1String("edit-redo")) {
            Menu.removeAction(action);
            delete action;
        }
    }
}
