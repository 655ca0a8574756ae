#pragma once

#include <functional>
#include <string>

// The base of every component; handlers receive the component that raised the event.
class TObject {
public:
    virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;
using TKeyPressEvent = std::function<void(TObject* Sender, char& Key)>;
using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;

// The two kinds of text: what the controls show and hold, in Windows-1252; paths, and the
// messages and names around the controls, in UTF-8.
using AnsiString = std::string;
using Utf8String = std::string;

// A colour in the 0x00BBGGRR form.
using TColor = unsigned int;

// The system's colour for the background of edit boxes.
constexpr TColor clWindow = 0xFF000005;

struct TBounds {
    int Left;
    int Top;
    int Width;
    int Height;
};

// The answers of a confirmation box, as the platform numbers them.
enum TModalResult { mrCancel = 2, mrYes = 6, mrNo = 7 };
