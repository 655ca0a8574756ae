/*
 * Makes chosen system calls of a save fail on purpose, then checks what the save reports, what it
 * leaves in the folder and whether the window can save again. A guard object puts a plan in place
 * and swaps the save's table of calls for one that consults the plan and otherwise goes through to
 * the system. The plan is shared by the whole program, so only one guard at a time may live, and
 * the save under test has to run inside its scope.
 */
#include "support/MainWindow.h"
#include "support/SaveChecks.h"
#include "support/Tools.h"
#include "toolkit/files/linux/SaveSystemCalls.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <deque>
#include <optional>
#include <string>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#endif

namespace {

// The calls of a save where a disk can fail, told apart by what they are given.
enum class Step {
    CreateTemporary,
    Write,
    SyncFile,
    NameTemporary,
    Close,
    Rename,
    SyncFolder,
    GiveAttribute
};

// In place of an error number: the write takes half of what it is given.
constexpr int ShortWrite = -1;

#ifdef Q_OS_UNIX
// What the failing calls are to do: each call of the planned step takes the next effect, and calls
// go through once none is left.
struct Plan {
    Step Planned = Step::Write;
    // Taken from the front. An entry is an errno value or ShortWrite; a zero would read as no
    // effect at all.
    std::deque<int> Effects;
    // Turns away an open that asks for an unnamed file, so that the save has to name its temporary
    // from the start. This uses up none of the effects.
    bool WithoutUnnamedFiles = false;
};

Plan& CurrentPlan() {
    static Plan plan;
    return plan;
}

// Returns 0 when the call is to go through. With Write planned and {EINTR, EINTR}, the first two
// writes each get EINTR and the third gets 0, while calls of other steps leave the queue as it is.
int TakeEffect(Step Reached) {
    Plan& plan = CurrentPlan();
    if (plan.Planned != Reached || plan.Effects.empty())
        return 0;
    const int effect = plan.Effects.front();
    plan.Effects.pop_front();
    return effect;
}

int Fail(int Error) {
    errno = Error;
    return -1;
}

// Files and folders are synced through the same call, so the descriptor's type tells the two steps
// apart. A descriptor that fstat rejects counts as a file.
bool IsFolder(int File) {
    struct stat entry{};
    return fstat(File, &entry) == 0 && S_ISDIR(entry.st_mode);
}

// The entries fill SaveSystemCalls by position, so their order has to follow the order of its
// members: open, write, sync, close, link, rename, attribute.
SaveSystemCalls FailingCalls() {
    return {
        [](int Folder, const char* Name, int Flags, mode_t Mode) {
#ifdef O_TMPFILE
            // On Linux O_TMPFILE is made of several bits, one of them shared with O_DIRECTORY, so
            // the whole mask is compared; a plain bit test would also catch the opening of a
            // folder. The check comes before TakeEffect, so a planned creation error is kept for
            // the next open that does go by name.
            if (CurrentPlan().WithoutUnnamedFiles && (Flags & O_TMPFILE) == O_TMPFILE)
                return Fail(EOPNOTSUPP);
#endif
            const int effect = TakeEffect(Step::CreateTemporary);
            return effect ? Fail(effect) : SystemSaveCalls().OpenAt(Folder, Name, Flags, Mode);
        },
        [](int File, const void* Bytes, size_t Length) -> ssize_t {
            const int effect = TakeEffect(Step::Write);
            // Tested before the general case, which would put -1 into errno. Half of 14 bytes is
            // 7; a single byte is passed on whole, since half of it rounds down to 0.
            if (effect == ShortWrite)
                return SystemSaveCalls().Write(File, Bytes, Length > 1 ? Length / 2 : Length);
            return effect ? Fail(effect) : SystemSaveCalls().Write(File, Bytes, Length);
        },
        [](int File) {
            const int effect = TakeEffect(IsFolder(File) ? Step::SyncFolder : Step::SyncFile);
            return effect ? Fail(effect) : SystemSaveCalls().Sync(File);
        },
        [](int File) {
            // The descriptor is gone after a failed close, as on Linux.
            const int closed = SystemSaveCalls().Close(File);
            // The plan is asked only after the real close, so the errno it sets is the last one
            // and the count of open descriptors still comes out even.
            const int effect = TakeEffect(Step::Close);
            return effect ? Fail(effect) : closed;
        },
        [](int FromFolder, const char* FromName, int ToFolder, const char* ToName, int Flags) {
            const int effect = TakeEffect(Step::NameTemporary);
            return effect ? Fail(effect)
                          : SystemSaveCalls().LinkAt(FromFolder, FromName, ToFolder, ToName, Flags);
        },
        [](int FromFolder, const char* FromName, int ToFolder, const char* ToName) {
            const int effect = TakeEffect(Step::Rename);
            return effect ? Fail(effect)
                          : SystemSaveCalls().RenameAt(FromFolder, FromName, ToFolder, ToName);
        },
        [](int File, const char* Name, const void* Value, size_t Length, int Flags) {
            const int effect = TakeEffect(Step::GiveAttribute);
            return effect ? Fail(effect)
                          : SystemSaveCalls().SetAttribute(File, Name, Value, Length, Flags);
        },
    };
}

// The failing calls while it lives, the system's own after.
class FailingDisk {
public:
    explicit FailingDisk(const Plan& Failures) {
        CurrentPlan() = Failures;
        SaveCalls() = FailingCalls();
    }
    // Only the calls are put back. The plan keeps whatever was not taken, which has no effect
    // while the system's own calls are in place.
    ~FailingDisk() { SaveCalls() = SystemSaveCalls(); }
    FailingDisk(const FailingDisk&) = delete;
    FailingDisk& operator=(const FailingDisk&) = delete;
};
#endif

#ifdef Q_OS_LINUX
// A save that fails must not leave a descriptor open.
int OpenDescriptors() {
    // Reading the folder takes a descriptor itself, which is counted both before and after a save
    // and so cancels out. QDir::System is needed for entries that lead to pipes and sockets, which
    // QDir otherwise leaves out.
    return static_cast<int>(QDir("/proc/self/fd")
                                .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
                                .size());
}
#endif

// How a save with a failing call ends: saved; refused before anything was written; failed with
// the folder as it was; or failed after the rename, with the new file in place.
enum class Ending { Saved, Refused, Failed, FailedAfterRename };

struct FailureCase {
    const char* Name;
    Step Planned;
    std::deque<int> Effects;
    Ending Expected;
};

} // namespace

Q_DECLARE_METATYPE(Step)
Q_DECLARE_METATYPE(Ending)
Q_DECLARE_METATYPE(std::deque<int>)

class TstSaveFailures : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void failingCallIsReported_data();
    void failingCallIsReported();
    void failedSaveLeavesSaveOn_data();
    void failedSaveLeavesSaveOn();
    void refusedAttributeGrantsNoMore_data();
    void refusedAttributeGrantsNoMore();

private:
    void ClickSave() { QTest::mouseClick(WidgetOf(*form->buSave), Qt::LeftButton); }

    MainWindowFixture form;
    // Where Save saves, and what the error boxes said.
    std::optional<std::string> choice;
    QStringList errorBoxes;
};

void TstSaveFailures::init() {
    choice.reset();
    errorBoxes.clear();
    form.Start();
    // The answer reads choice at the moment Save asks, so a test may set it after this. Without a
    // choice the dialog returns no path.
    ModalAnswers().SaveDialog = [this](const std::string&) { return choice; };
    RecordErrorBoxes(errorBoxes);
}

void TstSaveFailures::cleanup() {
    form.Finish();
}

// Runs the 24 cases with and without an earlier file. With unnamed temporaries that gives 48 rows;
// with named ones the three link cases fall away, leaving 42.
void TstSaveFailures::failingCallIsReported_data() {
    QTest::addColumn<Step>("step");
    QTest::addColumn<std::deque<int>>("effects");
    QTest::addColumn<bool>("earlierFile");
    QTest::addColumn<bool>("unnamedFiles");
    QTest::addColumn<Ending>("ending");

    using enum Ending;
    // EINTR is expected to end in a saved file wherever it strikes, since an interrupted call is
    // no failure of the disk. A failed folder sync comes after the rename, so the new file is
    // already there. EPERM at the rename is expected to read like a file that cannot be created,
    // although the rename comes after the writing.
    const QList<FailureCase> cases = {
        {"create EIO", Step::CreateTemporary, {EIO}, Refused},
        {"create ENOSPC", Step::CreateTemporary, {ENOSPC}, Refused},
        {"create EINTR twice", Step::CreateTemporary, {EINTR, EINTR}, Saved},
        {"write EIO", Step::Write, {EIO}, Failed},
        {"write ENOSPC", Step::Write, {ENOSPC}, Failed},
        {"write EINTR twice", Step::Write, {EINTR, EINTR}, Saved},
        {"short write, rest written", Step::Write, {ShortWrite, ShortWrite}, Saved},
        {"short write, then ENOSPC", Step::Write, {ShortWrite, ENOSPC}, Failed},
        {"fsync EIO", Step::SyncFile, {EIO}, Failed},
        {"fsync ENOSPC", Step::SyncFile, {ENOSPC}, Failed},
        {"fsync EINTR", Step::SyncFile, {EINTR}, Saved},
        {"link of the unnamed file EIO", Step::NameTemporary, {EIO}, Failed},
        {"link of the unnamed file ENOSPC", Step::NameTemporary, {ENOSPC}, Failed},
        {"link of the unnamed file EINTR", Step::NameTemporary, {EINTR}, Saved},
        {"close EIO", Step::Close, {EIO}, Failed},
        {"close ENOSPC, as a network disk reports late", Step::Close, {ENOSPC}, Failed},
        {"close EINTR", Step::Close, {EINTR}, Saved},
        {"rename EIO", Step::Rename, {EIO}, Failed},
        {"rename ENOSPC", Step::Rename, {ENOSPC}, Failed},
        {"rename EINTR", Step::Rename, {EINTR}, Saved},
        {"rename EPERM, another user's file in a sticky folder", Step::Rename, {EPERM}, Refused},
        {"folder fsync EIO", Step::SyncFolder, {EIO}, FailedAfterRename},
        {"folder fsync ENOSPC", Step::SyncFolder, {ENOSPC}, FailedAfterRename},
        {"folder fsync EINTR", Step::SyncFolder, {EINTR}, Saved},
    };
    for (const bool unnamed : {true, false}) {
        for (const bool earlier : {true, false}) {
            for (const FailureCase& Case : cases) {
                // A temporary that had a name from the start is not linked, so the plan would stay
                // unused and the test would fail.
                if (Case.Planned == Step::NameTemporary && !unnamed)
                    continue;
                const QString name = QString(Case.Name) +
                                     (earlier ? ", earlier file" : ", new file") +
                                     (unnamed ? ", unnamed temporary" : ", named temporary");
                QTest::newRow(qPrintable(name))
                    << Case.Planned << Case.Effects << earlier << unnamed << Case.Expected;
            }
        }
    }
}

void TstSaveFailures::failingCallIsReported() {
#ifdef Q_OS_UNIX
    QFETCH(Step, step);
    QFETCH(std::deque<int>, effects);
    QFETCH(bool, earlierFile);
    QFETCH(bool, unnamedFiles);
    QFETCH(Ending, ending);
#ifndef O_TMPFILE
    if (unnamedFiles)
        QSKIP("This system makes no unnamed files.");
#endif
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    const QString target = temp.filePath("history.txt");
    if (earlierFile)
        QVERIFY(WriteFile(target, "tkf0101a009c\r\n", 0640));
    const QByteArray bytes = TwoRecords.repeated(1000);
    const QStringList before = Snapshot(temp.path());
#ifdef Q_OS_LINUX
    const int descriptorsBefore = OpenDescriptors();
#endif

    QByteArray outcome;
    {
        // The scope ends before the folder is looked at, so the checks and the later save run on
        // the system's own calls. The last member is negated because the plan states the absence
        // of unnamed files.
        const FailingDisk disk({step, effects, !unnamedFiles});
        outcome = SaveOutcome(target.toUtf8(), bytes);
        // An empty queue proves that each planned effect was met. For {ShortWrite, ENOSPC} it
        // means the save came back with the rest after the short write.
        QVERIFY2(CurrentPlan().Effects.empty(), "The save never reached the failing call.");
    }

    switch (ending) {
    case Ending::Saved:
        QCOMPARE(outcome, QByteArray("saved"));
        break;
    case Ending::Refused:
        QCOMPARE(outcome, CreateErrorFor(target));
        break;
    case Ending::Failed:
    case Ending::FailedAfterRename:
        QCOMPARE(outcome, WriteErrorOutcome);
        break;
    }
    // After a rename the new content is in place even when the save reports an error, and no
    // temporary may remain beside it.
    if (ending == Ending::Saved || ending == Ending::FailedAfterRename) {
        QCOMPARE(ReadFile(target), bytes);
        QCOMPARE(EntriesOf(temp.path()), QStringList{"history.txt"});
        if (earlierFile)
            QCOMPARE(QString::number(ModeOf(QFileInfo(target)), 8), QString("640"));
    } else {
        QCOMPARE(Snapshot(temp.path()), before);
    }
#ifdef Q_OS_LINUX
    QCOMPARE(OpenDescriptors(), descriptorsBefore);
#endif

    // Nothing of the failure stays with the writer: the next save goes through.
    const QString elsewhere = temp.filePath("afterwards.txt");
    QCOMPARE(SaveOutcome(elsewhere.toUtf8(), bytes), QByteArray("saved"));
    QCOMPARE(ReadFile(elsewhere), bytes);
#else
    QSKIP("The calls of a save are replaced on Unix only.");
#endif
}

void TstSaveFailures::failedSaveLeavesSaveOn_data() {
    QTest::addColumn<Step>("step");
    QTest::addColumn<int>("error");

    QTest::newRow("fsync EIO") << Step::SyncFile << EIO;
    QTest::newRow("fsync ENOSPC") << Step::SyncFile << ENOSPC;
    QTest::newRow("close EIO") << Step::Close << EIO;
    QTest::newRow("rename ENOSPC") << Step::Rename << ENOSPC;
    QTest::newRow("folder fsync EIO") << Step::SyncFolder << EIO;
}

void TstSaveFailures::failedSaveLeavesSaveOn() {
#ifdef Q_OS_UNIX
    QFETCH(Step, step);
    QFETCH(int, error);
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    const QString target = temp.filePath("history.txt");
    const QByteArray earlier = "tkf0101a009c\r\n";
    QVERIFY(WriteFile(target, earlier));
    choice = target.toStdString();
    QVERIFY(form.Show());
    form.TypeGrades("ab");

    {
        const FailingDisk disk({step, {error}, false});
        // The click has to run the save to its end, because the failing calls are gone once this
        // scope closes.
        ClickSave();
    }

    QCOMPARE(errorBoxes, QStringList{"Stream write error."});
    QVERIFY(form->buSave->Enabled());
    QCOMPARE(form.History(), TwoRecords);
    // A failed folder sync comes too late to keep the old content: the rename has already put the
    // new file there.
    if (step != Step::SyncFolder)
        QCOMPARE(ReadFile(target), earlier);

    // With the disk well again the same Save goes through.
    errorBoxes.clear();
    ClickSave();
    QCOMPARE(errorBoxes, QStringList());
    QVERIFY(!form->buSave->Enabled());
    QCOMPARE(ReadFile(target), TwoRecords);
    QCOMPARE(EntriesOf(temp.path()), QStringList{"history.txt"});
#else
    QSKIP("The calls of a save are replaced on Unix only.");
#endif
}

// In the first row setfacl widens the mask to rw- for the new user entry, so the mode reads 0660
// while the group's own entry is r--. Saved without the list, the file must come out as 0640. In
// the second row the group's entry is rw- and the mask r--, which together also leave r-- and so
// 0640.
void TstSaveFailures::refusedAttributeGrantsNoMore_data() {
    // The tool and its arguments that give the earlier file its one attribute, then the file.
    QTest::addColumn<QStringList>("give");
    QTest::addColumn<int>("error");
    QTest::addColumn<bool>("saved");
    // The replacement's mode, and its list as getfacl prints it, where it is saved.
    QTest::addColumn<int>("mode");
    QTest::addColumn<QByteArray>("access");

    // The mode's group bits hold the list's mask, rw-, while the group itself may only read:
    // without the list, the mode alone must not hand the group the mask's write right.
    QTest::newRow("access list refused")
        << QStringList{"setfacl", "--modify=u:4242:rw-"} << EOPNOTSUPP << true << 0640
        << QByteArray("user::rw-\ngroup::r--\nother::---\n\n");
    // The group's own entry may write, the mask holds it to reading: the mask is what counts.
    QTest::newRow("access list refused, the group held back by the mask")
        << QStringList{"setfacl", "--no-mask", "--modify=u:4242:rw-,g::rw-,m::r--"} << EOPNOTSUPP
        << true << 0640 << QByteArray("user::rw-\ngroup::r--\nother::---\n\n");
    // Here the save must fail and keep the earlier file. The last two values go unused, as the
    // test compares them only for a saved file.
    QTest::newRow("user attribute refused")
        << QStringList{"setfattr", "--name=user.tally", "--value=round two"} << ENOSPC << false << 0
        << QByteArray();
}

void TstSaveFailures::refusedAttributeGrantsNoMore() {
#ifdef Q_OS_LINUX
    QFETCH(QStringList, give);
    QFETCH(int, error);
    QFETCH(bool, saved);
    QFETCH(int, mode);
    QFETCH(QByteArray, access);
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    const QString target = temp.filePath("history.txt");
    QVERIFY(WriteFile(target, "tkf0101a009c\r\n", 0640));
    const ChildRun given = RunTool(give.front(), give.mid(1) << target);
    if (!given.Failure.isEmpty())
        QSKIP(qPrintable("The attribute cannot be given here: " + given.Failure));
    // Both states are taken after the attribute is given, so a failed save is compared with the
    // file as it stood right before.
    const QStringList before = Snapshot(temp.path());
    const QByteArray accessBefore = AccessOf(target);

    QByteArray outcome;
    {
        // Only the first attempt to set an attribute fails; later ones go through.
        const FailingDisk disk({Step::GiveAttribute, {error}, false});
        outcome = SaveOutcome(target.toUtf8(), TwoRecords);
        QVERIFY2(CurrentPlan().Effects.empty(), "The save never gave the attribute.");
    }

    if (saved) {
        QCOMPARE(outcome, QByteArray("saved"));
        QCOMPARE(ReadFile(target), TwoRecords);
        QCOMPARE(QString::number(ModeOf(QFileInfo(target)), 8), QString::number(mode, 8));
        QCOMPARE(AccessOf(target), access);
        QCOMPARE(EntriesOf(temp.path()), QStringList{"history.txt"});
    } else {
        QCOMPARE(outcome, WriteErrorOutcome);
        QCOMPARE(Snapshot(temp.path()), before);
        QCOMPARE(AccessOf(target), accessBefore);
    }
#else
    QSKIP("Access control lists and extended attributes are tried on Linux.");
#endif
}

QTEST_MAIN(TstSaveFailures)

#include "tst_savefailures.moc"
