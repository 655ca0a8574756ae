#include "toolkit/Forms.h"

#include "toolkit/AccessKeys.h"
#include "toolkit/Controls.h"
#include "toolkit/Dispatch.h"
#include "toolkit/FormWindow.h"
#include "toolkit/Widgets.h"

#include <algorithm>
#include <cctype>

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
