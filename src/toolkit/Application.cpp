#include "toolkit/Application.h"

#include "toolkit/Forms.h"
#include "toolkit/SessionManagerLoss.h"
#include "toolkit/ShutdownSignals.h"
#include "toolkit/WindowSystem.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QSessionManager>
#include <QTimer>

namespace {
std::string title;
// The name of the desktop entry and of the installed icon.
const QString applicationId = QStringLiteral("org.example.Zelmo");

// Every size the program carries, so that a scaled screen gets a picture drawn for its size.
QIcon BuiltInIcon() {
    QIcon icon;
    const QDir icons(QStringLiteral(":/icons"));
    for (const QString& name : icons.entryList(QDir::Files)) {
        icon.addFile(icons.filePath(name));
    }
    return icon;
}
} // namespace

TApplication::TApplication(int& argc, char** argv)
    : application(OpenApplication(argc, argv)) {
    OutliveSessionManager();
    const QStringList arguments = QApplication::arguments();
    title = ApplicationTitle(arguments.isEmpty() ? QApplication::applicationFilePath().toStdString()
                                                 : arguments.constFirst().toStdString());
    // Ties the window to its launcher and icon on desktops that look the id up.
    QGuiApplication::setDesktopFileName(applicationId);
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
        QApplication::setWindowIcon(QIcon::fromTheme(applicationId, BuiltInIcon()));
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
