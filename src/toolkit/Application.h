#pragma once

#include <memory>
#include <string>

class ApplicationIcon;
class QApplication;
class QTranslator;
class TForm;

// The application object: the title of error boxes and the taskbar, and the message loop.
class TApplication {
public:
    TApplication(int& argc, char** argv);
    ~TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    // Shows the main form and runs the message loop until the form has been allowed to close.
    int Run(TForm& MainForm);

private:
    std::unique_ptr<QApplication> application;
    std::unique_ptr<ApplicationIcon> icon;
    std::unique_ptr<QTranslator> qtTranslations;
};

// The application title for an executable's path: the file name cut at the first "." after its
// first character, every character after the first in lower case ("DATA.EXE" gives "Data",
// ".zelmo" gives ".zelmo").
std::string ApplicationTitle(const std::string& ExecutablePath);

// The title of the running application, set when the application object is created.
std::string Title();
