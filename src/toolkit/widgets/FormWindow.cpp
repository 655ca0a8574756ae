#include "toolkit/widgets/FormWindow.h"

#include "toolkit/widgets/AccessKeys.h"
#include "toolkit/widgets/DesignedFont.h"
#include "toolkit/widgets/OnScreen.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <cctype>
#include <utility>

#ifdef Q_OS_WIN
#include "toolkit/widgets/WindowsPlacement.h"
#endif

namespace {

// Keys that reach the client area were left by the control that had them: they end here, so
// that no arrow key scrolls the window and no Escape or Enter presses anything.
class ClientArea : public QWidget {
protected:
    void keyPressEvent(QKeyEvent* Event) override { Event->accept(); }
};

} // namespace

FormWindow::FormWindow(std::function<bool()> MayClose)
    : mayClose(std::move(MayClose))
    , scrollArea(new QScrollArea(this))
    , client(new ClientArea)
    , accessKeys(
          std::make_unique<AccessKeys>(*this, [this](char Letter) { PressAccessKey(Letter); })) {
    setFont(DesignedFont());
    QPalette colours = palette();
    colours.setColor(QPalette::Window, colours.color(QPalette::Button));
    setPalette(colours);
    setFocusPolicy(Qt::NoFocus);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scrollArea);
    scrollArea->setFrameShape(QFrame::NoFrame);
    scrollArea->setFocusPolicy(Qt::NoFocus);
    scrollArea->setWidgetResizable(true);
    scrollArea->setWidget(client);
}

FormWindow::~FormWindow() = default;

void FormWindow::SetOuterBounds(const QRect& Bounds) {
    outerBounds = Bounds;
    // On a small screen, or a large scale, the window would run off it.
    const QScreen* shown = QGuiApplication::screenAt(Bounds.center());
    if (shown == nullptr) {
        shown = QGuiApplication::primaryScreen();
    }
    const QRect fitted =
        shown != nullptr ? MovedOntoScreen(Bounds, shown->availableGeometry()) : Bounds;
#ifdef Q_OS_WIN
    // Windows knows the frame before the window is shown; the client area goes inside it.
    if (OnWindowsDesktop()) {
        setGeometry(fitted.marginsRemoved(WindowsFrame(*this)));
        return;
    }
#endif
    move(fitted.topLeft());
    ApplyOuterSize();
}

void FormWindow::ApplyOuterSize() {
    const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    appliedFrame = frame;
    resize(outerBounds.width() - frame.left() - frame.right(),
           outerBounds.height() - frame.top() - frame.bottom());
}

void FormWindow::ShowAsStarted() {
#ifdef Q_OS_WIN
    // Windows leaves it to the program to follow start /max and start /min; Qt does not.
    switch (StartupShowCommand()) {
    case StartupShow::Maximized:
        showMaximized();
        return;
    case StartupShow::Minimized:
        // Qt shows a window that starts minimised without activating it.
        showMinimized();
        return;
    case StartupShow::Normal:
        break;
    }
#endif
    show();
}

void FormWindow::FitClientToControls() {
    QRect extent;
    for (const QWidget* child : client->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        extent |= child->geometry();
    }
    client->setMinimumSize(extent.right() + 1, extent.bottom() + 1);
}

bool FormWindow::event(QEvent* Event) {
    // The window manager tells the frame's size late; the outer size is kept as given.
    if ((Event->type() == QEvent::Move || Event->type() == QEvent::Show) && windowHandle() &&
        windowHandle()->frameMargins() != appliedFrame && !outerBounds.isNull()) {
        ApplyOuterSize();
    }
    return QWidget::event(Event);
}

void FormWindow::keyPressEvent(QKeyEvent* Event) {
    // With the focus on the window itself, keys other than its access keys do nothing.
    Event->accept();
}

void FormWindow::closeEvent(QCloseEvent* Event) {
    if (mayClose()) {
        Event->accept();
    } else {
        Event->ignore();
    }
}

bool FormWindow::focusNextPrevChild(bool Next) {
    FocusNext(Next, true);
    return true;
}

void FormWindow::AddControl(QWidget& Widget, std::function<bool(char Letter)> PressAccessKey) {
    Widget.setParent(client);
    controls.push_back({&Widget, 0, std::move(PressAccessKey)});
}

void FormWindow::SetTabOrder(const QWidget& Widget, int Order) {
    for (Control& control : controls) {
        if (control.Widget == &Widget) {
            control.TabOrder = Order;
        }
    }
}

namespace {

// Shown and enabled; a tab stop also takes the focus from the Tab key.
bool CanFocus(const QWidget& Widget, bool TabStopsOnly) {
    const Qt::FocusPolicy policy = Widget.focusPolicy();
    return Widget.isEnabled() && Widget.isVisibleTo(Widget.window()) && policy != Qt::NoFocus &&
           (policy == Qt::StrongFocus || !TabStopsOnly);
}

} // namespace

void FormWindow::FocusNext(bool Forward, bool TabStopsOnly) {
    const auto focused = std::find_if(controls.begin(), controls.end(), [](const Control& control) {
        return control.Widget && control.Widget->hasFocus();
    });
    const Control* current = focused == controls.end() ? nullptr : &*focused;
    std::vector<const Control*> order;
    for (const Control& control : controls) {
        if (&control != current && control.Widget && CanFocus(*control.Widget, TabStopsOnly)) {
            order.push_back(&control);
        }
    }
    if (order.empty()) {
        return;
    }
    std::stable_sort(order.begin(), order.end(), [](const Control* left, const Control* right) {
        return left->TabOrder < right->TabOrder;
    });
    // From the window itself the path starts at its first or last control; past the end it wraps.
    const Control* target = Forward ? order.front() : order.back();
    if (current != nullptr && Forward) {
        const auto after = std::find_if(order.begin(), order.end(), [current](const Control* c) {
            return c->TabOrder > current->TabOrder;
        });
        target = after == order.end() ? order.front() : *after;
    } else if (current != nullptr) {
        const auto before = std::find_if(order.rbegin(), order.rend(), [current](const Control* c) {
            return c->TabOrder < current->TabOrder;
        });
        target = before == order.rend() ? order.back() : *before;
    }
    // Entered by keyboard, an edit box selects its whole text.
    target->Widget->setFocus(Forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

void FormWindow::AddAccessKey(char Letter) {
    accessKeys->AddLetter(static_cast<char>(std::tolower(static_cast<unsigned char>(Letter))));
}

void FormWindow::TakePlainAccessKeys(QWidget& Widget) {
    accessKeys->AddPlainLetterWidget(Widget);
}

void FormWindow::PressAccessKey(char Letter) {
    for (const Control& control : controls) {
        if (control.Widget && control.PressAccessKey(Letter)) {
            return;
        }
    }
}
