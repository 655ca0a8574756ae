/*
 * Builds the main window in a fixed order. The controls must exist before they are named,
 * connected or handed to the journal, and the handlers are set only after the fields have their
 * first texts, so that filling them runs none of the handlers. DoCreate comes after both, when
 * OnCreate is already set.
 */
#include "ui/Zelmou1.h"

#include <functional>

TZelmof1::TZelmof1() {
    CreateComponents();
    NameForScreenReaders();
    ConnectEvents();
    Journal->Keep(Memo1, {Edit1, Edit2, Edit3, Edit4, Edit5}, buSave);
    DoCreate();
    Edit6->SetFocus();
}

void TZelmof1::ConnectEvents() {
    OnCreate = std::bind_front(&TZelmof1::FormCreate, this);
    OnCloseQuery = std::bind_front(&TZelmof1::FormCloseQuery, this);
    Edit1->OnChange = std::bind_front(&TZelmof1::Edit1Change, this);
    Edit2->OnChange = std::bind_front(&TZelmof1::Edit2Change, this);
    Edit3->OnChange = std::bind_front(&TZelmof1::Edit3Change, this);
    Edit4->OnChange = std::bind_front(&TZelmof1::Edit4Change, this);
    Edit5->OnChange = std::bind_front(&TZelmof1::Edit5Change, this);
    // The five code fields share one click handler; the grade field Edit6 is left out.
    for (TEdit* codeField : {Edit1, Edit2, Edit3, Edit4, Edit5}) {
        codeField->OnClick = std::bind_front(&TZelmof1::EditSeveralClick, this);
    }
    Edit6->OnChange = std::bind_front(&TZelmof1::Edit6Change, this);
    Edit6->OnKeyPress = std::bind_front(&TZelmof1::Edit6KeyPress, this);
    buSave->OnClick = std::bind_front(&TZelmof1::buSaveClick, this);
    buRemove->OnClick = std::bind_front(&TZelmof1::buRemoveClick, this);
    buQuit->OnClick = std::bind_front(&TZelmof1::buQuitClick, this);
}
