#include "toolkit/Labels.h"

#include "toolkit/Ansi.h"

#include <QLabel>

TLabel::TLabel(TForm& Owner)
    : TControl(Owner, new QLabel) {
    label = static_cast<QLabel*>(Widget());
    label->setFocusPolicy(Qt::NoFocus);
    label->setAutoFillBackground(true);
    label->setTextFormat(Qt::PlainText);
    SetCaption("");
}

void TLabel::SetCaption(const std::string& Caption) {
    caption = Caption;
    // An empty caption keeps the width of one blank.
    label->setText(Caption.empty() ? QStringLiteral(" ") : FromAnsi(Caption));
    label->adjustSize();
}

void TLabel::SetBounds(TBounds Bounds) {
    TControl::SetBounds(Bounds);
    label->adjustSize();
}
