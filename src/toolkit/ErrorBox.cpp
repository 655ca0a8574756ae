/*
 * Composes the error box's title and text and shows it over the main window, or passes both to
 * ModalAnswers().ErrorBox when that is set.
 */
#include "toolkit/ErrorBox.h"

#include "toolkit/ModalSeam.h"
#include "toolkit/widgets/DialogBoxes.h"
#include "toolkit/widgets/MinimisedBox.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>

void ShowErrorBox(const std::string& Text) {
    if (ModalAnswers().ErrorBox) {
        ModalAnswers().ErrorBox(Title(), Text);
        return;
    }
    QMessageBox box(QMessageBox::Critical, QString::fromStdString(Title()),
                    QString::fromStdString(Text), QMessageBox::Ok, MainWindow());
    ReturnWhenMinimised(box, box.parentWidget());
    box.exec();
}

std::string ErrorBoxText(const std::string& Message) {
    // The cast makes bytes from 0x80 up sort above "." even where char is signed. "Disk full"
    // gains a period; "Stop!" does not, as "!" sorts lower.
    if (!Message.empty() && static_cast<unsigned char>(Message.back()) > '.') {
        return Message + ".";
    }
    return Message;
}

std::string ApplicationTitle(const std::string& ExecutablePath) {
    QString name = QFileInfo(QString::fromStdString(ExecutablePath)).fileName();
    // A leading "." belongs to the name, as in a hidden file's name.
    name = name.left(name.indexOf(QLatin1Char('.'), 1));
    // Without a "." after the first character, indexOf gave -1, and left(-1) kept the whole name.
    return (name.left(1) + name.mid(1).toLower()).toStdString();
}

std::string Title() {
    const QStringList arguments = QApplication::arguments();
    return ApplicationTitle(arguments.isEmpty() ? QApplication::applicationFilePath().toStdString()
                                                : arguments.constFirst().toStdString());
}
