#pragma once

#include "toolkit/Forms.h"

// The system's file dialog for choosing a file name to save to.
class TSaveDialog : public TComponent {
public:
    // Made by its form as every component is; it opens over the active window.
    explicit TSaveDialog(TForm&) {}

    // Shows the dialog, preset with FileName. Returns whether the user confirmed a name, which is
    // then the new FileName; a cancel keeps the old one.
    bool Execute();
    Utf8String FileName() const { return fileName; }

private:
    Utf8String fileName;
};

// A modal confirmation box with the buttons Yes, No and Cancel, its outer top-left corner at X, Y
// on the screen of the active window.
TModalResult ConfirmYesNoCancel(const Utf8String& Message, int X, int Y);
// The same box with Yes and No alone; closed without an answer, it gives mrCancel.
TModalResult ConfirmYesNo(const Utf8String& Message, int X, int Y);
