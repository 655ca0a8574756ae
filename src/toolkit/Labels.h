#pragma once

#include "toolkit/Controls.h"

#include <string>

class QLabel;

// A one-line label that sizes itself to its caption.
class TLabel : public TControl {
public:
    explicit TLabel(TForm& Owner);

    std::string Caption() const { return caption; }
    void SetCaption(const std::string& Caption);

private:
    QLabel* label;
    std::string caption;
};
