#include "toolkit/Application.h"

#include "toolkit/Forms.h"
#include "toolkit/Widgets.h"
#include "toolkit/desktop/CloseRequests.h"
#include "toolkit/desktop/QtTranslations.h"
#include "toolkit/desktop/SessionManagerLoss.h"
#include "toolkit/desktop/WindowSystem.h"
#include "toolkit/widgets/ApplicationIcon.h"
#include "toolkit/widgets/DesignedFont.h"
#include "toolkit/widgets/DialogBoxes.h"
#include "toolkit/widgets/FirstFrame.h"

#include <QApplication>
#include <QIcon>
#include <QLocale>
#include <QTimer>
#include <QTranslator>

namespace {
// The name of the desktop entry and of the installed icon.
const QString applicationId = QStringLiteral("org.example.Zelmo");
} // namespace

TApplication::TApplication(int& argc, char** argv)
    : application(OpenApplication(argc, argv))
    , icon(std::make_unique<ApplicationIcon>())
    , qtTranslations(InstallQtTranslations(QLocale::system())) {
    OutliveSessionManager();
    TakeSystemFace();
    // Ties the window to its launcher and icon; on X11 the application name is the window's
    // class. No display name is set, so none joins the caption.
    QGuiApplication::setDesktopFileName(applicationId);
    QCoreApplication::setApplicationName(QStringLiteral("Zelmo"));
}

TApplication::~TApplication() = default;

int TApplication::Run(TForm& MainForm) {
    WatchCloseRequests(
        *application, [&MainForm] { return MainForm.CloseQuery(); },
        [&MainForm] { MainForm.Close(); });
    MainForm.Show();
    // The window draws its contents before it takes its icon: an icon set before the window
    // was shown held its first frame back by about two milliseconds, a tenth of the start-up.
    AfterFirstFrame(*WindowOf(MainForm), [this] {
        QApplication::setWindowIcon(icon->Take());
        QTimer::singleShot(0, PrepareSaveDialog);
    });
    return QApplication::exec();
}
