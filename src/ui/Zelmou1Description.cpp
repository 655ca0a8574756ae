/*
 * Creates the window's controls, gives them their places, first texts and tab order, and then
 * describes them to screen readers. CreateComponents must run first, since NameForScreenReaders
 * uses the pointers it sets. The required lengths appear here only as wording, so a change to a
 * field's length has to be carried into its first text, its description and its colour's
 * description together.
 */
#include "ui/Colors.h"
#include "ui/Zelmou1.h"

// The window as it is laid out: positions and sizes in pixels of the client area.
void TZelmof1::CreateComponents() {
    SetCaption("Zelmof1");
    // The four numbers are left, top, width and height: Edit1 at 80, 56, 120, 21 reaches from 80
    // to 200 across and from 56 to 77 down.
    SetBounds({197, 116, 575, 440});

    // Made first, so that it goes before the controls it follows.
    Journal = Create<TRecoveryJournal>();

    laID = Create<TLabel>();
    laID->SetBounds({72, 24, 229, 13});
    laID->SetCaption("Zelmo- Case study from zelmo.example");
    // Gets no caption here, so it has no text of its own until one is set.
    laWarn = Create<TLabel>();
    laWarn->SetBounds({48, 328, 25, 13});
    laInfo = Create<TLabel>();
    laInfo->SetBounds({40, 288, 160, 13});
    laInfo->SetCaption("1 okay for a, 2 for b, 3 for c, etc.");

    Edit1 = Create<TEdit>();
    Edit1->SetBounds({80, 56, 120, 21});
    // Each code field starts with a text of its required length: 2 characters here, then 3, 2, 1
    // and 3 for Edit2 to Edit5.
    Edit1->SetText("tk");
    Edit1->SetTabOrder(1);
    Edit2 = Create<TEdit>();
    Edit2->SetBounds({80, 106, 120, 21});
    Edit2->SetText("f01");
    Edit2->SetTabOrder(2);
    Edit3 = Create<TEdit>();
    Edit3->SetBounds({80, 155, 120, 21});
    Edit3->SetText("01");
    Edit3->SetTabOrder(3);
    Edit4 = Create<TEdit>();
    Edit4->SetBounds({80, 205, 120, 21});
    Edit4->SetText("a");
    Edit4->SetTabOrder(4);
    Edit5 = Create<TEdit>();
    Edit5->SetBounds({80, 254, 120, 21});
    Edit5->SetText("001");
    Edit5->SetTabOrder(5);
    Edit6 = Create<TEdit>();
    Edit6->SetBounds({80, 304, 120, 21});
    // The grade field comes first in the tab order although it stands below the code fields, which
    // follow as 1 to 5. It starts without a text.
    Edit6->SetTabOrder(0);

    Memo1 = Create<TMemo>();
    Memo1->SetBounds({224, 56, 289, 313});
    Memo1->SetTabOrder(6);
    // The list and the buttons have a place in the order but are no tab stops, so Tab moves only
    // among the six edit fields.
    Memo1->SetTabStop(false);

    buSave = Create<TButton>();
    buSave->SetBounds({368, 16, 75, 25});
    buSave->SetCaption("&Save");
    buSave->SetTabOrder(7);
    buSave->SetTabStop(false);
    // Disabled from the start; the button has to be enabled elsewhere before it can be clicked.
    buSave->SetEnabled(false);
    buQuit = Create<TButton>();
    buQuit->SetBounds({464, 16, 75, 25});
    buQuit->SetCaption("&Quit");
    buQuit->SetTabOrder(8);
    buQuit->SetTabStop(false);
    buRemove = Create<TButton>();
    buRemove->SetBounds({96, 352, 91, 25});
    buRemove->SetCaption("&Remove Last");
    buRemove->SetTabOrder(9);
    buRemove->SetTabStop(false);

    SaveDialog1 = Create<TSaveDialog>();
}

// Names for screen readers: the code fields have no visible labels of their own, and their
// colour says nothing to someone who cannot see it.
void TZelmof1::NameForScreenReaders() {
    Edit1->SetAccessibleName("Code part 1", "First part of the record's code, 2 characters");
    // Only the light red of a wrong length is put into words; lime gets no description. The colour
    // given here must be the same constant the field is painted with, or the words would not
    // belong to it.
    Edit1->SetColorDescription(clLightRed, "Wrong length: needs 2 characters");
    Edit2->SetAccessibleName("Code part 2", "Second part of the record's code, 3 characters");
    Edit2->SetColorDescription(clLightRed, "Wrong length: needs 3 characters");
    Edit3->SetAccessibleName("Code part 3", "Third part of the record's code, 2 characters");
    Edit3->SetColorDescription(clLightRed, "Wrong length: needs 2 characters");
    Edit4->SetAccessibleName("Code part 4", "Fourth part of the record's code, 1 character");
    Edit4->SetColorDescription(clLightRed, "Wrong length: needs 1 character");
    Edit5->SetAccessibleName("Sequence number", "Number of the next record, 3 characters");
    Edit5->SetColorDescription(clLightRed, "Wrong length: needs 3 characters");
    // Unlike the code fields, the grade field gets no colour description; its problems are told by
    // the warning label.
    Edit6->SetAccessibleName("Grade", "Type a to e, or 1 to 5, to add a record");
    // The warning under the grade field is about what was typed there.
    laWarn->SetFocusControl(Edit6);
    // An alert is meant to be read out when it appears, without the focus having to move to the
    // label.
    laWarn->ReportAsAlert();
    Memo1->SetAccessibleName("Performance history", "The records added so far, one per line");
    buSave->SetAccessibleName("Save", "Save the history to a text file");
    buQuit->SetAccessibleName("Quit", "Close Zelmo");
    buRemove->SetAccessibleName("Remove Last", "Remove the last line of the history");
}
