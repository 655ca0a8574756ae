/*
 * Filters the grade field's keys: letters a to e pass, digits 1 to 5 become those letters, others
 * are blanked with a warning.
 */
#include "ui/Zelmou1.h"

#include <string_view>

void TZelmof1::Edit6KeyPress(TObject*, char& Key) {
    constexpr std::string_view accepted = "abcde12345";
    if (accepted.find(Key) == std::string_view::npos) {
        Key = '\0';
        laWarn->SetCaption("Only a,b,c,d or e allowed");
        return;
    }
    if (Key >= '1' && Key <= '5') {
        Key = static_cast<char>('a' + (Key - '1'));
    }
    laWarn->SetCaption("");
}
