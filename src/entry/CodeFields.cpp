/*
 * Checks the five code fields by length alone. Each change handler hands its field, required
 * length and error flag to CheckCodeField, and Edit6Change adds up those flags before it accepts a
 * record.
 */
#include "ui/Colors.h"
#include "ui/Zelmou1.h"

void TZelmof1::FormCreate(TObject* Sender) {
    bLen1 = 2;
    bLen2 = 3;
    bLen3 = 2;
    bLen4 = 1;
    bLen5 = 3;
    // The lengths must be set by now: these calls compare against them to give the five flags and
    // colours their first values.
    Edit1Change(Sender);
    Edit2Change(Sender);
    Edit3Change(Sender);
    Edit4Change(Sender);
    Edit5Change(Sender);
}

void TZelmof1::Edit1Change(TObject*) {
    CheckCodeField(Edit1, bLen1, bErr1);
}

void TZelmof1::Edit2Change(TObject*) {
    CheckCodeField(Edit2, bLen2, bErr2);
}

void TZelmof1::Edit3Change(TObject*) {
    CheckCodeField(Edit3, bLen3, bErr3);
}

void TZelmof1::Edit4Change(TObject*) {
    CheckCodeField(Edit4, bLen4, bErr4);
}

void TZelmof1::Edit5Change(TObject*) {
    CheckCodeField(Edit5, bLen5, bErr5);
}

void TZelmof1::CheckCodeField(TEdit* Edit, std::uint8_t Length, std::uint8_t& Error) {
    // Only the length counts: where 2 is required, "7x" passes and "123" fails.
    if (Edit->Text().length() == Length) {
        Edit->SetColor(clLime);
        Error = 0;
        // A grade left pending while a field was wrong is thrown away.
        Edit6->SetText("");
    } else {
        Edit->SetColor(clLightRed);
        Error = 1;
    }
}

void TZelmof1::EditSeveralClick(TObject* Sender) {
    for (TEdit* codeField : {Edit1, Edit2, Edit3, Edit4, Edit5}) {
        if (Sender == codeField) {
            codeField->SelectAll();
        }
    }
}
