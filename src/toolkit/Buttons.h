#pragma once

#include "toolkit/Controls.h"

class ButtonWidget;

// A push button; "&" in its caption marks the access key.
class TButton : public TControl {
public:
    explicit TButton(TForm& Owner);

    TNotifyEvent OnClick;

    void SetCaption(const AnsiString& Caption);
    char AccessKey() const override { return accessKey; }
    // Presses the button as a click would, if it is enabled.
    void Click() override;

private:
    ButtonWidget* button;
    char accessKey = 0;
};
