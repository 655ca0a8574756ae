#include "toolkit/widgets/DialogBoxes.h"

#include "toolkit/widgets/AccessKeys.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <vector>

namespace {

QScreen* MainScreen() {
    const QWidget* main = MainWindow();
    return main != nullptr ? main->screen() : QGuiApplication::primaryScreen();
}

// The frame the window manager will put around a dialog, before the dialog is shown: the main
// window's, which wears the same decoration.
QMargins DialogFrame() {
    const QWidget* main = MainWindow();
    return main != nullptr && main->windowHandle() != nullptr ? main->windowHandle()->frameMargins()
                                                              : QMargins();
}

} // namespace

QWidget* MainWindow() {
    if (QWidget* active = QApplication::activeWindow()) {
        return active;
    }
    // A question raised by a signal or the session's end may find no window active.
    const QWidgetList windows = QApplication::topLevelWidgets();
    const auto shown = std::find_if(windows.begin(), windows.end(),
                                    [](const QWidget* window) { return window->isVisible(); });
    return shown != windows.end() ? *shown : nullptr;
}

namespace {

// Making Qt's file dialog costs far more than showing it again, so the window keeps the one that
// chose its path. One that chose nothing is not kept: the next starts empty, as the first did.
const QString KeptSaveDialog = QStringLiteral("keptSaveDialog");

QFileDialog* NewSaveDialog(QWidget* Owner) {
    auto* dialog = new QFileDialog(Owner);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setOption(QFileDialog::DontConfirmOverwrite);
    return dialog;
}

} // namespace

std::optional<std::string> RunSaveDialog(const std::string& Preset) {
    QWidget* owner = MainWindow();
    QFileDialog* kept =
        owner != nullptr
            ? owner->findChild<QFileDialog*>(KeptSaveDialog, Qt::FindDirectChildrenOnly)
            : nullptr;
    std::unique_ptr<QFileDialog> made(kept == nullptr ? NewSaveDialog(owner) : nullptr);
    QFileDialog& dialog = kept != nullptr ? *kept : *made;
    if (!Preset.empty()) {
        dialog.selectFile(QString::fromStdString(Preset));
    }
    dialog.resize(dialog.sizeHint());
    // The place is the frame's, and so is the size it is reckoned from.
    dialog.move(SaveDialogPosition(MainScreen()->geometry(), dialog.size().grownBy(DialogFrame())));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    if (made != nullptr && owner != nullptr) {
        made.release()->setObjectName(KeptSaveDialog);
    }
    // Qt hands back '/' on every system; the user is shown the path as the system writes it.
    return QDir::toNativeSeparators(dialog.selectedFiles().constFirst()).toStdString();
}

QPoint SaveDialogPosition(const QRect& Screen, const QSize& Dialog) {
    return {Screen.left() + (Screen.width() - Dialog.width()) / 2,
            Screen.top() + (Screen.height() - Dialog.height()) / 3};
}

std::unique_ptr<QMessageBox> CreateConfirmBox(const std::string& Message, bool WithCancel) {
    auto box = std::make_unique<QMessageBox>(MainWindow());
    box->setIcon(QMessageBox::Question);
    box->setWindowTitle(QStringLiteral("Confirm"));
    box->setText(QString::fromLatin1(Message.c_str()));
    box->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                        Qt::WindowCloseButtonHint);
    // One role for all three keeps them in this order, left to right, on every desktop.
    QPushButton* yes = box->addButton(QStringLiteral("&Yes"), QMessageBox::ActionRole);
    QPushButton* no = box->addButton(QStringLiteral("&No"), QMessageBox::ActionRole);
    yes->setObjectName(QStringLiteral("yes"));
    no->setObjectName(QStringLiteral("no"));
    std::vector<QPushButton*> buttons = {yes, no};
    if (WithCancel) {
        QPushButton* cancel = box->addButton(QStringLiteral("Cancel"), QMessageBox::ActionRole);
        cancel->setObjectName(QStringLiteral("cancel"));
        box->setEscapeButton(cancel);
        buttons.push_back(cancel);
    }
    box->setDefaultButton(yes);
    // Y and N, alone or with Alt, are matched as the main window's access keys are, so that they
    // answer under a non-Latin keyboard layout too.
    AccessKeys answers(*box, [yes, no](char Letter) { (Letter == 'y' ? yes : no)->click(); });
    for (QPushButton* button : buttons) {
        button->setShortcut(QKeySequence());
        answers.AddPlainLetterWidget(*button);
    }
    answers.AddLetter('y');
    answers.AddLetter('n');
    int width = 0;
    for (const QPushButton* button : buttons) {
        width = std::max(width, button->sizeHint().width());
    }
    for (QPushButton* button : buttons) {
        button->setFixedWidth(width);
    }
    if (auto* buttonBox = box->findChild<QDialogButtonBox*>()) {
        buttonBox->setCenterButtons(true);
    }
    return box;
}

void PlaceConfirmBox(QMessageBox& Box, const QPoint& Requested) {
    const QRect main = MainScreen()->geometry();
    Box.adjustSize();
    Box.move(ConfirmBoxPosition(Requested, main.contains(Requested), main, Box.size()));
}

TModalResult ConfirmBoxResult(const QMessageBox& Box) {
    const QAbstractButton* clicked = Box.clickedButton();
    if (clicked == nullptr) {
        return mrCancel;
    }
    if (clicked->objectName() == QLatin1String("yes")) {
        return mrYes;
    }
    if (clicked->objectName() == QLatin1String("no")) {
        return mrNo;
    }
    return mrCancel;
}

QPoint ConfirmBoxPosition(const QPoint& Requested, bool RequestedOnMainScreen,
                          const QRect& MainScreen, const QSize& Box) {
    if (RequestedOnMainScreen) {
        return Requested;
    }
    const QPoint moved = MainScreen.topLeft() + Requested;
    return {std::min(moved.x(), MainScreen.right() + 1 - Box.width()),
            std::min(moved.y(), MainScreen.bottom() + 1 - Box.height())};
}
