#include "toolkit/widgets/DialogBoxes.h"

#include "toolkit/widgets/AccessKeys.h"
#include "toolkit/widgets/FormWindow.h"
#include "toolkit/widgets/MinimisedBox.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <vector>

#ifdef Q_OS_WIN
#include "toolkit/widgets/WindowsPlacement.h"
#endif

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
    // Not the active window: that may be a dialog just closed, whose boxes the window manager
    // would tie to no window, or to Qt's hidden group leader.
    const QWidgetList windows = QApplication::topLevelWidgets();
    const auto main = std::find_if(windows.begin(), windows.end(), [](QWidget* window) {
        return dynamic_cast<FormWindow*>(window) != nullptr && !window->isHidden();
    });
    return main != windows.end() ? *main : QApplication::activeWindow();
}

namespace {

// Making Qt's file dialog costs far more than showing it again, so the window keeps the one that
// chose its path. One that chose nothing is not kept: the next starts empty, as the first did.
const QString KeptSaveDialog = QStringLiteral("keptSaveDialog");
// Making one takes longer than a person waits for a key's answer (70 ms and more), so a fresh
// one is made before it is asked for, while the program waits for input.
const QString PreparedSaveDialog = QStringLiteral("preparedSaveDialog");

QFileDialog* NewSaveDialog(QWidget* Owner) {
    auto* dialog = new QFileDialog(Owner);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setOption(QFileDialog::DontConfirmOverwrite);
    ReturnWhenMinimised(*dialog, Owner);
#ifdef Q_OS_WIN
    // Qt hands Windows' dialog its own empty title, which Windows shows as it is.
    dialog->setWindowTitle(QFileDialog::tr("Save As"));
#endif
    return dialog;
}

void PresetSaveDialog(QFileDialog& Dialog, const std::string& Preset) {
#ifdef Q_OS_WIN
    // Windows' dialog takes only the name from a path and opens in a folder of its own choosing.
    const QFileInfo path(QDir::fromNativeSeparators(QString::fromStdString(Preset)));
    Dialog.setDirectory(path.absolutePath());
    Dialog.selectFile(path.fileName());
#else
    Dialog.selectFile(QString::fromStdString(Preset));
#endif
}

QFileDialog* OwnedSaveDialog(const QWidget* Owner, const QString& Name) {
    return Owner != nullptr ? Owner->findChild<QFileDialog*>(Name, Qt::FindDirectChildrenOnly)
                            : nullptr;
}

} // namespace

void PrepareSaveDialog() {
    QWidget* owner = MainWindow();
    if (owner == nullptr || OwnedSaveDialog(owner, KeptSaveDialog) != nullptr ||
        OwnedSaveDialog(owner, PreparedSaveDialog) != nullptr) {
        return;
    }
    // Made while a box waits for its first frame, such as the recovery offer at start-up, the
    // dialog held that frame back by about 80 ms: it is made once the box has gone.
    if (QWidget* box = QApplication::activeModalWidget()) {
        QObject::connect(box, &QObject::destroyed, owner,
                         [] { QTimer::singleShot(0, PrepareSaveDialog); });
        return;
    }
    QFileDialog* dialog = NewSaveDialog(owner);
    dialog->setObjectName(PreparedSaveDialog);
    // Its style on the next wait, so that no one wait is long. Its window is made only when it
    // is shown: one made sooner came up away from its place.
    QTimer::singleShot(0, dialog, [dialog] { dialog->ensurePolished(); });
}

std::optional<std::string> RunSaveDialog(const std::string& Preset) {
    QWidget* owner = MainWindow();
    QFileDialog* kept = OwnedSaveDialog(owner, KeptSaveDialog);
    std::unique_ptr<QFileDialog> made;
    if (kept == nullptr) {
        made.reset(OwnedSaveDialog(owner, PreparedSaveDialog));
        if (made == nullptr) {
            made.reset(NewSaveDialog(owner));
        }
        made->setObjectName(QString());
    }
    QFileDialog& dialog = kept != nullptr ? *kept : *made;
    if (!Preset.empty()) {
        PresetSaveDialog(dialog, Preset);
    }
#ifdef Q_OS_WIN
    // Windows shows its own dialog, which only the system can move, once it is laid out.
    std::optional<PlaceNextSystemDialog> placement;
    if (owner != nullptr && OnWindowsDesktop()) {
        placement.emplace(*owner, SaveDialogPosition);
    }
#endif
    dialog.resize(dialog.sizeHint());
    // The place is the frame's, and so is the size it is reckoned from.
    dialog.move(SaveDialogPosition(MainScreen()->geometry(), dialog.size().grownBy(DialogFrame())));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        if (made != nullptr) {
            QTimer::singleShot(0, PrepareSaveDialog);
        }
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
    ReturnWhenMinimised(*box, box->parentWidget());
    box->setIcon(QMessageBox::Question);
    box->setWindowTitle(QStringLiteral("Confirm"));
    box->setText(QString::fromStdString(Message));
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
    const QPoint outer = ConfirmBoxPosition(Requested, main.contains(Requested), main, Box.size());
#ifdef Q_OS_WIN
    // The place is the frame's, which Windows knows before the box is shown.
    if (OnWindowsDesktop()) {
        const QMargins frame = WindowsFrame(Box);
        Box.setGeometry(QRect(outer + QPoint(frame.left(), frame.top()), Box.size()));
        return;
    }
#endif
    Box.move(outer);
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
