/*
 * Checks crash recovery of unsaved records from two sides. The format tests build journal bytes by
 * hand and compare what ReadJournal makes of them, torn, damaged or ill-fitting, with the states
 * those bytes were built from. The window tests key records into a real window, drop it as a kill
 * would, start another on the same state folder and look at what it offers and restores. An
 * environment variable points each run at a fresh temporary folder, so runs share no journals. A
 * window goes through Start, then Show, and only then can be keyed into.
 */
#include "support/Files.h"
#include "support/MainWindow.h"
#include "support/SmallDisk.h"
#include "toolkit/files/JournalFormat.h"
#include "ui/Colors.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

// The separator QTextDocument::toRawText puts between blocks. It is one QChar, so a 12-character
// record with its separator takes 13 positions in a list.
const QString Paragraph = QString(QChar::ParagraphSeparator);

#ifdef Q_OS_WIN
const QString FolderName = "Zelmo";
const char* const StateVariable = "LOCALAPPDATA";
#else
const QString FolderName = "zelmo";
const char* const StateVariable = "XDG_STATE_HOME";
#endif

// A journal of a few changes, and the state after each whole entry.
struct WrittenJournal {
    // The header and then the entries, back to back.
    std::string Bytes;
    // Runs parallel to States: EntryEnds[i] is the length of Bytes up to and including the entry
    // that leads to States[i]. The first end covers the header and the snapshot together, so a
    // shorter piece has no state.
    std::vector<std::size_t> EntryEnds;
    std::vector<JournalState> States;
};

// Each step changes state by hand and then appends an entry that describes the same change, so the
// expected states do not come from the reader under test. The result has five entries: one
// snapshot and four sets of changes.
WrittenJournal SampleJournal() {
    WrittenJournal journal;
    JournalState state{"tkf0101a001a" + Paragraph, {"tk", "f01", "01", "a", "002"}, 1000};
    journal.Bytes = JournalHeader() + SnapshotEntry(state);
    journal.EntryEnds.push_back(journal.Bytes.size());
    journal.States.push_back(state);
    // Copies state as it is at the call, so state must be brought up to date before add is called.
    const auto add = [&journal, &state](const std::string& Entry) {
        journal.Bytes += Entry;
        journal.EntryEnds.push_back(journal.Bytes.size());
        journal.States.push_back(state);
    };
    state.List += "tkf0101a002b" + Paragraph;
    state.ChangedAt = 2000;
    state.Fields[4] = "003";
    // The first record and its separator fill positions 0 to 12, so the second goes in at 13 with
    // nothing removed. The list and the field change in one entry, and must come back together.
    add(ChangesEntry(2000, ListChange(13, 0, "tkf0101a002b" + Paragraph) + FieldChange(4, "003")));
    state.Fields[0] = "tkx";
    state.ChangedAt = 3000;
    add(ChangesEntry(3000, FieldChange(0, "tkx")));
    state.List.remove(13, 13);
    state.ChangedAt = 4000;
    // Removes 13 characters from position 13 and inserts none, which takes out the second record
    // with its separator.
    add(ChangesEntry(4000, ListChange(13, 13, {})));
    // Text outside ASCII goes in at the very front, so a mix-up of byte and character counts would
    // show in the restored list.
    state.List = "x\u00e9" + Paragraph + state.List;
    state.ChangedAt = 5000;
    add(ChangesEntry(5000, ListChange(0, 0, "x\u00e9" + Paragraph)));
    return journal;
}

// The state a reader must find in the first Length bytes: the one after the last whole entry.
std::optional<JournalState> StateWithin(const WrittenJournal& Journal, std::size_t Length) {
    std::optional<JournalState> state;
    for (std::size_t entry = 0; entry < Journal.EntryEnds.size(); ++entry) {
        // An entry that ends exactly at Length is whole, hence the equal sign. The ends ascend, so
        // the last match wins; a Length below the first end leaves the result empty.
        if (Journal.EntryEnds[entry] <= Length) {
            state = Journal.States[entry];
        }
    }
    return state;
}

// Two missing states are the same, and one missing state differs from any present one. The time of
// change counts too, so an entry wrongly applied shows even if it leaves the texts alike.
bool SameState(const std::optional<JournalState>& Left, const std::optional<JournalState>& Right) {
    if (!Left || !Right) {
        return Left.has_value() == Right.has_value();
    }
    return Left->List == Right->List && Left->Fields == Right->Fields &&
           Left->ChangedAt == Right->ChangedAt;
}

// The cast is unchecked: it holds only while the widget behind Memo1 is a QPlainTextEdit.
QPlainTextEdit* ListBox(const TZelmof1& Form) {
    return static_cast<QPlainTextEdit*>(WidgetOf(*Form.Memo1));
}

} // namespace

// Qt Test runs init and cleanup around each test and around each row of a test with a _data slot,
// so every row has its own folder and window.
class TstJournal : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void tornJournalGivesTheLastWholeEntry();
    void damagedJournalRestoresNoWrongRecord();
    void damagedJournalRestoresNoWrongRecord_data();
    void changesThatDoNotFitAreRefused();
    void changesThatDoNotFitAreRefused_data();

    void restoresWhatWasShown();
    void restoresWhatWasKeyedAfterASave();
    void offerAnswered();
    void offerAnswered_data();
    void newestIsOfferedFirst();
    void journalKeptOrRemovedByTheEnd();
    void journalKeptOrRemovedByTheEnd_data();
    void runningInstanceIsNotOffered();
    void turnedOffWritesNothing();
    void hostileFolderNeverStopsKeying();
    void hostileFolderNeverStopsKeying_data();
    void fullDiskNeverStopsKeying();

private:
    QString JournalFolder() const { return state->filePath(FolderName); }
    // A folder that does not exist gives an empty list, so tests can compare with an empty
    // QStringList whether or not the folder was ever made.
    QStringList Journals() const {
        return QDir(JournalFolder()).entryList({"journal-*"}, QDir::Files | QDir::Hidden);
    }
    // Shows a new window and answers the offers it makes with Answer, recording their texts.
    void ShowAnswering(TModalResult Answer);
    // Drops the window as a kill would: the journal and its lock are left as the process left
    // them.
    void DropWindow() { window = MainWindowFixture(); }
    void KeySomeRecords();

    // Declared before window, so it is destroyed after it and the folder outlasts the window that
    // uses it.
    std::unique_ptr<QTemporaryDir> state;
    MainWindowFixture window;
    // Gathers over all the starts of one test and is cleared only in init, so a later count
    // includes the earlier offers.
    QStringList offers;
};

void TstJournal::init() {
    state = std::make_unique<QTemporaryDir>();
    QVERIFY(state->isValid());
    qputenv(StateVariable, QFile::encodeName(state->path()));
    // Keeps the journal on, whatever the caller's environment or turnedOffWritesNothing set
    // before.
    qunsetenv("ZELMO_JOURNAL");
    offers.clear();
    window.Start();
}

void TstJournal::cleanup() {
    window.Finish();
}

void TstJournal::ShowAnswering(TModalResult Answer) {
    // Set before the window is shown, since the offer can come as soon as events run. Answer is
    // captured by value because the handler is still called after this method has returned.
    ModalAnswers().Confirm = [this, Answer](const std::string& Message) {
        offers << QString::fromStdString(Message);
        return Answer;
    };
    QVERIFY(window.Show());
    // The offer comes after the first frame, from the event loop.
    QVERIFY(QTest::qWaitForWindowExposed(window.Window()));
    // Gives an offer several chances to appear, which matters to the tests that expect none. Tests
    // that expect one go on waiting with QTRY_COMPARE.
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::processEvents();
    }
}

// Mixes keyed records, typed and assigned fields and free edits of the list, so that a restore has
// to replay more than records added at the end. The last grade comes after the edits, to show that
// the journal still follows the window then.
void TstJournal::KeySomeRecords() {
    window.TypeGrades("123");
    QTest::keyClicks(WidgetOf(*window->Edit1), "x");
    window->Edit5->SetText("050");
    // The list edited as well, as the user may: typed in, pasted into, cut from, undone.
    QPlainTextEdit* list = ListBox(*window);
    list->moveCursor(QTextCursor::End);
    QTest::keyClicks(list, "typed");
    list->moveCursor(QTextCursor::Start);
    // The line break makes the paste split a block, and "line " ends up in front of the first
    // record.
    QApplication::clipboard()->setText("pasted\r\nline ");
    list->paste();
    // The cursor stands just behind the pasted text, so two steps with Shift select the first two
    // characters of the first record for the cut.
    QTest::keyClick(list, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(list, Qt::Key_Right, Qt::ShiftModifier);
    list->cut();
    QTest::keyClicks(list, "ab");
    QTest::keyClick(list, Qt::Key_Z, Qt::ControlModifier);
    window.TypeGrades("4");
}

// Cuts the sample at every length from 0 to the whole. One byte short of EntryEnds[1] must still
// give States[0]; exactly at EntryEnds[1] it must give States[1].
void TstJournal::tornJournalGivesTheLastWholeEntry() {
    const WrittenJournal journal = SampleJournal();
    for (std::size_t length = 0; length <= journal.Bytes.size(); ++length) {
        const auto read = ReadJournal(journal.Bytes.substr(0, length));
        QVERIFY2(SameState(read, StateWithin(journal, length)),
                 qPrintable(QString("cut after %1 bytes").arg(length)));
    }
}

void TstJournal::damagedJournalRestoresNoWrongRecord_data() {
    QTest::addColumn<int>("flippedBit");
    // Each row flips its one bit in every byte of the journal in turn, a single byte per reading.
    for (int bit : {0, 1, 3, 7}) {
        QTest::addRow("bit %d of each byte", bit) << bit;
    }
}

void TstJournal::damagedJournalRestoresNoWrongRecord() {
    QFETCH(int, flippedBit);
    const WrittenJournal journal = SampleJournal();
    for (std::size_t position = 0; position < journal.Bytes.size(); ++position) {
        std::string damaged = journal.Bytes;
        // The mask is 1 shifted by the bit number: bit 3 gives 8, which turns 'a' (0x61) into 'i'
        // (0x69).
        damaged[position] = static_cast<char>(damaged[position] ^ (1 << flippedBit));
        // Whatever the damage, the reader stops before the entry that holds it.
        const auto read = ReadJournal(damaged);
        // Counts the entries that end before the damaged byte. An end is the offset just past its
        // entry, so a byte at EntryEnds[0] already belongs to the second entry and gives 1, hence
        // States[0]. Damage in the header or the snapshot gives 0 and no state at all. Intact
        // entries behind the damage are not expected back either.
        std::size_t before = 0;
        while (before < journal.EntryEnds.size() && journal.EntryEnds[before] <= position) {
            ++before;
        }
        const auto expected =
            before == 0 ? std::nullopt : std::optional(journal.States[before - 1]);
        QVERIFY2(SameState(read, expected), qPrintable(QString("byte %1").arg(position)));
    }
}

void TstJournal::changesThatDoNotFitAreRefused_data() {
    QTest::addColumn<QByteArray>("change");
    // Time 2 lies between the snapshot's 1 and the good entry's 3, so the time read back tells
    // which entry was applied.
    const auto entry = [](const std::string& Changes) {
        return QByteArray::fromStdString(ChangesEntry(2, Changes));
    };
    // The list these rows are read against has 12 characters, and 10 + 5 reaches 15.
    QTest::newRow("removes past the end") << entry(ListChange(10, 5, "x"));
    QTest::newRow("starts past the end") << entry(ListChange(20, 0, "x"));
    // There are five fields, numbered 0 to 4, so 5 is the first number past them.
    QTest::newRow("a field that is not there") << entry(FieldChange(5, "x"));
    // The changes of one entry come all or none: the first are undone.
    QTest::newRow("a list change, then one that does not fit")
        << entry(ListChange(0, 3, "abcdef") + FieldChange(0, "zz") + ListChange(30, 0, "x"));
    // The field change is complete, but the lone byte after it begins another that has nothing
    // behind it. The whole entry is refused, the complete change included.
    QTest::newRow("a change cut short") << entry(FieldChange(0, "zz") + std::string(1, '\2'));
    QTest::newRow("no change") << entry({});
    // Not wrapped by entry: the header stands bare where an entry should begin.
    QTest::newRow("a second header") << QByteArray::fromStdString(JournalHeader());
}

void TstJournal::changesThatDoNotFitAreRefused() {
    QFETCH(QByteArray, change);
    const JournalState first{"tkf0101a001a", {"tk", "f01", "01", "a", "002"}, 1};
    // Position 12 is the very end of the first list, so this entry would fit by itself. That it
    // has no effect shows that reading stops at a refused entry instead of skipping it.
    const std::string good = ChangesEntry(3, ListChange(12, 0, Paragraph));
    const auto read =
        ReadJournal(JournalHeader() + SnapshotEntry(first) + change.toStdString() + good);
    QVERIFY(SameState(read, first));
}

void TstJournal::restoresWhatWasShown() {
    QVERIFY(window.Show());
    KeySomeRecords();
    // What the window holds is read before DropWindow, which destroys the widgets.
    const QByteArray history = window.History();
    const QString list = ListBox(*window)->document()->toRawText();
    QCOMPARE(Journals().size(), 1);
    DropWindow();

    window.Start();
    ShowAnswering(mrYes);
    QTRY_COMPARE(offers.size(), 1);
    // Compares the raw text, so the block breaks from the paste and the typed text must come back
    // too, not just the records.
    QCOMPARE(ListBox(*window)->document()->toRawText(), list);
    QCOMPARE(window.History(), history);
    QCOMPARE(window->Edit1->Text(), std::string("tkx"));
    QCOMPARE(window->Edit5->Text(), std::string("050"));
    QVERIFY(window->buSave->Enabled());
    // The field's colour follows its restored text.
    QCOMPARE(window->Edit1->Color(), clLightRed);
    // The restored records are the new instance's journal now, and the old one is gone.
    QCOMPARE(Journals().size(), 1);

    // A save writes what the killed window would have saved.
    const QString saved = state->filePath("history.txt");
    ModalAnswers().SaveDialog = [saved](const std::string&) { return saved.toStdString(); };
    window->buSave->Click();
    QCOMPARE(ReadFile(saved), history);
    QCOMPARE(Journals(), QStringList());
}

void TstJournal::restoresWhatWasKeyedAfterASave() {
    // The journal after a save starts from the list as it was saved: the records saved before
    // come back with those keyed after, and so do the fields and the list's edits in between.
    QVERIFY(window.Show());
    window.TypeGrades("12");
    const QString saved = state->filePath("history.txt");
    ModalAnswers().SaveDialog = [saved](const std::string&) { return saved.toStdString(); };
    window->buSave->Click();
    // The save has removed the journal, so what is keyed from here on goes into a new one.
    QCOMPARE(Journals(), QStringList());
    QWidget* code = WidgetOf(*window->Edit1);
    QTest::keyClick(code, Qt::Key_Backspace);
    QTest::keyClick(code, Qt::Key_Backspace);
    QTest::keyClicks(code, "zz");
    QPlainTextEdit* list = ListBox(*window);
    list->moveCursor(QTextCursor::Start);
    QTest::keyClicks(list, "edited ");
    window.TypeGrades("3");
    const QByteArray history = window.History();
    // Spelled out to show that the edit reaches a record saved earlier, while the new code "zz"
    // applies only to the record keyed after it.
    QCOMPARE(history, QByteArray("edited tkf0101a001a\r\ntkf0101a002b\r\nzzf0101a003c\r\n"));
    DropWindow();

    window.Start();
    ShowAnswering(mrYes);
    QTRY_COMPARE(offers.size(), 1);
    QCOMPARE(window.History(), history);
    QCOMPARE(window->Edit1->Text(), std::string("zz"));
}

void TstJournal::offerAnswered_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("restored");
    QTest::addColumn<int>("journalsLeft");
    // One journal is left after a Yes because the restored records are still unsaved and belong to
    // the new window's journal.
    QTest::newRow("Yes") << int(mrYes) << true << 1;
    QTest::newRow("No") << int(mrNo) << false << 0;
    // Closed without an answer: nothing is lost, and the next start asks again.
    QTest::newRow("closed unanswered") << int(mrCancel) << false << 1;
}

void TstJournal::offerAnswered() {
    QFETCH(int, answer);
    QFETCH(bool, restored);
    QFETCH(int, journalsLeft);
    QVERIFY(window.Show());
    window.TypeGrades("12345");
    DropWindow();

    window.Start();
    ShowAnswering(TModalResult(answer));
    QTRY_COMPARE(offers.size(), 1);
    // The time of the kill is not known here, so the pattern checks only the form of the date. The
    // count must be the 5 records keyed above.
    QVERIFY2(QRegularExpression("^Zelmo ended on \\d{4}-\\d\\d-\\d\\d at \\d\\d:\\d\\d with 5 "
                                "records not saved.\nRestore them\\?$")
                 .match(offers.constFirst())
                 .hasMatch(),
             qPrintable(offers.constFirst()));
    QCOMPARE(window->Memo1->Lines->Count(), restored ? 5 : 0);
    QCOMPARE(window->buSave->Enabled(), restored);
    QCOMPARE(Journals().size(), journalsLeft);
}

void TstJournal::newestIsOfferedFirst() {
    // Two windows killed one after the other; the later one is offered first, and after a Yes
    // the other is kept for a start to come.
    QVERIFY(window.Show());
    window.TypeGrades("1");
    // Moving the fixture keeps the first window alive while window is used for a second one. Its
    // journal is still in use, so the second start makes no offer.
    MainWindowFixture older = std::move(window);
    window.Start();
    ShowAnswering(mrNo);
    QCOMPARE(offers, QStringList());
    // The later journal must carry a later time.
    const qint64 first = QDateTime::currentMSecsSinceEpoch();
    // Waits for the millisecond clock to move on; with equal times the order of the offers would
    // not be settled.
    QTRY_VERIFY(QDateTime::currentMSecsSinceEpoch() > first);
    window.TypeGrades("22");
    older = MainWindowFixture();
    DropWindow();

    window.Start();
    ShowAnswering(mrYes);
    QTRY_COMPARE(offers.size(), 1);
    QVERIFY2(offers.constFirst().contains("with 2 records"), qPrintable(offers.constFirst()));
    // Both records end in "b" because grade 2 was keyed twice, and the numbers start at 001:
    // nothing of the older journal is mixed in.
    QCOMPARE(window.History(), QByteArray("tkf0101a001b\r\ntkf0101a002b\r\n"));
    // One is the restored window's own, the other the older journal, which was not offered after
    // the Yes.
    QCOMPARE(Journals().size(), 2);
    DropWindow();

    window.Start();
    ShowAnswering(mrNo);
    // One offer from the start before and two from this one: a No goes on to the next journal. The
    // restored journal comes first, then the older one, whose text must use the singular "record".
    QTRY_COMPARE(offers.size(), 3);
    QVERIFY2(offers[1].contains("with 2 records") && offers[2].contains("with 1 record not"),
             qPrintable(offers.join('|')));
    QCOMPARE(Journals(), QStringList());
}

// The test takes the end strings apart by prefix and suffix, so a new row must keep to the same
// wording: "close" first, "yes" next if the question gets a Yes, and "cancel" last if the save is
// to be called off.
void TstJournal::journalKeptOrRemovedByTheEnd_data() {
    QTest::addColumn<QString>("end");
    QTest::addColumn<bool>("kept");
    QTest::newRow("saved") << "save" << false;
    QTest::newRow("closed, No to the question") << "close no" << false;
    QTest::newRow("closed, Yes and saved") << "close yes" << false;
    QTest::newRow("closed, Cancel") << "close cancel" << true;
    QTest::newRow("closed, Yes and the save cancelled") << "close yes cancel" << true;
    // The journal stays even though the list is empty by then.
    QTest::newRow("the last record removed") << "remove" << true;
    QTest::newRow("ended without being asked") << "drop" << true;
}

void TstJournal::journalKeptOrRemovedByTheEnd() {
    QFETCH(QString, end);
    QFETCH(bool, kept);
    QVERIFY(window.Show());
    window.TypeGrades("12");
    QCOMPARE(Journals().size(), 1);
    const QString saved = state->filePath("history.txt");
    // An empty optional stands for a save dialog closed without a file name.
    ModalAnswers().SaveDialog = [saved, end](const std::string&) -> std::optional<std::string> {
        if (end.endsWith("cancel")) {
            return std::nullopt;
        }
        return saved.toStdString();
    };
    // Both "close yes" and "close yes cancel" answer Yes here and part ways only in the save
    // dialog. The ends that do not close the window also get No.
    const TModalResult answer = end.startsWith("close yes") ? mrYes
                                : end == "close cancel"     ? mrCancel
                                                            : mrNo;
    ModalAnswers().Confirm = [answer](const std::string&) { return answer; };
    if (end == "save") {
        window->buSave->Click();
    } else if (end.startsWith("close")) {
        window->Close();
    } else if (end == "remove") {
        // Two records were keyed, so two clicks empty the list.
        window->buRemove->Click();
        window->buRemove->Click();
    } else {
        DropWindow();
    }
    QCOMPARE(Journals().size(), kept ? 1 : 0);
}

void TstJournal::runningInstanceIsNotOffered() {
    QVERIFY(window.Show());
    window.TypeGrades("1");
    MainWindowFixture running = std::move(window);
    window.Start();
    // The answer is Yes, so a journal offered by mistake would also show as a record in the list
    // below.
    ShowAnswering(mrYes);
    QCOMPARE(offers, QStringList());
    QCOMPARE(window->Memo1->Lines->Count(), 0);
    // Both keep journals of their own.
    window.TypeGrades("2");
    QCOMPARE(Journals().size(), 2);
    running = MainWindowFixture();
}

void TstJournal::turnedOffWritesNothing() {
    // Set after init has called Start but before Show, so the setting must still be taken up when
    // the window is shown.
    qputenv("ZELMO_JOURNAL", "off");
    QVERIFY(window.Show());
    window.TypeGrades("12");
    // Turned off, the journal does not even make its folder.
    QVERIFY(!QFileInfo::exists(JournalFolder()));
    DropWindow();
}

void TstJournal::hostileFolderNeverStopsKeying_data() {
    QTest::addColumn<QString>("hostility");
#ifdef Q_OS_UNIX
    QTest::newRow("a link to another folder") << "link";
    QTest::newRow("a link to nowhere") << "dangling link";
    QTest::newRow("a file in its place") << "file";
    // Giving a folder to another user takes root's rights.
    if (RunsAsRoot()) {
        QTest::newRow("another user's folder") << "other owner";
    }
    QTest::newRow("a state folder that cannot be made") << "no state folder";
#endif
}

void TstJournal::hostileFolderNeverStopsKeying() {
#ifdef Q_OS_UNIX
    QFETCH(QString, hostility);
    const QString folder = JournalFolder();
    // The target of the link rows and, in every row, the place of the saved file, so that its
    // content can be checked at the end.
    QTemporaryDir elsewhere;
    QVERIFY(elsewhere.isValid());
    if (hostility == "link") {
        QVERIFY(QFile::link(elsewhere.path(), folder));
    } else if (hostility == "dangling link") {
        QVERIFY(QFile::link(elsewhere.filePath("none"), folder));
    } else if (hostility == "file") {
        QFile file(folder);
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else if (hostility == "other owner") {
        QVERIFY(QDir().mkdir(folder));
        QCOMPARE(::chown(QFile::encodeName(folder).constData(), 65534, 65534), 0);
    } else {
        // A regular file takes the place of a parent folder, so making the folder below it fails
        // even for root.
        QFile file(state->filePath("not a folder"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        qputenv(StateVariable, QFile::encodeName(state->filePath("not a folder/state")));
    }
    // Keying and saving go on without a box; nothing is written where the link points.
    QVERIFY(window.Show());
    window.TypeGrades("123");
    QCOMPARE(window->Memo1->Lines->Count(), 3);
    const QString saved = elsewhere.filePath("history.txt");
    ModalAnswers().SaveDialog = [saved](const std::string&) { return saved.toStdString(); };
    window->buSave->Click();
    QCOMPARE(ReadFile(saved), QByteArray("tkf0101a001a\r\ntkf0101a002b\r\ntkf0101a003c\r\n"));
    // Only the saved file may be there; a journal written through the link would show up as a
    // second entry.
    QCOMPARE(
        QDir(elsewhere.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
        QStringList{"history.txt"});
    // The next start offers nothing, and leaves the folder it refused alone.
    DropWindow();
    window.Start();
    ShowAnswering(mrYes);
    QCOMPARE(offers, QStringList());
    // Only in this row is the refused path a real folder of its own, whose content can be checked.
    if (hostility == "other owner") {
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    }
#else
    QSKIP("The links and owners are the POSIX folder's.");
#endif
}

void TstJournal::fullDiskNeverStopsKeying() {
    if (!RunsAsRoot()) {
        QSKIP("Mounting a small disk needs root.");
    }
    // The small disk is mounted on the state folder, so filling it starves the journal and leaves
    // other disks alone.
    const SmallDisk disk(state->path());
    QVERIFY(disk.IsMounted());
    QVERIFY(window.Show());
    window.TypeGrades("12");
    // The journal must exist before the disk fills up, so that there are records to offer later.
    QCOMPARE(Journals().size(), 1);
    QVERIFY(disk.FillUp());
    // Keyed on a full disk: the records are taken, and no box comes.
    QString grades;
    for (int record = 0; record < 300; ++record) {
        // Goes round the grades 1 to 5: record 0 gives '1', record 4 gives '5' and record 5 gives
        // '1' again.
        grades += QChar('1' + record % 5);
    }
    window.TypeGrades(grades);
    // The 2 records keyed before the disk was full and the 300 after it.
    QCOMPARE(window->Memo1->Lines->Count(), 302);
    const QByteArray history = window.History();
    // What the journal kept is whole: a record it lost is never restored half.
    QFile::remove(state->filePath("filler"));
    DropWindow();
    window.Start();
    ShowAnswering(mrYes);
    QTRY_COMPARE(offers.size(), 1);
    const QByteArray restored = window.History();
    // How many records survive is left open. They must be an unbroken run from the start of the
    // history, at least one, ending with a whole line; losing some at the end is allowed, a gap or
    // half a record is not.
    QVERIFY2(history.startsWith(restored) && restored.endsWith("\r\n") && restored.size() > 0,
             restored.right(40).constData());
    // The window ends before disk goes out of scope, so it no longer works on the mounted folder
    // by then.
    DropWindow();
}

int main(int argc, char* argv[]) {
    // Widgets need a QApplication, and it must exist before the test object, which holds a window
    // fixture as a member.
    QApplication application(argc, argv);
    TstJournal test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_journal.moc"
