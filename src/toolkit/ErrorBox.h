#pragma once

#include "toolkit/base/Classes.h"

// The error box in which Dispatch shows a handler's failure, outside every handler: a modal box
// with an OK button and a stop icon, titled with the application title.
void ShowErrorBox(const Utf8String& Text);

// The error box's text for an exception's message: a period is added after a message whose
// last character sorts above ".".
Utf8String ErrorBoxText(const Utf8String& Message);

// The application title for an executable's path: the file name cut at the first "." after its
// first character, every character after the first in lower case ("DATA.EXE" gives "Data",
// ".zelmo" gives ".zelmo").
Utf8String ApplicationTitle(const Utf8String& ExecutablePath);

// The title of the running application, from the path it was started by.
Utf8String Title();
