#pragma once

#include "toolkit/Controls.h"

#include <memory>

class MemoWidget;

// The lines of a multi-line text box, worked on in its current text. Lines are separated by
// CR LF; a last line that is empty is not counted.
class TMemoLines {
public:
    explicit TMemoLines(MemoWidget& Memo)
        : memo(Memo) {}

    int Count() const;
    // Adds a line after the last one, so that the text again ends as it did: with CR LF, or,
    // after a last line typed without one, without.
    void Add(const AnsiString& Line);
    // Deletes the line together with the CR LF that ends it.
    void Delete(int Index);
    // The whole text, lines separated by CR LF, in the ANSI code page.
    AnsiString Text() const;
    // Writes the whole text to the file, replacing it; throws EFCreateError or EWriteError.
    void SaveToFile(const Utf8String& FileName) const;

private:
    MemoWidget& memo;
};

// A multi-line text box without word wrap or scroll bars.
class TMemo : public TControl {
public:
    explicit TMemo(TForm& Owner);

    const std::unique_ptr<TMemoLines> Lines;
};
