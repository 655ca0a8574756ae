#pragma once

#include "toolkit/Forms.h"

class QWidget;

// A component with a widget on the form.
class TControl : public TComponent {
public:
    ~TControl() override;

    virtual void SetBounds(TBounds Bounds);
    void SetTabOrder(int Order);
    void SetTabStop(bool Stop);
    bool Enabled() const;
    void SetEnabled(bool Enabled);
    bool Focused() const;
    void SetFocus();
    // What a screen reader says for the control.
    void SetAccessibleName(const Utf8String& Name, const Utf8String& Description);

    // The access key of this control's caption, or 0.
    virtual char AccessKey() const { return 0; }
    virtual void Click() {}

protected:
    TControl(TForm& Owner, QWidget* Widget);
    TForm& Owner() const { return owner; }
    QWidget* Widget() const { return widget; }
    const Utf8String& AccessibleDescription() const { return accessibleDescription; }
    void AddOwnerAccessKey(char Letter) const;
    // While this control has the focus, plain letters are the window's access keys.
    void TakeOwnerPlainAccessKeys() const;
    // What a focused control does with the arrow keys that belong to the window.
    void FocusOwnerNext(bool Forward) const;

private:
    friend QWidget* WidgetOf(const TControl& Control);
    TForm& owner;
    QWidget* widget;
    Utf8String accessibleDescription;
};
