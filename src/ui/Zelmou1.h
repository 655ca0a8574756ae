/*
 * Declares the main window, whose controls are public pointers and whose handlers are plain
 * methods bound to the controls' events. The constructor runs the private set-up methods, which
 * fill the pointers and attach the handlers. The byte-sized fields below hold state between
 * events.
 */
#pragma once

#include "toolkit/Buttons.h"
#include "toolkit/Dialogs.h"
#include "toolkit/Edits.h"
#include "toolkit/Forms.h"
#include "toolkit/Journals.h"
#include "toolkit/Labels.h"
#include "toolkit/Memos.h"

#include <cstdint>

// The main window: the code fields, the grade field, the history list and its buttons.
class TZelmof1 : public TForm {
public:
    TZelmof1();

    // None of these pointers has an initial value; CreateComponents sets them, so nothing may use
    // them before it has run.
    TLabel* laID;
    TEdit* Edit1;
    TEdit* Edit2;
    TEdit* Edit3;
    TEdit* Edit4;
    TEdit* Edit5;
    TEdit* Edit6;
    TMemo* Memo1;
    TButton* buSave;
    TButton* buQuit;
    TButton* buRemove;
    TSaveDialog* SaveDialog1;
    TLabel* laWarn;
    TLabel* laInfo;
    TRecoveryJournal* Journal;

    void FormCreate(TObject* Sender);
    // CanClose is a reference, so the handler can pass its answer back to the caller.
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    void Edit1Change(TObject* Sender);
    void Edit2Change(TObject* Sender);
    void Edit3Change(TObject* Sender);
    void Edit4Change(TObject* Sender);
    void Edit5Change(TObject* Sender);
    void EditSeveralClick(TObject* Sender);
    void Edit6Change(TObject* Sender);
    // Key is a reference too, so the handler can change the typed character as well as read it.
    void Edit6KeyPress(TObject* Sender, char& Key);
    void buSaveClick(TObject* Sender);
    void buRemoveClick(TObject* Sender);
    void buQuitClick(TObject* Sender);

private:
    void CreateComponents();
    void NameForScreenReaders();
    void ConnectEvents();
    // Recolours a code field by whether its text has the required length.
    void CheckCodeField(TEdit* Edit, std::uint8_t Length, std::uint8_t& Error);
    void IncrementEdit5();

    // The error and length fields are single bytes starting at 0; they hold up to 255, and storing
    // 256 would wrap to 0.
    std::uint8_t bErr1 = 0;
    std::uint8_t bErr2 = 0;
    std::uint8_t bErr3 = 0;
    std::uint8_t bErr4 = 0;
    std::uint8_t bErr5 = 0;
    std::uint8_t bErr6 = 0;
    std::uint8_t bLen1 = 0;
    std::uint8_t bLen2 = 0;
    std::uint8_t bLen3 = 0;
    std::uint8_t bLen4 = 0;
    std::uint8_t bLen5 = 0;
};
