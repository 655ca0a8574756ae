/*
 * Adds a record as soon as the grade is one character long and the five code fields are right,
 * then advances the sequence number in Edit5.
 */
#include "toolkit/StrToInt.h"
#include "ui/Zelmou1.h"

#include <string>

void TZelmof1::Edit6Change(TObject*) {
    bErr6 = Edit6->Text().length() == 1 ? 0 : 1;
    if (bErr1 + bErr2 + bErr3 + bErr4 + bErr5 + bErr6 != 0) {
        return;
    }
    const std::string record = Edit1->Text() + Edit2->Text() + Edit3->Text() + Edit4->Text() +
                               Edit5->Text() + Edit6->Text();
    Memo1->Lines->Add(record);
    buSave->SetEnabled(true);
    // Should clearing raise another change, length 0 sets bErr6 and the handler returns without a
    // second record.
    Edit6->SetText("");
    IncrementEdit5();
}

void TZelmof1::IncrementEdit5() {
    const auto number = TryStrToInt(Edit5->Text());
    bool failed = !number;
    if (number) {
        std::string next = std::to_string(static_cast<long long>(*number) + 1);
        // "007" becomes 8 and is padded to "008"; "999" becomes "1000", too long, so the field
        // ends up empty.
        if (next.length() < 3) {
            next = std::string(3 - next.length(), '0') + next;
        }
        failed = next.length() > 3;
        Edit5->SetText(next);
    }
    // The field is left empty for the user to type a new sequence number.
    if (failed) {
        Edit5->SetText("");
    }
}
