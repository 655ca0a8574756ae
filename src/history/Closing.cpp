#include "ui/Zelmou1.h"

void TZelmof1::FormCloseQuery(TObject* Sender, bool& CanClose) {
    CanClose = true;
    if (!buSave->Enabled()) {
        return;
    }
    switch (ConfirmYesNoCancel(
        "Performance history has changed.\nDo you want to save the newer data?", 200, 200)) {
    case mrYes:
        buSaveClick(Sender);
        // Records the user asked to save are never dropped: a cancelled save keeps the window.
        CanClose = !buSave->Enabled();
        break;
    case mrCancel:
        CanClose = false;
        break;
    case mrNo:
        break;
    }
}

void TZelmof1::buQuitClick(TObject*) {
    Close();
}
