#pragma once

#include "toolkit/base/Classes.h"

#include <QMessageBox>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <memory>
#include <optional>
#include <string>

// The real boxes behind the toolkit's dialogs, apart so that tests can look at them.

// The window the boxes belong to: the program's main window while it is shown.
QWidget* MainWindow();

// Runs the file dialog for saving, preset with the last chosen path; nothing for a cancel.
std::optional<std::string> RunSaveDialog(const std::string& Preset);
// Makes the file dialog for saving before it is asked for, while the program waits for input.
void PrepareSaveDialog();
// Centred across, a third of the way down the screen.
QPoint SaveDialogPosition(const QRect& Screen, const QSize& Dialog);

// Yes, No and, WithCancel, Cancel; Escape is Cancel, and without it does nothing.
std::unique_ptr<QMessageBox> CreateConfirmBox(const std::string& Message, bool WithCancel = true);
void PlaceConfirmBox(QMessageBox& Box, const QPoint& Requested);
TModalResult ConfirmBoxResult(const QMessageBox& Box);
// The requested place when it lies on the main window's screen; else the same offset on that
// screen, moved back only as far as needed to stay inside its right and bottom edges.
QPoint ConfirmBoxPosition(const QPoint& Requested, bool RequestedOnMainScreen,
                          const QRect& MainScreen, const QSize& Box);
