#include "toolkit/Edits.h"

#include "toolkit/Dispatch.h"
#include "toolkit/widgets/Accessibility.h"
#include "toolkit/widgets/Ansi.h"
#include "toolkit/widgets/EditWidget.h"
#include "toolkit/widgets/WidgetPalette.h"

TEdit::TEdit(TForm& Owner)
    : TControl(Owner, new EditWidget({[this](char& Key) { return KeyPress(Key); },
                                      [this] { Change(); }, [this] { MouseUp(); }})) {
    edit = static_cast<EditWidget*>(Widget());
}

std::string TEdit::Text() const {
    return ToAnsi(edit->text());
}

void TEdit::SetText(const std::string& Text) {
    if (Text == this->Text()) {
        return;
    }
    edit->WriteText(FromAnsi(Text));
    Change();
}

void TEdit::SetColor(TColor Color) {
    if (Color == color) {
        return;
    }
    color = Color;
    PaintBox(*edit, Color);
    DescribeColor();
}

void TEdit::SetColorDescription(TColor Color, const std::string& Description) {
    colorDescriptions[Color] = Description;
    DescribeColor();
}

void TEdit::DescribeColor() {
    const auto described = colorDescriptions.find(color);
    Describe(*edit,
             described == colorDescriptions.end() ? AccessibleDescription() : described->second);
}

void TEdit::SelectAll() {
    edit->selectAll();
}

void TEdit::Change() {
    if (OnChange) {
        Dispatch([this] { OnChange(this); });
    }
}

void TEdit::MouseUp() {
    if (OnClick) {
        Dispatch([this] { OnClick(this); });
    }
}

bool TEdit::KeyPress(char& Key) {
    // A key whose handler failed is abandoned with it.
    if (OnKeyPress && !Dispatch([this, &Key] { OnKeyPress(this, Key); })) {
        return false;
    }
    return Key != '\0';
}
