#include "toolkit/Controls.h"

#include "toolkit/Widgets.h"
#include "toolkit/widgets/FormWindow.h"

#include <cctype>

TControl::TControl(TForm& Owner, QWidget* Widget)
    : owner(Owner)
    , widget(Widget) {
    FormWindowOf(owner).AddControl(*widget, [this](char Letter) {
        if (std::tolower(static_cast<unsigned char>(AccessKey())) != Letter) {
            return false;
        }
        Click();
        return true;
    });
    widget->setFocusPolicy(Qt::StrongFocus);
}

TControl::~TControl() {
    delete widget;
}

void TControl::SetBounds(TBounds Bounds) {
    widget->setGeometry(Bounds.Left, Bounds.Top, Bounds.Width, Bounds.Height);
}

void TControl::SetTabOrder(int Order) {
    FormWindowOf(owner).SetTabOrder(*widget, Order);
}

// The focus path of the window reads a tab stop from its widget: Tab reaches only a strong focus.
void TControl::SetTabStop(bool Stop) {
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

void TControl::SetAccessibleName(const std::string& Name, const std::string& Description) {
    accessibleDescription = Description;
    widget->setAccessibleName(QString::fromStdString(Name));
    widget->setAccessibleDescription(QString::fromStdString(Description));
}

void TControl::AddOwnerAccessKey(char Letter) const {
    FormWindowOf(owner).AddAccessKey(Letter);
}

void TControl::TakeOwnerPlainAccessKeys() const {
    FormWindowOf(owner).TakePlainAccessKeys(*widget);
}

void TControl::FocusOwnerNext(bool Forward) const {
    FormWindowOf(owner).FocusNext(Forward, false);
}

QWidget* WidgetOf(const TControl& Control) {
    return Control.widget;
}
