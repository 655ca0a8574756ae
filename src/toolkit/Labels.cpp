#include "toolkit/Labels.h"

#include "toolkit/Widgets.h"
#include "toolkit/widgets/Accessibility.h"
#include "toolkit/widgets/Ansi.h"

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
    const bool appears = caption.empty() != Caption.empty();
    caption = Caption;
    ShowCaption();
    if (alert && appears) {
        AlertShown(*label, !caption.empty());
    }
}

void TLabel::ReportAsAlert() {
    alert = true;
    ::ReportAsAlert(*label);
}

void TLabel::ShowCaption() {
    // An empty caption keeps the width of one blank. Tied to a control, the label would take a
    // "&" for the mark of an access key; doubled, it shows as written.
    QString shown = caption.empty() ? QStringLiteral(" ") : FromAnsi(caption);
    if (label->buddy()) {
        shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
    }
    label->setText(shown);
    label->adjustSize();
}

void TLabel::SetBounds(TBounds Bounds) {
    TControl::SetBounds(Bounds);
    label->adjustSize();
}

void TLabel::SetFocusControl(TControl* Control) {
    label->setBuddy(Control ? WidgetOf(*Control) : nullptr);
    ShowCaption();
}
