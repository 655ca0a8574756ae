#include "ui/Zelmou1.h"

void TZelmof1::buSaveClick(TObject*) {
    if (!SaveDialog1->Execute()) {
        return;
    }
    Memo1->Lines->SaveToFile(SaveDialog1->FileName());
    // Reached only after the write; FormCloseQuery reads the disabled button as saved.
    buSave->SetEnabled(false);
}
