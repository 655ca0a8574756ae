#include "toolkit/Forms.h"

#include "toolkit/AccessKeys.h"
#include "toolkit/Controls.h"
#include "toolkit/Dispatch.h"
#include "toolkit/FormWindow.h"
#include "toolkit/Widgets.h"

#include <QCloseEvent>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QScopeGuard>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <cctype>

namespace {

// Keys that reach the client area were left by the control that had them: they end here, so
// that no arrow key scrolls the window and no Escape or Enter presses anything.
class ClientArea : public QWidget {
protected:
    void keyPressEvent(QKeyEvent* Event) override { Event->accept(); }
};

} // namespace

FormWindow::FormWindow(TForm& Form)
    : form(Form)
    , scrollArea(new QScrollArea(this))
    , client(new ClientArea) {
    // Where the designed font is missing, the system's own sans-serif font stands in; asking for
    // the missing family would only send the font matching on a longer search.
    const QString designed = QStringLiteral("MS Sans Serif");
    QFont font = QFontDatabase::hasFamily(designed) ? QFont(designed) : QFont();
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(8);
    setFont(font);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, colours.color(QPalette::Button));
    setPalette(colours);
    setFocusPolicy(Qt::NoFocus);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scrollArea);
    scrollArea->setFrameShape(QFrame::NoFrame);
    scrollArea->setFocusPolicy(Qt::NoFocus);
    scrollArea->setWidgetResizable(true);
    scrollArea->setWidget(client);
}

void FormWindow::SetOuterBounds(const QRect& Bounds) {
    outerBounds = Bounds;
    move(Bounds.topLeft());
    ApplyOuterSize();
}

void FormWindow::ApplyOuterSize() {
    const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    appliedFrame = frame;
    resize(outerBounds.width() - frame.left() - frame.right(),
           outerBounds.height() - frame.top() - frame.bottom());
}

void FormWindow::FitClientToControls() {
    QRect extent;
    for (const QWidget* child : client->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        extent |= child->geometry();
    }
    client->setMinimumSize(extent.right() + 1, extent.bottom() + 1);
}

bool FormWindow::event(QEvent* Event) {
    // The window manager tells the frame's size late; the outer size is kept as given.
    if ((Event->type() == QEvent::Move || Event->type() == QEvent::Show) && windowHandle() &&
        windowHandle()->frameMargins() != appliedFrame && !outerBounds.isNull()) {
        ApplyOuterSize();
    }
    return QWidget::event(Event);
}

void FormWindow::closeEvent(QCloseEvent* Event) {
    if (form.closeAgreed || form.CloseQuery()) {
        Event->accept();
    } else {
        Event->ignore();
    }
}

void FormWindow::keyPressEvent(QKeyEvent* Event) {
    // With the focus on the window itself, keys other than its access keys do nothing.
    Event->accept();
}

bool FormWindow::focusNextPrevChild(bool Next) {
    form.FocusNext(Next, true);
    return true;
}

TForm::TForm()
    : window(std::make_unique<FormWindow>(*this))
    , accessKeys(
          std::make_unique<AccessKeys>(*window, [this](char Letter) { PressAccessKey(Letter); })) {}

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
    bool CanClose = true;
    if (OnCloseQuery && !Dispatch([this, &CanClose] { OnCloseQuery(this, CanClose); })) {
        CanClose = false;
    }
    return CanClose;
}

void TForm::SetCaption(const std::string& Caption) {
    window->setWindowTitle(QString::fromStdString(Caption));
}

void TForm::SetBounds(TBounds Bounds) {
    window->SetOuterBounds(QRect(Bounds.Left, Bounds.Top, Bounds.Width, Bounds.Height));
}

void TForm::Show() {
    window->show();
}

bool TForm::Focused() const {
    return window->hasFocus();
}

void TForm::SetFocus() {
    window->setFocus(Qt::OtherFocusReason);
}

void TForm::AddControl(TControl* Control) {
    controls.push_back(Control);
}

QWidget* TForm::Client() const {
    return window->Client();
}

void TForm::FocusNext(bool Forward, bool TabStopsOnly) {
    const auto focused = std::find_if(controls.begin(), controls.end(),
                                      [](const TControl* control) { return control->Focused(); });
    const TControl* current = focused == controls.end() ? nullptr : *focused;
    std::vector<TControl*> order;
    for (TControl* control : controls) {
        if (control != current && control->CanFocus() && (control->TabStop() || !TabStopsOnly)) {
            order.push_back(control);
        }
    }
    if (order.empty()) {
        return;
    }
    std::stable_sort(order.begin(), order.end(), [](const TControl* left, const TControl* right) {
        return left->TabOrder() < right->TabOrder();
    });
    // From the window itself the path starts at its first or last control; past the end it wraps.
    TControl* target = Forward ? order.front() : order.back();
    if (current != nullptr && Forward) {
        const auto after = std::find_if(order.begin(), order.end(), [current](const TControl* c) {
            return c->TabOrder() > current->TabOrder();
        });
        target = after == order.end() ? order.front() : *after;
    } else if (current != nullptr) {
        const auto before =
            std::find_if(order.rbegin(), order.rend(), [current](const TControl* c) {
                return c->TabOrder() < current->TabOrder();
            });
        target = before == order.rend() ? order.back() : *before;
    }
    // Entered by keyboard, an edit box selects its whole text.
    WidgetOf(*target)->setFocus(Forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

void TForm::PressAccessKey(char Letter) {
    for (TControl* control : controls) {
        if (std::tolower(static_cast<unsigned char>(control->AccessKey())) == Letter) {
            control->Click();
            return;
        }
    }
}

void TForm::AddAccessKey(char Letter) {
    accessKeys->AddLetter(static_cast<char>(std::tolower(static_cast<unsigned char>(Letter))));
}

void TForm::TakePlainAccessKeys(const TControl& Control) {
    accessKeys->AddPlainLetterWidget(*WidgetOf(Control));
}

QWidget* WindowOf(const TForm& Form) {
    return Form.window.get();
}
