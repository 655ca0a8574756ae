#include "toolkit/widgets/FirstFrame.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <utility>

namespace {

// Watches the window for its first exposure: Qt draws the frame and hands it to the window
// system while it handles that event, and the action comes after.
class FirstFrameWatch : public QObject {
public:
    FirstFrameWatch(QWindow& Window, std::function<void()> Action)
        : QObject(&Window)
        , action(std::move(Action)) {
        Window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override {
        if (Event->type() == QEvent::Expose && static_cast<QWindow*>(Watched)->isExposed()) {
            Watched->removeEventFilter(this);
            QTimer::singleShot(0, Watched, std::move(action));
            deleteLater();
        }
        return false;
    }

private:
    std::function<void()> action;
};

} // namespace

void AfterFirstFrame(QWidget& Window, std::function<void()> Action) {
    Window.winId();
    new FirstFrameWatch(*Window.windowHandle(), std::move(Action));
}
