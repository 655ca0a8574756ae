/*
 * Installs an event filter on the main window that brings a minimised box back to the front when
 * the main window is activated, shown or restored. The filter is a child of the box, which deletes
 * it.
 */
#include "toolkit/widgets/MinimisedBox.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace {

// Watches the main window for as long as the box lives.
class MinimisedBoxReturn : public QObject {
public:
    MinimisedBoxReturn(QWidget& Box, QWidget& Main)
        : QObject(&Box)
        , box(Box)
        , main(&Main) {
        Main.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override {
        const QEvent::Type type = Event->type();
        // A state change also arrives when the main window is being minimised, which must not
        // bring the box back.
        const bool mainBack = type == QEvent::WindowActivate || type == QEvent::Show ||
                              (type == QEvent::WindowStateChange && !main->isMinimized());
        if (Watched == main && mainBack && box.isVisible() && box.isMinimized()) {
            box.showNormal();
            box.raise();
            box.activateWindow();
        }
        // The event is only observed; the main window still has to handle it.
        return false;
    }

private:
    QWidget& box;
    QPointer<QWidget> main;
};

} // namespace

void ReturnWhenMinimised(QWidget& Box, QWidget* Main) {
    if (Main != nullptr) {
        new MinimisedBoxReturn(Box, *Main);
    }
}
