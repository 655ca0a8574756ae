#include "toolkit/Labels.h"

#include "toolkit/Ansi.h"

#include <QLabel>

TLabel::TLabel(TForm& Owner)
    : TControl(Owner, new QLabel) {
    label = static_cast<QLabel*>(Widget());
    label->setFocusPolicy(Qt::NoFocus);
    label->setAutoFillBackground(true);
    label->setTextFormat(Qt::PlainText);
    ShowCaption();
}

void TLabel::SetCaption(const std::string& Caption) {
    if (Caption == caption) {
        return;
    }
    caption = Caption;
    ShowCaption();
}

void TLabel::ShowCaption() {
    // An empty caption keeps the width of one blank.
    label->setText(caption.empty() ? QStringLiteral(" ") : FromAnsi(caption));
    label->adjustSize();
}

void TLabel::SetBounds(TBounds Bounds) {
    TControl::SetBounds(Bounds);
    label->adjustSize();
}
