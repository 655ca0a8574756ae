#pragma once

#include "toolkit/Forms.h"

#include <memory>
#include <vector>

class JournalWatch;
class TButton;
class TEdit;
class TMemo;

// Keeps the form's unsaved work in a recovery journal that outlives a killed process, a lost
// display or a power cut, and offers the journals of ended instances once the window shows.
class TRecoveryJournal : public TComponent {
public:
    explicit TRecoveryJournal(TForm& Owner);
    ~TRecoveryJournal() override;

    // Journals List and Fields while Unsaved is enabled. A closing the user agrees to removes
    // the journal; any other end keeps it. ZELMO_JOURNAL=off turns all of it off.
    void Keep(TMemo* List, std::vector<TEdit*> Fields, TButton* Unsaved);

private:
    TForm& owner;
    std::unique_ptr<JournalWatch> watch;
};
