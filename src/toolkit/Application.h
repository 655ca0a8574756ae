#pragma once

#include <memory>

class ApplicationIcon;
class QApplication;
class QTranslator;
class TForm;

// The application object: its icon, its translations and the message loop.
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
