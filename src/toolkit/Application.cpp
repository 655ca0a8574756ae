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
#include <QFileInfo>
#include <QIcon>
#include <QLocale>
#include <QTimer>
#include <QTranslator>

namespace {
std::string title;
// The name of the desktop entry and of the installed icon.
const QString applicationId = QStringLiteral("org.example.Zelmo");
} // namespace

TApplication::TApplication(int& argc, char** argv)
    : application(OpenApplication(argc, argv))
    , icon(std::make_unique<ApplicationIcon>())
    , qtTranslations(InstallQtTranslations(QLocale::system())) {
    OutliveSessionManager();
    TakeSystemFace();
    const QStringList arguments = QApplication::arguments();
    title = ApplicationTitle(arguments.isEmpty() ? QApplication::applicationFilePath().toStdString()
                                                 : arguments.constFirst().toStdString());
    // Ties the window to its launcher and icon on desktops that look the id up. On X11 the
    // window's class is the application name, which the launcher names as its window class and
    // screen readers say; no display name is set, so none joins the caption.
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

std::string ApplicationTitle(const std::string& ExecutablePath) {
    QString name = QFileInfo(QString::fromStdString(ExecutablePath)).fileName();
    // A leading "." belongs to the name, as in a hidden file's name.
    name = name.left(name.indexOf(QLatin1Char('.'), 1));
    return (name.left(1) + name.mid(1).toLower()).toStdString();
}

std::string Title() {
    return title;
}
