/*
 * Each case builds a scene in a temporary folder, saves through SaveOutcome, and compares the
 * outcome text, the bytes on disk and what else lies in the folder with what the row expects.
 * Where a refusal is expected, a Snapshot taken after the setup must equal one taken after the
 * save, so a partial change shows. Cases that need another user, a small disk or special flags
 * skip themselves when the system or the current user cannot set them up. For saves by an
 * unprivileged user, the test program is copied and started again with a switch that main handles
 * before Qt Test sees the arguments, and its standard output stands in for the return value of
 * SaveOutcome. Guards that change a folder are declared after the QTemporaryDir, so they are
 * undone before the folder is removed.
 */
#include "support/SaveChecks.h"
#include "support/SmallDisk.h"
#include "support/Tools.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif
#ifdef Q_OS_LINUX
#include <sys/sysmacros.h>
#endif
#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

// Given as the first argument, it makes the test program save one file and print the outcome: the
// unwritable-folder case runs it so as an unprivileged user.
constexpr const char* SaveSwitch = "--save-text-file";

// The unprivileged user that plants links and runs saves for the tests that run as root.
constexpr unsigned NobodyId = 65534;

#ifdef Q_OS_UNIX
// The caller must be root, since setpriv has to change both ids. Clearing the supplementary groups
// matters as well: groups kept from root could still open files that the unprivileged user must
// not reach.
ChildRun RunAsNobody(const QString& Setpriv, const QStringList& Command) {
    const QString id = QString::number(NobodyId);
    return RunProgram(Setpriv,
                      QStringList{"--reuid=" + id, "--regid=" + id, "--clear-groups"} + Command);
}

// Saves as the unprivileged user, through this program copied where that user can run it.
ChildRun SaveAsNobody(const QString& Setpriv, const QString& Target, const QByteArray& Bytes) {
    // The folder and the copied program in it are deleted when this function returns, so the child
    // has to be finished by then.
    QTemporaryDir programs;
    const QString helper = programs.filePath("helper");
    // QTemporaryDir makes its folder for the owner alone. Without 0755 on both the folder and the
    // copy, the unprivileged user could not get to the program or execute it.
    if (!programs.isValid() || !QFile::setPermissions(programs.path(), PermissionsOf(0755)) ||
        !QFile::copy(QCoreApplication::applicationFilePath(), helper) ||
        !QFile::setPermissions(helper, PermissionsOf(0755))) {
        return {{}, "cannot copy the test program where the unprivileged user can run it"};
    }
    // The bytes travel as a command-line argument, which ends at the first zero byte and may be
    // re-encoded on the way. Only plain ASCII text without zeros is sure to arrive unchanged, so
    // keep binary data out of saves made this way.
    return RunAsNobody(Setpriv, {helper, SaveSwitch, Target, QString::fromLatin1(Bytes)});
}

// Takes a folder's append-only flag away again, so that the temporary folder can be removed.
class AppendOnlyFolder {
public:
    // The constructor does not throw when the flag cannot be set. It keeps the reason in Failure,
    // and the test must look there before it relies on the folder being append-only.
    explicit AppendOnlyFolder(const QString& Path)
        : Path(Path) {
        Failure = RunTool("chattr", {"+a", Path}).Failure;
    }
    ~AppendOnlyFolder() {
        // The flag is taken away only if this object set it. While it is on, nothing in the folder
        // can be deleted, not even by root.
        if (Failure.isEmpty())
            RunTool("chattr", {"-a", Path});
    }
    // A copy would clear the flag in its own destructor while the first object still counts on it.
    AppendOnlyFolder(const AppendOnlyFolder&) = delete;
    AppendOnlyFolder& operator=(const AppendOnlyFolder&) = delete;

    // Empty when the flag was set, otherwise the tool's error text, which the test shows as its
    // reason to skip.
    QString Failure;

private:
    QString Path;
};

// Returns false if the name is already taken or the file system has no FIFOs, so the target must
// not exist yet.
bool MakeFifo(const QString& Path) {
    return mkfifo(QFile::encodeName(Path).constData(), 0644) == 0;
}

// A socket's file stays in the folder after the socket is closed.
bool MakeSocketFile(const QString& Path) {
    const QByteArray nativePath = QFile::encodeName(Path);
    sockaddr_un address{};
    // The comparison keeps one byte for the closing zero, which the zeroed structure supplies.
    // With the 108 bytes Linux has here, a path of 107 bytes is accepted and one of 108 is refused
    // instead of being copied past the end.
    if (static_cast<std::size_t>(nativePath.size()) >= sizeof address.sun_path)
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, nativePath.constData(), nativePath.size());
    const int endpoint = socket(AF_UNIX, SOCK_STREAM, 0);
    if (endpoint < 0)
        return false;
    // It is bind that creates the file. The result is kept before the descriptor is closed, so the
    // descriptor is released whether or not bind worked.
    const bool bound =
        bind(endpoint, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(endpoint);
    return bound;
}
#endif

#ifdef Q_OS_LINUX
// A node for the null device, the same as /dev/null; making one needs root.
bool MakeNullDevice(const QString& Path) {
    // The type bit S_IFCHR has to be in the mode, because mknod without a type makes an ordinary
    // file. Even root gets false here when the process lacks the capability to make devices, as in
    // many containers.
    return mknod(QFile::encodeName(Path).constData(), S_IFCHR | 0666, makedev(1, 3)) == 0;
}
#endif

// Takes a folder's write permission away while it lives and gives it back after, so that the
// temporary folder can be removed.
class WriteProtectedFolder {
public:
    explicit WriteProtectedFolder(const QString& Path)
        : Path(Path) {
        // Read and search permission stay, so the folder can still be listed for a snapshot and a
        // file in it can still be opened; only adding, removing and renaming entries is stopped.
        QFile::setPermissions(Path, PermissionsOf(0555));
    }
    // Restoring in the destructor also covers the early returns that QSKIP and a failed QCOMPARE
    // make.
    ~WriteProtectedFolder() { QFile::setPermissions(Path, PermissionsOf(0755)); }
    WriteProtectedFolder(const WriteProtectedFolder&) = delete;
    WriteProtectedFolder& operator=(const WriteProtectedFolder&) = delete;

private:
    QString Path;
};

#ifdef Q_OS_WIN
// Windows takes "." and ".." out of a path by its letters before it looks at the folders.
const QString PosixPathsOnly = "Windows resolves \".\" and \"..\" before it looks at the disk";
#else
// Empty means that nothing stands in the way, so rows that pass this as their Unavailable text run
// here and are skipped on Windows.
const QString PosixPathsOnly;
#endif

// How a failure case is set up in its folder: the path to save to, or why this system cannot set
// the case up.
struct Arrangement {
    // Handed to the save exactly as written, with any dots, doubled slashes or links left in,
    // because the error text is expected to name this same path.
    QString Target;
    // Empty when the case is ready. refusesToCreate skips on a text here, while
    // savesAsUnprivilegedUser fails on it, since root is expected to manage that setup.
    QString Unavailable;
};
using Arrange = std::function<Arrangement(const QString& Folder)>;

} // namespace

// Lets a test table hold these functions in a column and QFETCH read them back. The macro
// specialises a Qt template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Arrange)

class TstTextFile : public QObject {
    Q_OBJECT

private slots:
    // Qt Test finds these slots by name: a slot ending in _data fills the table for its namesake,
    // which then runs once per row. Renaming one of a pair without the other cuts a test off from
    // its rows.
    void writesBytesAsGiven_data();
    void writesBytesAsGiven();
    void replacesEarlierFileKeepingPermissions_data();
    void replacesEarlierFileKeepingPermissions();
    void replacesTargetOfSymbolicLink_data();
    void replacesTargetOfSymbolicLink();
    void replacesUnderLongestNames_data();
    void replacesUnderLongestNames();
    void keepsWindowsAttributes_data();
    void keepsWindowsAttributes();
    void keepsOwnerAndGroup_data();
    void keepsOwnerAndGroup();
    void removesOnlyStrayTemporaries_data();
    void removesOnlyStrayTemporaries();
    void replacesInStickyFolderOnlyTrustedFiles_data();
    void replacesInStickyFolderOnlyTrustedFiles();
    void breaksHardLink();
    void savesUnderAwkwardPath_data();
    void savesUnderAwkwardPath();
    void refusesToCreate_data();
    void refusesToCreate();
    void refusesFolderWithoutWritePermission_data();
    void refusesFolderWithoutWritePermission();
    void savesAsUnprivilegedUser_data();
    void savesAsUnprivilegedUser();
    void followsOnlyLinksTheKernelWouldProtect_data();
    void followsOnlyLinksTheKernelWouldProtect();
    void fullDiskLeavesEarlierFile_data();
    void fullDiskLeavesEarlierFile();
    void keepsAccessListAndUserAttributes_data();
    void keepsAccessListAndUserAttributes();
    void keepsModeWhereNoAttributesAreHeld();
    void appendOnlyFolderKeepsNothingOfAFailedSave_data();
    void appendOnlyFolderKeepsNothingOfAFailedSave();
};

void TstTextFile::writesBytesAsGiven_data() {
    QTest::addColumn<QByteArray>("bytes");

    // Holds 256 bytes from 0x00 to 0xFF. The zero would cut short anything that treats the data as
    // a C string, and the bare line feed and carriage return would show a text-mode translation.
    QByteArray everyByteValue;
    for (int value = 0; value < 256; ++value)
        everyByteValue.append(static_cast<char>(value));

    QTest::newRow("two records") << TwoRecords;
    // Saving nothing must still leave a file, which the folder listing in the test confirms.
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("no final line break") << QByteArray("tkf0101a001a\r\ntkf0101a002b");
    // A lone 0xE9 followed by a carriage return is not valid UTF-8, so a detour through a decoded
    // string would change the bytes.
    QTest::newRow("Windows-1252 e acute") << QByteArray("caf\xE9\r\n");
    QTest::newRow("every byte value, zero included") << everyByteValue;
    QTest::newRow("larger than a write buffer") << TwoRecords.repeated(5000);
}

void TstTextFile::writesBytesAsGiven() {
    QFETCH(QByteArray, bytes);
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    const QString target = temp.filePath("history.txt");

    // The path is passed as UTF-8 on every platform. The outcome is compared first because a
    // failed QCOMPARE leaves the function, so its error text is reported rather than a puzzling
    // difference in content.
    QCOMPARE(SaveOutcome(target.toUtf8(), bytes), QByteArray("saved"));

    QCOMPARE(ReadFile(target), bytes);
    // The exact listing shows that the file exists under its own name and that no other listed
    // entry was left beside it.
    QCOMPARE(EntriesOf(temp.path()), QStringList{"history.txt"});
}

void TstTextFile::replacesEarlierFileKeepingPermissions_data() {
    QTest::addColumn<QByteArray>("earlier");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QByteArray>("bytes");

    const QByteArray oneRecord = "tkf0101a009c\r\n";
    // Writing over the old file without cutting it would leave the old tail behind the 14 new
    // bytes, which this row would show.
    QTest::newRow("longer earlier file") << TwoRecords.repeated(3) << 0644 << oneRecord;
    QTest::newRow("shorter earlier file") << oneRecord << 0644 << TwoRecords;
    // An empty save over existing records must empty the file, not count as having nothing to do.
    QTest::newRow("nothing over records") << TwoRecords << 0644 << QByteArray();
    QTest::newRow("owner only") << TwoRecords << 0600 << oneRecord;
    QTest::newRow("group may read") << TwoRecords << 0640 << oneRecord;
    QTest::newRow("executable") << TwoRecords << 0755 << oneRecord;
    // With the usual umask of 022, a newly created file asking for 0666 ends up as 0644. This row
    // therefore passes only if the mode is set explicitly on the replacement.
    QTest::newRow("all may write") << TwoRecords << 0666 << oneRecord;
}

void TstTextFile::replacesEarlierFileKeepingPermissions() {
    QFETCH(QByteArray, earlier);
    QFETCH(int, mode);
    QFETCH(QByteArray, bytes);
#ifdef Q_OS_WIN
    if (mode != 0644)
        QSKIP("Windows files carry no Unix mode bits; only the earlier bytes are replaced.");
#endif
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    const QString target = temp.filePath("history.txt");
    QVERIFY(WriteFile(target, earlier, mode));

    QCOMPARE(SaveOutcome(target.toUtf8(), bytes), QByteArray("saved"));

    QCOMPARE(ReadFile(target), bytes);
#ifdef Q_OS_UNIX
    // Modes are compared as octal text so that a failure prints 640 and not the decimal 416.
    QCOMPARE(QString::number(ModeOf(QFileInfo(target)), 8), QString::number(mode, 8));
#endif
    QCOMPARE(EntriesOf(temp.path()), QStringList{"history.txt"});
}

void TstTextFile::replacesTargetOfSymbolicLink_data() {
    // Links made in the folder "desk", in order, as "name=target"; "<store>" stands for the
    // absolute path of the folder that holds the earlier file.
    QTest::addColumn<QStringList>("links");
    // The path to save to, below "desk"; it may lead through one of the links.
    QTest::addColumn<QString>("saveAs");
    QTest::addColumn<bool>("earlierFile");

    QTest::newRow("absolute link")
        << QStringList{"history.txt=<store>/history.txt"} << "history.txt" << true;
    // A relative link counts from the folder that holds the link, here "desk", and not from the
    // working directory of the process.
    QTest::newRow("relative link")
        << QStringList{"history.txt=../store/history.txt"} << "history.txt" << true;
    QTest::newRow("link to a link")
        << QStringList{"middle.txt=../store/history.txt", "history.txt=middle.txt"} << "history.txt"
        << true;
    QTest::newRow("link to a folder on the way")
        << QStringList{"records=../store"} << "records/history.txt" << true;
    QTest::newRow("new file in a linked folder")
        << QStringList{"records=<store>"} << "records/history.txt" << false;
    // The order of the steps decides here. The system follows "records" into "store" first, so
    // ".." leads to the temporary folder and then back to store/history.txt. Shortening the text
    // "records/../store" to "store" would look for desk/store, which does not exist.
    QTest::newRow("link that climbs out of a linked folder")
        << QStringList{"records=../store", "history.txt=records/../store/history.txt"}
        << "history.txt" << true;
}

// Replacing a linked file must change the file at the end of the chain and leave every link as it
// was. The earlier file and the links live in separate folders so that each side can be checked
// alone.
void TstTextFile::replacesTargetOfSymbolicLink() {
#ifdef Q_OS_UNIX
    QFETCH(QStringList, links);
    QFETCH(QString, saveAs);
    QFETCH(bool, earlierFile);
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    const QString desk = temp.filePath("desk");
    const QString store = temp.filePath("store");
    QVERIFY(QDir().mkdir(desk));
    QVERIFY(QDir().mkdir(store));
    if (earlierFile)
        QVERIFY(WriteFile(store + "/history.txt", "tkf0101a001a\r\n", 0640));
    for (const QString& link : links) {
        const QString name = link.section('=', 0, 0);
        // Everything after the first "=" is the target, so a target may itself contain that sign.
        // For "records=../store" the name is "records" and the target "../store".
        const QString linkTarget = link.section('=', 1).replace("<store>", store);
        // QFile::link takes what the link points to first and the link's own path second; swapping
        // them would plant the link in the wrong folder.
        QVERIFY(QFile::link(linkTarget, desk + "/" + name));
    }
    const QStringList deskBefore = Snapshot(desk);

    QCOMPARE(SaveOutcome((desk + "/" + saveAs).toUtf8(), TwoRecords), QByteArray("saved"));

    QCOMPARE(ReadFile(store + "/history.txt"), TwoRecords);
    if (earlierFile)
        QCOMPARE(QString::number(ModeOf(QFileInfo(store + "/history.txt")), 8), QString("640"));
    QCOMPARE(EntriesOf(store), QStringList{"history.txt"});
    // A save that renamed its new file over the link would turn the link into an ordinary file,
    // and this comparison would show it.
    QCOMPARE(Snapshot(desk), deskBefore);
#else
    QSKIP("Symbolic links are tried on Unix only.");
#endif
}

void TstTextFile::replacesUnderLongestNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("earlierFile");

    // 127 letters of two bytes each and one of a single byte give 255 bytes in only 128
    // characters, so a length counted in characters would look harmless.
    const QString twoByteLetters = QString(127, QChar(0x00FC)) + "x";
    // Common file systems allow 255 bytes in a name. Adding a dot and six letters to these 249
    // would give 256, so a temporary named after its target would already fail here.
    QTest::newRow("249 bytes, earlier file") << QString(249, 'n') << true;
    QTest::newRow("255 bytes, earlier file") << QString(255, 'n') << true;
    QTest::newRow("255 bytes, new file") << QString(255, 'n') << false;
    QTest::newRow("255 bytes of UTF-8, earlier file") << twoByteLetters << true;
}

void TstTextFile::replacesUnderLongestNames() {
    QFETCH(QString, name);
    QFETCH(bool, earlierFile);
    // Guards the table: the limit counts bytes, and a row shortened by mistake would still pass
    // without trying anything.
    QCOMPARE(name.toUtf8().size() >= 249, true);
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    const QString target = temp.filePath(name);
    if (earlierFile)
        QVERIFY(WriteFile(target, "tkf0101a009c\r\n", 0600));

    QCOMPARE(SaveOutcome(target.toUtf8(), TwoRecords), QByteArray("saved"));

    QCOMPARE(ReadFile(target), TwoRecords);
    QCOMPARE(EntriesOf(temp.path()), QStringList{name});
}

void TstTextFile::keepsWindowsAttributes_data() {
    QTest::addColumn<unsigned>("attributes");

#ifdef Q_OS_WIN
    QTest::newRow("hidden") << unsigned(FILE_ATTRIBUTE_HIDDEN);
    QTest::newRow("hidden system file") << unsigned(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    QTest::newRow("archive") << unsigned(FILE_ATTRIBUTE_ARCHIVE);
#endif
}

void TstTextFile::keepsWindowsAttributes() {
#ifdef Q_OS_WIN
    // Fetched inside the Windows branch because the table has no rows on other systems.
    QFETCH(unsigned, attributes);
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    const QString target = temp.filePath("history.txt");
    const std::wstring native = QDir::toNativeSeparators(target).toStdWString();
    QVERIFY(WriteFile(target, "tkf0101a009c\r\n"));
    QVERIFY(SetFileAttributesW(native.c_str(), attributes));

    QCOMPARE(SaveOutcome(target.toUtf8(), TwoRecords), QByteArray("saved"));

    QCOMPARE(ReadFile(target), TwoRecords);
    // Windows may set further attributes by itself, such as archive on a changed file, so only the
    // requested bits are compared. For the hidden row, 0x22 on disk masked with 0x2 gives 0x2 and
    // passes.
    QCOMPARE(GetFileAttributesW(native.c_str()) & attributes, attributes);
    QCOMPARE(EntriesOf(temp.path()), QStringList{"history.txt"});
#else
    QSKIP("File attributes are Windows's.");
#endif
}

void TstTextFile::keepsOwnerAndGroup_data() {
    QTest::addColumn<int>("mode");

    QTest::newRow("group may read") << 0640;
    QTest::newRow("set-group-ID bit") << 02664;
}

// A file replaced by root would normally belong to root afterwards. The file is given to another
// user first, so the owner and group survive only if the save hands them on.
void TstTextFile::keepsOwnerAndGroup() {
#ifdef Q_OS_UNIX
    QFETCH(int, mode);
    if (!RunsAsRoot())
        QSKIP("Only root may give a file to another user, so only root can keep another owner.");
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    const QString target = temp.filePath("history.txt");
    const QByteArray nativeTarget = QFile::encodeName(target);
    QVERIFY(WriteFile(target, "tkf0101a009c\r\n"));
    QCOMPARE(chown(nativeTarget.constData(), NobodyId, NobodyId), 0);
    // The mode is set after the owner because chown may clear the set-group-ID bit.
    QCOMPARE(chmod(nativeTarget.constData(), static_cast<mode_t>(mode)), 0);

    QCOMPARE(SaveOutcome(target.toUtf8(), TwoRecords), QByteArray("saved"));

    struct stat saved{};
    QCOMPARE(stat(nativeTarget.constData(), &saved), 0);
    QCOMPARE(saved.st_uid, NobodyId);
    QCOMPARE(saved.st_gid, NobodyId);
    // The mask drops the file type and keeps the three special bits. A regular file with mode 2664
    // reports 0102664, of which 02664 remains.
    QCOMPARE(QString::number(saved.st_mode & 07777, 8), QString::number(mode, 8));
    QCOMPARE(ReadFile(target), TwoRecords);
#else
    QSKIP("Owners and groups are tried on Unix only.");
#endif
}

void TstTextFile::removesOnlyStrayTemporaries_data() {
    // What lies in the folder under the name, and whether a save there takes it away.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("removed");
    // The name counted as a temporary is ".zelmo-" followed by ten lower-case letters or digits.
    // The rows below change one thing at a time: who holds or owns the file, the spelling of the
    // name, or the kind of entry.
    QTest::newRow("a killed save's temporary") << ".zelmo-k1lled0sav" << "file" << true;
    QTest::newRow("a running save's temporary") << ".zelmo-running0sv" << "held" << false;
    QTest::newRow("another user's temporary") << ".zelmo-0ther0user" << "nobody's" << false;
    QTest::newRow("upper-case letters") << ".zelmo-KILLED0SAV" << "file" << false;
    // Nine characters follow the prefix here and twelve in the next row, so a check for the prefix
    // alone, or for a minimum length, would remove one of them wrongly.
    QTest::newRow("a letter short") << ".zelmo-k1lled0sa" << "file" << false;
    QTest::newRow("a letter over") << ".zelmo-k1lled0save1" << "file" << false;
    QTest::newRow("a link") << ".zelmo-l1nk0to0fi" << "link" << false;
    QTest::newRow("a FIFO") << ".zelmo-f1f0000000" << "fifo" << false;
    QTest::newRow("a folder") << ".zelmo-f0lder0000" << "folder" << false;
}

// A save takes away the temporaries killed saves of this user left, and nothing else: not a
// running save's, not another user's, not what only looks like one.
void TstTextFile::removesOnlyStrayTemporaries() {
#ifdef Q_OS_UNIX
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(bool, removed);
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    const QString entry = temp.filePath(name);
    const QByteArray nativeEntry = QFile::encodeName(entry);
    // The link row points here, so following the link while cleaning up would damage a file that
    // has nothing to do with the save.
    const QString elsewhere = temp.filePath("elsewhere.txt");
    QVERIFY(WriteFile(elsewhere, "tkf0101a009c\r\n"));
    // Declared at this level so that the open file, and the lock on it, last beyond the save.
    // Inside the block that locks it, the lock would be gone before the save began.
    QFile held(entry);
    if (kind == "file" || kind == "held" || kind == "nobody's") {
        QVERIFY(WriteFile(entry, "tkf0101a0"));
    } else if (kind == "link") {
        QVERIFY(QFile::link(elsewhere, entry));
    } else if (kind == "fifo") {
        QCOMPARE(mkfifo(nativeEntry.constData(), 0600), 0);
    } else {
        QVERIFY(QDir(temp.path()).mkdir(name));
    }
    if (kind == "held") {
        QVERIFY(held.open(QIODevice::ReadOnly));
        // flock ties the lock to this opening of the file and not to the process, so a second
        // opening finds the file locked even from within the same process.
        QCOMPARE(flock(held.handle(), LOCK_EX), 0);
    }
    if (kind == "nobody's") {
        if (!RunsAsRoot())
            QSKIP("Only root may give a file to another user.");
        QCOMPARE(chown(nativeEntry.constData(), NobodyId, NobodyId), 0);
    }

    QCOMPARE(SaveOutcome(temp.filePath("history.txt").toUtf8(), TwoRecords), QByteArray("saved"));

    struct stat left{};
    // lstat looks at the entry itself; stat would follow the link and report on its target. A
    // failing call means that the entry is gone, which must agree with the row.
    QCOMPARE(lstat(nativeEntry.constData(), &left) != 0, removed);
    QCOMPARE(ReadFile(elsewhere), QByteArray("tkf0101a009c\r\n"));
#else
    QSKIP("Temporaries are named and held this way on Unix only.");
#endif
}

void TstTextFile::replacesInStickyFolderOnlyTrustedFiles_data() {
    // Who owns the sticky folder anyone may write, and who owns the file "history.txt" in it.
    QTest::addColumn<bool>("folderOfNobody");
    QTest::addColumn<bool>("fileOfNobody");
    QTest::addColumn<bool>("replaced");

    // The save is made by root. It may replace a file that belongs to root or to the owner of the
    // folder; in this row the folder is root's and the file is neither's, so the save is refused.
    QTest::newRow("another user's file") << false << true << false;
    QTest::newRow("the user's own file") << false << false << true;
    QTest::newRow("a file of the folder's owner") << true << true << true;
}

// Owners are kept, so a file another user planted in /tmp would be handed the history.
void TstTextFile::replacesInStickyFolderOnlyTrustedFiles() {
#ifdef Q_OS_UNIX
    QFETCH(bool, folderOfNobody);
    QFETCH(bool, fileOfNobody);
    QFETCH(bool, replaced);
    if (!RunsAsRoot())
        QSKIP("Root saves over another user's file here; run the tests as root, as CI does.");
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    const QString shared = temp.filePath("shared");
    const QByteArray nativeShared = QFile::encodeName(shared);
    QVERIFY(QDir().mkdir(shared));
    // The mode is set by chmod because mkdir applies the umask and may ignore the sticky bit.
    QCOMPARE(chmod(nativeShared.constData(), 01777), 0);
    if (folderOfNobody)
        QCOMPARE(chown(nativeShared.constData(), NobodyId, NobodyId), 0);
    const QString target = shared + "/history.txt";
    // Anyone may write this file, so a refusal can only come from who owns it and not from its
    // permission bits.
    QVERIFY(WriteFile(target, "tkf0101a009c\r\n", 0666));
    if (fileOfNobody)
        QCOMPARE(chown(QFile::encodeName(target).constData(), NobodyId, NobodyId), 0);
    const QStringList before = Snapshot(temp.path());

    const QByteArray outcome = SaveOutcome(target.toUtf8(), TwoRecords);

    if (replaced) {
        QCOMPARE(outcome, QByteArray("saved"));
        QCOMPARE(ReadFile(target), TwoRecords);
    } else {
        QCOMPARE(outcome, CreateErrorFor(target));
        // After a refusal the planted file must still have its earlier content, and nothing may
        // have been added beside it.
        QCOMPARE(Snapshot(temp.path()), before);
    }
#else
    QSKIP("Owners and sticky folders are tried on Unix only.");
#endif
}

// Replacing a file gives the name to a new file, while a second hard link keeps the old one.
// Writing into the file in place would change both names at once, so the untouched second name
// tells the two apart.
void TstTextFile::breaksHardLink() {
#ifdef Q_OS_UNIX
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    const QString target = temp.filePath("history.txt");
    const QString other = temp.filePath("copy of history.txt");
    const QByteArray earlier = "tkf0101a009c\r\n";
    QVERIFY(WriteFile(target, earlier));
    // The system call is used because QFile::link makes symbolic links on Unix.
    QCOMPARE(link(QFile::encodeName(target).constData(), QFile::encodeName(other).constData()), 0);

    QCOMPARE(SaveOutcome(target.toUtf8(), TwoRecords), QByteArray("saved"));

    QCOMPARE(ReadFile(target), TwoRecords);
    QCOMPARE(ReadFile(other), earlier);
#else
    QSKIP("Hard links are tried on Unix only.");
#endif
}

void TstTextFile::savesUnderAwkwardPath_data() {
    // The path below the temporary folder; the folders on the way are made first.
    QTest::addColumn<QString>("path");

    QTest::newRow("blanks") << "my  history file .txt";
    QTest::newRow("quotes") << "it's \"mine\".txt";
    QTest::newRow("newline") << "two\nlines.txt";
    QTest::newRow("non-ASCII") << QString::fromUtf8("Prüfung für Jürgen – 日本.txt");
    QTest::newRow("leading dash") << "-history.txt";
    QTest::newRow("hidden name") << ".history";
    QTest::newRow("in a folder with blanks and non-ASCII")
        << QString::fromUtf8("Année 2024 (été)/history.txt");

    QString nested;
    // Each folder name contains the length reached so far, so no two are alike. The first adds 33
    // characters, and the lengths go 33, 67, 101, 136, 171, 206, 241 and 276, where the loop
    // stops. 259 characters is the classic Windows limit for a path.
    while (nested.size() <= 259)
        nested += QString("folder number %1 with a long name/").arg(nested.size());
    QTest::newRow("longer than 259 characters") << nested + "history.txt";
    // Continues from the folders above. The path as a whole grows long while each single name
    // stays far below the limit for a name.
    while (nested.size() <= 1500)
        nested += QString("folder number %1 with a long name/").arg(nested.size());
    QTest::newRow("longer than 1500 characters") << nested + "history.txt";
}

void TstTextFile::savesUnderAwkwardPath() {
    QFETCH(QString, path);
#ifdef Q_OS_WIN
    if (path.contains('"') || path.contains('\n'))
        QSKIP("Windows takes no quotes or line breaks in a name.");
#endif
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    const QString target = temp.filePath(path);
    // Taken from the target, because some rows put the file several folders deep and the listing
    // has to look at the last one.
    const QString folder = QFileInfo(target).path();
    QVERIFY(QDir().mkpath(folder));

    QCOMPARE(SaveOutcome(target.toUtf8(), TwoRecords), QByteArray("saved"));

    QCOMPARE(EntriesOf(folder), QStringList{QFileInfo(target).fileName()});
    QCOMPARE(ReadFile(target), TwoRecords);
}

void TstTextFile::refusesToCreate_data() {
    QTest::addColumn<Arrange>("arrange");

    // Sets nothing up. It and the other lambdas are wrapped in Arrange because a row accepts only
    // the exact type its column was declared with, and each lambda has a type of its own.
    const auto nothing = [](const QString& Folder) {
        return Arrangement{Folder + "/missing/history.txt", {}};
    };
    QTest::newRow("missing folder") << Arrange(nothing);
    // The system stops at "missing", which is not there. Tidied as text, the same path would name
    // the existing history.txt and the save would wrongly go through. The error is expected to
    // show the path untidied.
    QTest::newRow("path kept as typed") << Arrange([](const QString& Folder) {
        WriteFile(Folder + "/history.txt", TwoRecords);
        return Arrangement{Folder + "/./missing//../history.txt", PosixPathsOnly};
    });
    // Quotes, a line break and non-ASCII letters have to come through into the error text
    // unchanged.
    QTest::newRow("missing folder, awkward name") << Arrange([](const QString& Folder) {
        return Arrangement{Folder + QString::fromUtf8("/gone \"für\"/it's\nmine é.txt"), {}};
    });
    QTest::newRow("folder on the way is a file") << Arrange([](const QString& Folder) {
        WriteFile(Folder + "/notes.txt", TwoRecords);
        return Arrangement{Folder + "/notes.txt/history.txt", {}};
    });
    // Missing write bits on a file stop neither a rename over it, which needs rights to the folder
    // only, nor root. The row also runs as root, so the save has to look at the bits itself.
    QTest::newRow("read-only file (a-w)") << Arrange([](const QString& Folder) {
        WriteFile(Folder + "/history.txt", TwoRecords, 0444);
        return Arrangement{Folder + "/history.txt", {}};
    });
    QTest::newRow("owner-only file made read-only") << Arrange([](const QString& Folder) {
        WriteFile(Folder + "/history.txt", TwoRecords, 0400);
        return Arrangement{Folder + "/history.txt", {}};
    });
    // The folder is not empty, so the snapshot also shows whether anything inside it was touched.
    QTest::newRow("folder as target") << Arrange([](const QString& Folder) {
        QDir(Folder).mkdir("history.txt");
        WriteFile(Folder + "/history.txt/records.txt", TwoRecords);
        return Arrangement{Folder + "/history.txt", {}};
    });
    QTest::newRow("name longer than the file system takes") << Arrange(
        [](const QString& Folder) { return Arrangement{Folder + "/" + QString(300, 'n'), {}}; });
    // The 2100 repeats add 4200 bytes, more than the 4096 Linux accepts for a path. The target
    // still names an existing file, so shortening the path instead of refusing it would overwrite
    // that file.
    QTest::newRow("path longer than the system takes") << Arrange([](const QString& Folder) {
        WriteFile(Folder + "/history.txt", TwoRecords);
        return Arrangement{Folder + QString("/.").repeated(2100) + "/history.txt", PosixPathsOnly};
    });
#ifdef Q_OS_WIN
    QTest::newRow("name with characters Windows refuses") << Arrange(
        [](const QString& Folder) { return Arrangement{Folder + "/what? <all>|*.txt", {}}; });
    // NUL can name the null device inside any folder, where a plain write would appear to succeed
    // and keep nothing.
    QTest::newRow("device name") << Arrange(
        [](const QString& Folder) { return Arrangement{Folder + "\\NUL", {}}; });
    QTest::newRow("backslashes, missing folder") << Arrange([](const QString& Folder) {
        return Arrangement{QDir::toNativeSeparators(Folder + "/missing/history.txt"), {}};
    });
    // 5000 times seven characters is 35000, above the limit of about 32767 that Windows has even
    // for extended paths.
    QTest::newRow("path longer than Windows takes") << Arrange([](const QString& Folder) {
        return Arrangement{Folder + QString("/folder").repeated(5000) + "/history.txt", {}};
    });
#endif
#ifdef Q_OS_UNIX
    // The link itself says nothing about write permission; the save must judge the file it leads
    // to.
    QTest::newRow("link to a read-only file") << Arrange([](const QString& Folder) {
        QDir(Folder).mkdir("store");
        WriteFile(Folder + "/store/history.txt", TwoRecords, 0444);
        QFile::link("store/history.txt", Folder + "/history.txt");
        return Arrangement{Folder + "/history.txt", {}};
    });
    // The folder "store" exists, so an ordinary creating open would follow the link and make the
    // file there. The snapshot shows that none was made.
    QTest::newRow("link to a file not there") << Arrange([](const QString& Folder) {
        QDir(Folder).mkdir("store");
        QFile::link("store/history.txt", Folder + "/history.txt");
        return Arrangement{Folder + "/history.txt", {}};
    });
    QTest::newRow("link to a link to a file not there") << Arrange([](const QString& Folder) {
        QFile::link(Folder + "/gone.txt", Folder + "/middle.txt");
        QFile::link("middle.txt", Folder + "/history.txt");
        return Arrangement{Folder + "/history.txt", {}};
    });
    // The two links point at each other, so following them has to end in an error and not go on
    // forever.
    QTest::newRow("link loop") << Arrange([](const QString& Folder) {
        QFile::link("other.txt", Folder + "/history.txt");
        QFile::link("history.txt", Folder + "/other.txt");
        return Arrangement{Folder + "/history.txt", {}};
    });
    QTest::newRow("link to a folder") << Arrange([](const QString& Folder) {
        QDir(Folder).mkdir("store");
        QFile::link("store", Folder + "/history.txt");
        return Arrangement{Folder + "/history.txt", {}};
    });
    // Opening a FIFO for writing waits until someone reads from it, and renaming over it would
    // destroy it. The save must recognise it before doing either.
    QTest::newRow("FIFO") << Arrange([](const QString& Folder) {
        const QString target = Folder + "/history.txt";
        return Arrangement{target, MakeFifo(target) ? QString() : "mkfifo failed here"};
    });
    QTest::newRow("socket") << Arrange([](const QString& Folder) {
        const QString target = Folder + "/history.txt";
        return Arrangement{target, MakeSocketFile(target)
                                       ? QString()
                                       : "a socket could not be bound here (path too long?)"};
    });
#endif
#ifdef Q_OS_LINUX
    // Bytes written to this node would vanish while the write reported success, and a rename would
    // put a plain file in its place.
    QTest::newRow("device") << Arrange([](const QString& Folder) {
        const QString target = Folder + "/history.txt";
        return Arrangement{target, MakeNullDevice(target)
                                       ? QString()
                                       : "making a device node needs root with CAP_MKNOD"};
    });
#endif
}

void TstTextFile::refusesToCreate() {
    QFETCH(Arrange, arrange);
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    // The setup runs before the snapshot, so the files and links it makes count as the state that
    // must be preserved.
    const Arrangement arranged = arrange(temp.path());
    if (!arranged.Unavailable.isEmpty())
        QSKIP(qPrintable("Cannot set this case up: " + arranged.Unavailable));
    const QStringList before = Snapshot(temp.path());

    // The saved bytes are twice those that several rows put into their files, so a write into one
    // of them could not go unnoticed.
    QCOMPARE(SaveOutcome(arranged.Target.toUtf8(), TwoRecords.repeated(2)),
             CreateErrorFor(arranged.Target));

    QCOMPARE(Snapshot(temp.path()), before);
}

void TstTextFile::refusesFolderWithoutWritePermission_data() {
    QTest::addColumn<bool>("earlierFile");

    // An earlier file the user may write shows that it is the folder that refuses.
    QTest::newRow("earlier file anyone may write") << true;
    QTest::newRow("no earlier file") << false;
}

void TstTextFile::refusesFolderWithoutWritePermission() {
#ifdef Q_OS_UNIX
    QFETCH(bool, earlierFile);
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    const QString locked = temp.filePath("locked");
    const QString target = locked + "/history.txt";
    QVERIFY(QDir().mkdir(locked));
    if (earlierFile)
        QVERIFY(WriteFile(target, TwoRecords, 0666));
    // Declared after the temporary folder and so destroyed before it, which gives the write
    // permission back in time for the removal. It also comes before the snapshot, which is thus
    // taken with the folder already locked.
    const WriteProtectedFolder protection(locked);
    const QStringList before = Snapshot(temp.path());

    QByteArray outcome;
    if (!RunsAsRoot()) {
        outcome = SaveOutcome(target.toUtf8(), TwoRecords.repeated(2));
    } else {
        // Root writes into any folder, so an unprivileged user runs the save: this program, copied
        // where that user can reach it.
        const QString setpriv = QStandardPaths::findExecutable("setpriv");
        if (setpriv.isEmpty())
            QSKIP("setpriv (util-linux) is needed to try this as an unprivileged user under root.");
        // The temporary folder is open to its owner only. Left so, the other user would be stopped
        // here already and the case would say nothing about the locked folder.
        QVERIFY(QFile::setPermissions(temp.path(), PermissionsOf(0755)));
        const ChildRun child = SaveAsNobody(setpriv, target, TwoRecords.repeated(2));
        QVERIFY2(child.Failure.isEmpty(), qPrintable(child.Failure));
        // The child prints exactly what SaveOutcome returned there, so both branches end in the
        // same comparison.
        outcome = child.Output;
    }

    QCOMPARE(outcome, CreateErrorFor(target));
    QCOMPARE(Snapshot(temp.path()), before);
#else
    QSKIP("A folder without write permission is made with Unix permissions.");
#endif
}

void TstTextFile::savesAsUnprivilegedUser_data() {
    QTest::addColumn<Arrange>("arrange");
    QTest::addColumn<bool>("saved");

#ifdef Q_OS_UNIX
    // Folders made by root and given to the unprivileged user where the row says so.
    const auto makeFolder = [](const QString& Path, int Mode, bool OfNobody) {
        // The mode is set by chmod after mkdir so that the umask cannot weaken it, and the owner
        // is changed last. The first step that fails ends the chain, and the row then reports that
        // its setup did not work.
        const QByteArray nativePath = QFile::encodeName(Path);
        return QDir().mkdir(Path) &&
               chmod(nativePath.constData(), static_cast<mode_t>(Mode)) == 0 &&
               (!OfNobody || chown(nativePath.constData(), NobodyId, NobodyId) == 0);
    };
    // Mode 0300 lets the owner add and reach entries but not list them, so the save must not
    // depend on reading the folder. The lambda captures makeFolder by copy because it runs after
    // this function has returned.
    QTest::newRow("folder that may be written but not read") << Arrange([=](const QString& Folder) {
        const bool made = makeFolder(Folder + "/drop", 0300, true);
        return Arrangement{Folder + "/drop/history.txt", made ? QString() : "no folder made"};
    }) << true;
    // The outer folder belongs to root and gives others search permission only, so the save can
    // pass through but neither list it nor write in it.
    QTest::newRow("through a folder that may only be searched")
        << Arrange([=](const QString& Folder) {
               const bool made = makeFolder(Folder + "/passage", 0711, false) &&
                                 makeFolder(Folder + "/passage/mine", 0700, true);
               return Arrangement{Folder + "/passage/mine/history.txt",
                                  made ? QString() : "no folders made"};
           })
        << true;
    // The file's bits allow anyone to write it, yet the sticky bit lets only the owner of the file
    // or of the folder rename over it or remove it. Both belong to root here, so the save must be
    // refused.
    QTest::newRow("another user's file in a sticky folder") << Arrange([=](const QString& Folder) {
        const bool made = makeFolder(Folder + "/shared", 01777, false) &&
                          WriteFile(Folder + "/shared/history.txt", "tkf0101a009c\r\n", 0666);
        return Arrangement{Folder + "/shared/history.txt", made ? QString() : "no folder made"};
    }) << false;
    QTest::newRow("own file in a sticky folder") << Arrange([=](const QString& Folder) {
        const QString target = Folder + "/shared/history.txt";
        // The file is written by root first and given away last, which leaves the unprivileged
        // user as its owner in a folder that still belongs to root.
        const bool made = makeFolder(Folder + "/shared", 01777, false) &&
                          WriteFile(target, "tkf0101a009c\r\n", 0644) &&
                          chown(QFile::encodeName(target).constData(), NobodyId, NobodyId) == 0;
        return Arrangement{target, made ? QString() : "no file made"};
    }) << true;
#endif
}

void TstTextFile::savesAsUnprivilegedUser() {
#ifdef Q_OS_UNIX
    QFETCH(Arrange, arrange);
    QFETCH(bool, saved);
    if (!RunsAsRoot())
        QSKIP("Root sets up folders for the unprivileged user; run the tests as root, as CI does.");
    const QString setpriv = QStandardPaths::findExecutable("setpriv");
    if (setpriv.isEmpty())
        QSKIP("setpriv (util-linux) is needed to save as an unprivileged user under root.");
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    // Opened for passage, or the child would fail before it reached the folder the row is about.
    QVERIFY(QFile::setPermissions(temp.path(), PermissionsOf(0755)));
    const Arrangement arranged = arrange(temp.path());
    QVERIFY2(arranged.Unavailable.isEmpty(), qPrintable(arranged.Unavailable));
    const QStringList before = Snapshot(temp.path());

    const ChildRun child = SaveAsNobody(setpriv, arranged.Target, TwoRecords);

    QVERIFY2(child.Failure.isEmpty(), qPrintable(child.Failure));
    if (saved) {
        QCOMPARE(child.Output, QByteArray("saved"));
        QCOMPARE(ReadFile(arranged.Target), TwoRecords);
        QCOMPARE(EntriesOf(QFileInfo(arranged.Target).path()), QStringList{"history.txt"});
    } else {
        QCOMPARE(child.Output, CreateErrorFor(arranged.Target));
        QCOMPARE(Snapshot(temp.path()), before);
    }
#else
    QSKIP("Users and permissions are tried on Unix only.");
#endif
}

void TstTextFile::followsOnlyLinksTheKernelWouldProtect_data() {
    // The fs.protected_symlinks setting the row needs; the machine's own is never changed.
    QTest::addColumn<bool>("kernelProtection");
    // Who owns the sticky folder anyone may write, and who plants the link "planted" in it.
    QTest::addColumn<bool>("folderOfNobody");
    QTest::addColumn<bool>("linkOfNobody");
    // Where the link points, below the test's folder: "secret.txt" and "vault" only root may
    // write; "missing.txt" is not there.
    QTest::addColumn<QString>("linkTo");
    QTest::addColumn<QString>("saveAs");
    // Where the bytes are expected below the test's folder once the link has been followed.
    QTest::addColumn<QString>("landsIn");
    QTest::addColumn<bool>("followed");

    // The five cases are listed for both settings, which makes ten rows. The rows that do not
    // match the machine are skipped, so at most five of them run.
    for (const bool protection : {false, true}) {
        const QString setting = protection ? ", kernel protection on" : ", kernel protection off";
        // Starts a row with its first column filled. It returns a pointer because a plain auto
        // return would try to copy the row, and Qt does not allow that; callers dereference it and
        // append the other columns.
        const auto row = [&](const char* Name) {
            return &(QTest::newRow(qPrintable(Name + setting)) << protection);
        };
        *row("another user's link to a root-only file") << false << true << "secret.txt"
                                                        << "planted"
                                                        << "secret.txt" << false;
        *row("another user's dangling link") << false << true << "missing.txt"
                                             << "planted"
                                             << "missing.txt" << false;
        *row("another user's link to a root-only folder") << false << true << "vault"
                                                          << "planted/history.txt"
                                                          << "vault/history.txt" << false;
        *row("the user's own link") << false << false << "secret.txt"
                                    << "planted"
                                    << "secret.txt" << true;
        *row("a link of the folder's owner") << true << true << "secret.txt"
                                             << "planted"
                                             << "secret.txt" << true;
    }
}

// The rule resembles the kernel's own: in a sticky folder anyone may write, a link counts only if
// it belongs to the user following it or to the owner of the folder. The save has to apply it on
// machines where the kernel does not.
void TstTextFile::followsOnlyLinksTheKernelWouldProtect() {
#ifdef Q_OS_LINUX
    QFETCH(bool, kernelProtection);
    QFETCH(bool, folderOfNobody);
    QFETCH(bool, linkOfNobody);
    QFETCH(QString, linkTo);
    QFETCH(QString, saveAs);
    QFETCH(QString, landsIn);
    QFETCH(bool, followed);
    if (!RunsAsRoot())
        QSKIP("The attack needs root saving and another user planting the link; run as root.");
    const QString setpriv = QStandardPaths::findExecutable("setpriv");
    const QString ln = QStandardPaths::findExecutable("ln");
    if (setpriv.isEmpty() || ln.isEmpty())
        QSKIP("setpriv (util-linux) and ln are needed to plant a link as another user.");
    const QByteArray setting = ReadFile("/proc/sys/fs/protected_symlinks").trimmed();
    if (setting != (kernelProtection ? "1" : "0"))
        QSKIP(qPrintable("fs.protected_symlinks is " + QString::fromLatin1(setting) +
                         " on this machine and this case needs " + (kernelProtection ? "1" : "0") +
                         "; the test never changes that machine-wide setting."));

    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    QVERIFY(QFile::setPermissions(temp.path(), PermissionsOf(0755)));
    const QString shared = temp.filePath("shared");
    QVERIFY(QDir().mkdir(shared));
    const QByteArray nativeShared = QFile::encodeName(shared);
    QCOMPARE(chmod(nativeShared.constData(), 01777), 0);
    if (folderOfNobody)
        QCOMPARE(chown(nativeShared.constData(), NobodyId, NobodyId), 0);
    const QByteArray rootOnly = "only root may write this\n";
    QVERIFY(WriteFile(temp.filePath("secret.txt"), rootOnly, 0600));
    QVERIFY(QDir().mkdir(temp.filePath("vault")));
    QVERIFY(WriteFile(temp.filePath("vault/history.txt"), rootOnly, 0600));
    // Others may enter the folder but not write in it, so only the link, and not the permissions,
    // could bring a save there.
    QVERIFY(QFile::setPermissions(temp.filePath("vault"), PermissionsOf(0755)));

    const QString link = shared + "/planted";
    // A link belongs to whoever makes it, so ln has to run as the other user for the row's
    // ownership to be real.
    if (linkOfNobody) {
        const ChildRun planting = RunAsNobody(setpriv, {ln, "-s", temp.filePath(linkTo), link});
        QVERIFY2(planting.Failure.isEmpty(), qPrintable(planting.Failure));
    } else {
        QVERIFY(QFile::link(temp.filePath(linkTo), link));
    }
    const QString target = shared + "/" + saveAs;

    // The kernel's own walk refuses such a link only with its protection on; the save must refuse
    // it either way.
    const int reading = open(QFile::encodeName(target).constData(), O_RDONLY | O_CLOEXEC);
    // errno is read straight after open, before another call can change it. EACCES marks the
    // kernel's refusal, whereas a dangling link that the kernel agrees to follow gives ENOENT and
    // does not count.
    const bool kernelRefused = reading < 0 && errno == EACCES;
    if (reading >= 0)
        close(reading);
    // Checks the scene before the save is tried. With protection on, the rows marked as not
    // followed must be refused by the kernel too; with it off, the kernel refuses none of them.
    QCOMPARE(kernelRefused, kernelProtection && !followed);
    const QStringList before = Snapshot(temp.path());

    const QByteArray outcome = SaveOutcome(target.toUtf8(), TwoRecords);

    if (followed) {
        QCOMPARE(outcome, QByteArray("saved"));
        QCOMPARE(ReadFile(temp.filePath(landsIn)), TwoRecords);
        // The save must have replaced the file behind the link and left the link in place.
        QCOMPARE(QFileInfo(link).isSymLink(), true);
    } else {
        QCOMPARE(outcome, CreateErrorFor(target));
        QCOMPARE(Snapshot(temp.path()), before);
    }
#else
    QSKIP("The kernel's link protection is a Linux one.");
#endif
}

void TstTextFile::fullDiskLeavesEarlierFile_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("fillFirst");
    QTest::addColumn<bool>("earlierFile");

    // One large write is cut short; a small one fails only when the buffer is flushed.
    const QByteArray moreThanFits = TwoRecords.repeated(40000);
    QTest::newRow("one write larger than the disk") << moreThanFits << false << true;
    // The data is small here, so the disk has to be filled beforehand for the save to run out of
    // room.
    QTest::newRow("disk already full") << TwoRecords << true << true;
    QTest::newRow("no earlier file") << moreThanFits << false << false;
}

void TstTextFile::fullDiskLeavesEarlierFile() {
#ifdef Q_OS_LINUX
    QFETCH(QByteArray, bytes);
    QFETCH(bool, fillFirst);
    QFETCH(bool, earlierFile);
    if (!RunsAsRoot())
        QSKIP(
            "Mounting a small tmpfs as a full disk needs root; run the tests as root, as CI does.");
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    const QString disk = temp.filePath("disk");
    QVERIFY(QDir().mkdir(disk));
    // Declared after the temporary folder so that it is destroyed before the folder it is mounted
    // on is removed.
    const SmallDisk mount(disk);
    if (!mount.IsMounted())
        QSKIP("mount -t tmpfs failed (no CAP_SYS_ADMIN here?), so no full disk can be made.");
    const QString target = disk + "/history.txt";
    if (earlierFile)
        QVERIFY(WriteFile(target, "tkf0101a001a\r\n", 0640));
    if (fillFirst) {
        // The disk is filled only after the earlier file is written, which would otherwise find no
        // room. The free space is then checked, since a few spare blocks would let the small save
        // succeed.
        mount.FillUp();
        QCOMPARE(QStorageInfo(disk).bytesAvailable(), 0);
    }
    const QStringList before = Snapshot(disk);

    // A write error is expected here and not the create error of the other refusals, because the
    // disk gives out while the bytes are being stored.
    QCOMPARE(SaveOutcome(target.toUtf8(), bytes), WriteErrorOutcome);

    // Besides the earlier content, this shows that the part already written was removed again.
    QCOMPARE(Snapshot(disk), before);
#else
    QSKIP("A small full disk is made with a Linux tmpfs mount.");
#endif
}

void TstTextFile::keepsAccessListAndUserAttributes_data() {
    // The list setfacl gives the file and the default list it gives the folder, "" for none.
    QTest::addColumn<QString>("fileList");
    QTest::addColumn<QString>("folderDefault");
    QTest::addColumn<bool>("asNobody");

    // Three kinds of list for each of two users make six rows, because root may set owners and
    // lists that an ordinary user may set only on files of its own.
    for (const bool asNobody : {false, true}) {
        const char* who = asNobody ? "unprivileged user" : "root";
        QTest::addRow("named user, %s", who) << "u:4242:rw-"
                                             << "" << asNobody;
        // The mask limits what the named entries really grant: rw- for the user under a mask of
        // r-- leaves r--. A save that worked the mask out anew from the entries would widen that
        // to rw-.
        QTest::addRow("named user and group, mask below the group, %s", who)
            << "u:4242:rw-,g:4243:r--,m::r--"
            << "" << asNobody;
        // The unnamed temporary file takes the folder's default list, which the file never had.
        QTest::addRow("no list, the folder's default not taken, %s", who)
            << ""
            << "u:4242:rwx" << asNobody;
    }
}

void TstTextFile::keepsAccessListAndUserAttributes() {
#ifdef Q_OS_LINUX
    QFETCH(QString, fileList);
    QFETCH(QString, folderDefault);
    QFETCH(bool, asNobody);
    const QString setpriv = QStandardPaths::findExecutable("setpriv");
    if (asNobody && (!RunsAsRoot() || setpriv.isEmpty()))
        QSKIP("Root with setpriv (util-linux) saves as an unprivileged user; run as root, as CI "
              "does.");
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    QVERIFY(QFile::setPermissions(temp.path(), PermissionsOf(0755)));
    const QString folder = temp.filePath("mine");
    const QString target = folder + "/history.txt";
    QVERIFY(QDir().mkdir(folder));
    QVERIFY(WriteFile(target, "tkf0101a009c\r\n", 0640));
    // The user needs the folder to add and rename entries in it, and must own the file to be able
    // to give its replacement the same access list.
    if (asNobody) {
        for (const QString& path : {folder, target})
            QCOMPARE(chown(QFile::encodeName(path).constData(), NobodyId, NobodyId), 0);
    }
    const ChildRun attribute =
        RunTool("setfattr", {"--name=user.tally", "--value=round two", target});
    // Some file systems take no user attributes, which is a trait of the machine, so the row is
    // skipped and not failed.
    if (!attribute.Failure.isEmpty())
        QSKIP(qPrintable("No user attribute can be given here: " + attribute.Failure));
    if (!fileList.isEmpty()) {
        const ChildRun given = RunTool("setfacl", {"--modify=" + fileList, target});
        if (!given.Failure.isEmpty())
            QSKIP(qPrintable("No access control list can be given here: " + given.Failure));
    }
    if (!folderDefault.isEmpty()) {
        const ChildRun given =
            RunTool("setfacl", {"--default", "--modify=" + folderDefault, folder});
        QVERIFY2(given.Failure.isEmpty(), qPrintable(given.Failure));
    }
    const QByteArray before = AccessOf(target);
    // Read back and not assumed to be 0640, because with an access list the group bits show the
    // mask. Adding u:4242:rw- to a group entry of r-- raises the mask to rw-, and the mode then
    // reads 0660.
    const int modeBefore = ModeOf(QFileInfo(target));

    if (asNobody) {
        const ChildRun child = SaveAsNobody(setpriv, target, TwoRecords);
        QVERIFY2(child.Failure.isEmpty(), qPrintable(child.Failure));
        QCOMPARE(child.Output, QByteArray("saved"));
    } else {
        QCOMPARE(SaveOutcome(target.toUtf8(), TwoRecords), QByteArray("saved"));
    }

    QCOMPARE(ReadFile(target), TwoRecords);
    QCOMPARE(AccessOf(target), before);
    QCOMPARE(QString::number(ModeOf(QFileInfo(target)), 8), QString::number(modeBefore, 8));
    QCOMPARE(EntriesOf(folder), QStringList{"history.txt"});
#else
    QSKIP("Access control lists and extended attributes are tried on Linux.");
#endif
}

// Where the file system cannot hold attributes or lists, copying them fails for lack of support.
// The save must take that as nothing to keep, still succeed, and carry the plain mode over.
void TstTextFile::keepsModeWhereNoAttributesAreHeld() {
#ifdef Q_OS_LINUX
    if (!RunsAsRoot())
        QSKIP("Mounting a ramfs, which holds no attributes at all, needs root; run as root, as CI "
              "does.");
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    const QString disk = temp.filePath("disk");
    QVERIFY(QDir().mkdir(disk));
    const SmallDisk mount(disk, "ramfs");
    if (!mount.IsMounted())
        QSKIP("mount -t ramfs failed (no CAP_SYS_ADMIN here?).");
    const QString target = disk + "/history.txt";
    QVERIFY(WriteFile(target, "tkf0101a009c\r\n", 0640));
    // This call has to fail. If a list could be set, the file system would not be the kind the
    // case is about.
    QVERIFY(!RunTool("setfacl", {"--modify=u:4242:rw-", target}).Failure.isEmpty());

    QCOMPARE(SaveOutcome(target.toUtf8(), TwoRecords), QByteArray("saved"));

    QCOMPARE(ReadFile(target), TwoRecords);
    QCOMPARE(QString::number(ModeOf(QFileInfo(target)), 8), QString("640"));
    QCOMPARE(EntriesOf(disk), QStringList{"history.txt"});
#else
    QSKIP("A file system without attributes is made with a Linux ramfs mount.");
#endif
}

void TstTextFile::appendOnlyFolderKeepsNothingOfAFailedSave_data() {
    QTest::addColumn<bool>("earlierFile");

    // The earlier file can neither be renamed over nor the temporary file removed again.
    QTest::newRow("earlier file") << true;
    // A new file needs neither, when it is linked straight under its name.
    QTest::newRow("new file") << false;
}

// Entries can be added to an append-only folder but not renamed or removed, so a temporary file
// given a name there would stay for good. A save that cannot finish must find that out before it
// leaves one behind.
void TstTextFile::appendOnlyFolderKeepsNothingOfAFailedSave() {
#ifdef Q_OS_LINUX
    QFETCH(bool, earlierFile);
    if (!RunsAsRoot())
        QSKIP("Only root may make a folder append-only; run the tests as root, as CI does.");
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    const QString folder = temp.filePath("ledger");
    const QString target = folder + "/history.txt";
    QVERIFY(QDir().mkdir(folder));
    if (earlierFile)
        QVERIFY(WriteFile(target, "tkf0101a009c\r\n"));
    // Destroyed before the temporary folder, whose removal would fail while the flag is still on.
    const AppendOnlyFolder appendOnly(folder);
    if (!appendOnly.Failure.isEmpty())
        QSKIP(qPrintable("This file system has no append-only folders: " + appendOnly.Failure));
    const QStringList before = Snapshot(folder);

    // The second round repeats the save on what the first one left. With an earlier file both
    // rounds are refused and change nothing; without one, the first round creates the file and the
    // second is refused because it is now there.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const QByteArray outcome = SaveOutcome(target.toUtf8(), TwoRecords);
        if (earlierFile) {
            QCOMPARE(outcome, CreateErrorFor(target));
            QCOMPARE(Snapshot(folder), before);
        } else if (attempt == 0) {
            QCOMPARE(outcome, QByteArray("saved"));
            QCOMPARE(ReadFile(target), TwoRecords);
        } else {
            // Now the file is there, and it cannot be replaced.
            QCOMPARE(outcome, CreateErrorFor(target));
        }
    }
    // Holds for both rows: either the earlier file or the newly made one is the single entry at
    // the end.
    QCOMPARE(EntriesOf(folder), QStringList{"history.txt"});
#else
    QSKIP("Append-only folders are tried on Linux.");
#endif
}

// Written out instead of using Qt's main macro, because the save switch has to be caught before Qt
// Test reads the arguments and rejects it as unknown.
int main(int argc, char* argv[]) {
    // The four arguments are the program, the switch, the target and the bytes, in the order
    // SaveAsNobody passes them.
    if (argc == 4 && std::strcmp(argv[1], SaveSwitch) == 0) {
        const QByteArray outcome = SaveOutcome(argv[2], argv[3]);
        // Written by length and without a line break, since the parent compares the output with
        // the expected outcome byte for byte.
        std::fwrite(outcome.constData(), 1, static_cast<std::size_t>(outcome.size()), stdout);
        // The exit code is 0 even when the save was refused, because the printed text carries the
        // outcome and a refusal is a result some tests expect.
        return 0;
    }
    QCoreApplication application(argc, argv);
    TstTextFile test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_textfile.moc"
