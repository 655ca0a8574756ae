#include "toolkit/Controls.h"

#include "toolkit/Widgets.h"

#include <QWidget>

TControl::TControl(TForm& Owner, QWidget* Widget)
    : owner(Owner)
    , widget(Widget) {
    widget->setParent(owner.Client());
    widget->setFocusPolicy(Qt::StrongFocus);
    owner.AddControl(this);
}

TControl::~TControl() {
    delete widget;
}

void TControl::SetBounds(TBounds Bounds) {
    widget->setGeometry(Bounds.Left, Bounds.Top, Bounds.Width, Bounds.Height);
}

void TControl::SetTabOrder(int Order) {
    tabOrder = Order;
}

void TControl::SetTabStop(bool Stop) {
    tabStop = Stop;
    widget->setFocusPolicy(Stop ? Qt::StrongFocus : Qt::ClickFocus);
}

bool TControl::Enabled() const {
    return widget->isEnabled();
}

void TControl::SetEnabled(bool Enabled) {
    // A control that is switched off while it has the focus leaves it to the window itself. It
    // counts as focused while the window is inactive too (a dialog of the window open, or the
    // window manager not yet having handed the window back): Qt would give the focus to the next
    // field instead.
    if (!Enabled && widget->window()->focusWidget() == widget) {
        owner.SetFocus();
    }
    widget->setEnabled(Enabled);
}

bool TControl::Focused() const {
    return widget->hasFocus();
}

void TControl::SetFocus() {
    widget->setFocus(Qt::OtherFocusReason);
}

bool TControl::CanFocus() const {
    return widget->isEnabled() && widget->isVisibleTo(widget->window()) &&
           widget->focusPolicy() != Qt::NoFocus;
}

void TControl::SetAccessibleName(const std::string& Name, const std::string& Description) {
    accessibleDescription = Description;
    widget->setAccessibleName(QString::fromStdString(Name));
    widget->setAccessibleDescription(QString::fromStdString(Description));
}

void TControl::AddOwnerAccessKey(char Letter) const {
    owner.AddAccessKey(Letter);
}

void TControl::TakeOwnerPlainAccessKeys() const {
    owner.TakePlainAccessKeys(*this);
}

void TControl::FocusOwnerNext(bool Forward) const {
    owner.FocusNext(Forward, false);
}

QWidget* WidgetOf(const TControl& Control) {
    return Control.widget;
}
