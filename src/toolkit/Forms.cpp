#include "toolkit/Forms.h"

#include "toolkit/Dispatch.h"
#include "toolkit/Widgets.h"
#include "toolkit/widgets/Accessibility.h"
#include "toolkit/widgets/FormWindow.h"

#include <QScopeGuard>

#include <functional>
#include <utility>

namespace {

// Screen readers may ask about the window as soon as it is made.
std::unique_ptr<FormWindow> NewFormWindow(std::function<bool()> MayClose) {
    ReportFormsAsFrames();
    return std::make_unique<FormWindow>(std::move(MayClose));
}

} // namespace

TForm::TForm()
    : window(NewFormWindow([this] { return closeAgreed || CloseQuery(); })) {}

TForm::~TForm() {
    // The controls go first, while the window they sit on still exists.
    components.clear();
}

void TForm::DoCreate() {
    window->FitClientToControls();
    if (OnCreate) {
        Dispatch([this] { OnCreate(this); });
    }
}

void TForm::SetCaption(const std::string& Caption) {
    window->setWindowTitle(QString::fromStdString(Caption));
}

void TForm::SetBounds(TBounds Bounds) {
    window->SetOuterBounds(QRect(Bounds.Left, Bounds.Top, Bounds.Width, Bounds.Height));
}

void TForm::Show() {
    window->ShowAsStarted();
}

bool TForm::Focused() const {
    return window->hasFocus();
}

void TForm::SetFocus() {
    window->setFocus(Qt::OtherFocusReason);
}

// Every way of closing the window asks OnCloseQuery once: the window manager's close (close box,
// Alt+F4, window menu, taskbar) through the window, Close (Quit, Alt+Q, a shutdown signal) first
// and then not again, and the end of the desktop session.
bool TForm::Close() {
    // Asked here, not in Qt's close event: an exception from the question then abandons the
    // handler that called Close without crossing Qt.
    if (!CloseQuery()) {
        return false;
    }
    closeAgreed = true;
    const bool closed = window->close();
    closeAgreed = false;
    return closed;
}

bool TForm::CloseQuery() {
    // A second request while the question is still open is not asked again.
    if (closing) {
        return false;
    }
    closing = true;
    // A failure inside a handler travels on to it; the next request asks again.
    const auto reopen = qScopeGuard([this] { closing = false; });
    bool canClose = true;
    if (OnCloseQuery && !Dispatch([this, &canClose] { OnCloseQuery(this, canClose); })) {
        canClose = false;
    }
    if (canClose && onCloseAgreed) {
        onCloseAgreed();
    }
    return canClose;
}

FormWindow& FormWindowOf(const TForm& Form) {
    return *Form.window;
}

QWidget* WindowOf(const TForm& Form) {
    return &FormWindowOf(Form);
}
