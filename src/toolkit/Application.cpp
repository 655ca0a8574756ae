#include "toolkit/Application.h"

#include "toolkit/Forms.h"
#include "toolkit/ShutdownSignals.h"

#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <QSessionManager>
#include <QTimer>

namespace {
std::string title;
// The name of the desktop entry and of the installed icon.
const QString applicationId = QStringLiteral("example.zelmo.Zelmo");
} // namespace

TApplication::TApplication(int& argc, char** argv)
    : application(std::make_unique<QApplication>(argc, argv)) {
    const QStringList arguments = QApplication::arguments();
    title = ApplicationTitle(arguments.isEmpty() ? QApplication::applicationFilePath().toStdString()
                                                 : arguments.constFirst().toStdString());
    // Ties the window to its launcher and icon on desktops that look the id up. On X11 the
    // window's class is the application name; no display name is set, so none joins the caption.
    QGuiApplication::setDesktopFileName(applicationId);
    QCoreApplication::setApplicationName(applicationId);
}

TApplication::~TApplication() = default;

int TApplication::Run(TForm& MainForm) {
    // The end of the desktop session asks the same question as closing; Cancel refuses it.
    QObject::connect(application.get(), &QGuiApplication::commitDataRequest,
                     [&MainForm](QSessionManager& Session) {
                         if (!Session.allowsInteraction()) {
                             return;
                         }
                         // Qt ends the interaction itself once this returns, carrying the Cancel;
                         // a release() before would end it without, and the log-off would go on.
                         if (!MainForm.CloseQuery()) {
                             Session.cancel();
                             return;
                         }
                         // The user has answered: the session manager's quit must not close the
                         // window through the question again.
                         QCoreApplication::exit(0);
                     });
    WatchShutdownSignals(application.get(), [&MainForm] { MainForm.Close(); });
    MainForm.Show();
    // The icon comes once the window is up: reading the icon theme costs a fifth of the
    // start-up, and loading even the built-in image first wakes every image plugin installed.
    QTimer::singleShot(0, application.get(), [] {
        QApplication::setWindowIcon(
            QIcon::fromTheme(applicationId, QIcon(QStringLiteral(":/icons/zelmo-32.png"))));
    });
    return QApplication::exec();
}

std::string ApplicationTitle(const std::string& ExecutablePath) {
    QString name = QFileInfo(QString::fromStdString(ExecutablePath)).fileName();
    name = name.left(name.indexOf(QLatin1Char('.')));
    return (name.left(1) + name.mid(1).toLower()).toStdString();
}

std::string Title() {
    return title;
}
