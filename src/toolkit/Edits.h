#pragma once

#include "toolkit/Controls.h"

#include <string>

class EditWidget;

// A single-line edit box. Its text is in the ANSI code page (Windows-1252).
class TEdit : public TControl {
public:
    explicit TEdit(TForm& Owner);

    // Runs after every change of the text, by the user or by SetText.
    TNotifyEvent OnChange;
    // Runs when the left button is released inside the box.
    TNotifyEvent OnClick;
    // Runs for each typed character before the box acts on it; a null Key discards it.
    TKeyPressEvent OnKeyPress;

    std::string Text() const;
    // A text that differs runs OnChange before this returns; the same text does nothing.
    void SetText(const std::string& Text);
    TColor Color() const { return color; }
    void SetColor(TColor Color);
    void SelectAll();

private:
    friend class EditWidget;
    void Change();
    void MouseUp();
    bool KeyPress(char& Key);

    EditWidget* edit;
    TColor color = clWindow;
};
