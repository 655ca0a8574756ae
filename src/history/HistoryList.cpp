/*
 * Removes the last history record, or does nothing when there is none.
 */
#include "ui/Zelmou1.h"

void TZelmof1::buRemoveClick(TObject*) {
    const int count = Memo1->Lines->Count();
    if (count == 0) {
        return;
    }
    Memo1->Lines->Delete(count - 1);
}
