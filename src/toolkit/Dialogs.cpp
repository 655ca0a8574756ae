/*
 * Shows the save dialog and the confirmation boxes, unless the matching function in the shared
 * ModalAnswers() is set and answers in their place.
 */
#include "toolkit/Dialogs.h"

#include "toolkit/Dispatch.h"
#include "toolkit/ModalSeam.h"
#include "toolkit/widgets/DialogBoxes.h"

#include <QMessageBox>

// Built on the first call and handed out by reference, so what one caller sets every later call
// sees.
TModalAnswers& ModalAnswers() {
    static TModalAnswers answers;
    return answers;
}

bool TSaveDialog::Execute() {
    std::optional<std::string> chosen;
    if (ModalAnswers().SaveDialog) {
        chosen = ModalAnswers().SaveDialog(fileName);
    } else {
        const TModalScope modal;
        chosen = RunSaveDialog(fileName);
    }
    if (!chosen) {
        return false;
    }
    fileName = *chosen;
    return true;
}

TModalResult ConfirmYesNoCancel(const std::string& Message, int X, int Y) {
    if (ModalAnswers().Confirm) {
        return ModalAnswers().Confirm(Message);
    }
    // Must outlive exec(): handlers run by the box's event loop then count as outermost, and
    // Dispatch catches their exceptions.
    const TModalScope modal;
    const auto box = CreateConfirmBox(Message);
    PlaceConfirmBox(*box, QPoint(X, Y));
    box->exec();
    return ConfirmBoxResult(*box);
}

TModalResult ConfirmYesNo(const std::string& Message, int X, int Y) {
    if (ModalAnswers().Confirm) {
        return ModalAnswers().Confirm(Message);
    }
    const TModalScope modal;
    const auto box = CreateConfirmBox(Message, false);
    PlaceConfirmBox(*box, QPoint(X, Y));
    box->exec();
    return ConfirmBoxResult(*box);
}
