#pragma once

#include "toolkit/Controls.h"

#include <map>

class EditWidget;

// A single-line edit box. Its text is in the ANSI code page (Windows-1252); pasted or dropped
// text comes in up to its first line break.
class TEdit : public TControl {
public:
    explicit TEdit(TForm& Owner);

    // Runs after every change of the text, by the user or by SetText.
    TNotifyEvent OnChange;
    // Runs when the left button is released inside the box.
    TNotifyEvent OnClick;
    // Runs for each typed character before the box acts on it; a null Key discards it.
    TKeyPressEvent OnKeyPress;

    AnsiString Text() const;
    // A text that differs runs OnChange before this returns; the same text does nothing.
    void SetText(const AnsiString& Text);
    TColor Color() const { return color; }
    void SetColor(TColor Color);
    // What a screen reader says for the box while it has this colour, in place of its usual
    // description: the colour alone tells nothing to someone who cannot see it.
    void SetColorDescription(TColor Color, const Utf8String& Description);
    void SelectAll();

private:
    void Change();
    void MouseUp();
    bool KeyPress(char& Key);
    void DescribeColor();

    EditWidget* edit;
    TColor color = clWindow;
    std::map<TColor, Utf8String> colorDescriptions;
};
