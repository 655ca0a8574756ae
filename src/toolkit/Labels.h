#pragma once

#include "toolkit/Controls.h"

class QLabel;

// A one-line label that sizes itself to its caption.
class TLabel : public TControl {
public:
    explicit TLabel(TForm& Owner);

    AnsiString Caption() const { return caption; }
    void SetCaption(const AnsiString& Caption);
    // Places the label; its size stays that of its caption.
    void SetBounds(TBounds Bounds) override;
    // The control the label speaks of: screen readers relate the two, both ways.
    void SetFocusControl(TControl* Control);
    // Screen readers announce the caption as it appears, as an alert.
    void ReportAsAlert();

private:
    void ShowCaption();

    QLabel* label;
    AnsiString caption;
    bool alert = false;
};
