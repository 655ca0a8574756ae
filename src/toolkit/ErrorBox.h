#pragma once

#include <string>

// The error box in which Dispatch shows a handler's failure, outside every handler: a modal box
// with an OK button and a stop icon, titled with the application title.
void ShowErrorBox(const std::string& Text);

// The error box's text for an exception's message: a period is added after a message whose
// last character sorts above ".".
std::string ErrorBoxText(const std::string& Message);

// The application title for an executable's path: the file name cut at the first "." after its
// first character, every character after the first in lower case ("DATA.EXE" gives "Data",
// ".zelmo" gives ".zelmo").
std::string ApplicationTitle(const std::string& ExecutablePath);

// The title of the running application, from the path it was started by.
std::string Title();
