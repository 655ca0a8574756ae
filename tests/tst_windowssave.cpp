#include "support/SaveChecks.h"
#include "toolkit/files/windows/WindowsSaveCalls.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

// Which call of a save fails, and how.
enum class Failing {
    Write,
    ShortWrite,
    Flush,
    Close,
    Replace,
    ReplaceDiskFull,
    Move,
    MoveDiskFull
};

BOOL WINAPI FailingWrite(HANDLE, LPCVOID, DWORD, LPDWORD, LPOVERLAPPED) {
    ::SetLastError(ERROR_DISK_FULL);
    return FALSE;
}

// A write that reports success and wrote nothing, as a failing network share may.
BOOL WINAPI NothingWritten(HANDLE, LPCVOID, DWORD, LPDWORD Written, LPOVERLAPPED) {
    *Written = 0;
    // No error code is set and the result is TRUE, so the zero count is the only sign of failure.
    return TRUE;
}

BOOL WINAPI FailingFlush(HANDLE) {
    ::SetLastError(ERROR_IO_DEVICE);
    return FALSE;
}

// The handle is released, as a failing close releases it, and the error is reported.
BOOL WINAPI FailingClose(HANDLE File) {
    ::CloseHandle(File);
    ::SetLastError(ERROR_NETNAME_DELETED);
    // The error code is set after CloseHandle, which could otherwise overwrite it.
    return FALSE;
}

BOOL WINAPI ReplacedFileInUse(LPCWSTR, LPCWSTR, LPCWSTR, DWORD, LPVOID, LPVOID) {
    ::SetLastError(ERROR_UNABLE_TO_REMOVE_REPLACED);
    return FALSE;
}

BOOL WINAPI ReplaceOnFullDisk(LPCWSTR, LPCWSTR, LPCWSTR, DWORD, LPVOID, LPVOID) {
    ::SetLastError(ERROR_DISK_FULL);
    return FALSE;
}

BOOL WINAPI NameRefused(LPCWSTR, LPCWSTR, DWORD) {
    ::SetLastError(ERROR_INVALID_NAME);
    return FALSE;
}

BOOL WINAPI MoveOnFullDisk(LPCWSTR, LPCWSTR, DWORD) {
    ::SetLastError(ERROR_DISK_FULL);
    return FALSE;
}

// The attributes of the file being written, as the last write saw them.
DWORD attributesWhileWritten = 0;

BOOL WINAPI NotingAttributes(HANDLE File, LPCVOID Data, DWORD Size, LPDWORD Written,
                             LPOVERLAPPED Overlapped) {
    BY_HANDLE_FILE_INFORMATION information;
    attributesWhileWritten =
        ::GetFileInformationByHandle(File, &information) ? information.dwFileAttributes : 0;
    return ::WriteFile(File, Data, Size, Written, Overlapped);
}

void MakeFail(Failing Call) {
    // Must be a reference: a copy would leave the shared table unchanged. Only one entry is
    // replaced per row.
    WindowsSaveCalls& calls = WindowsCalls();
    switch (Call) {
    case Failing::Write:
        calls.Write = FailingWrite;
        break;
    case Failing::ShortWrite:
        calls.Write = NothingWritten;
        break;
    case Failing::Flush:
        calls.Flush = FailingFlush;
        break;
    case Failing::Close:
        calls.Close = FailingClose;
        break;
    case Failing::Replace:
        calls.Replace = ReplacedFileInUse;
        break;
    case Failing::ReplaceDiskFull:
        calls.Replace = ReplaceOnFullDisk;
        break;
    case Failing::Move:
        calls.Move = NameRefused;
        break;
    case Failing::MoveDiskFull:
        calls.Move = MoveOnFullDisk;
        break;
    }
}

} // namespace

// Lets QtTest store the enum in a data column; the macro has to stand outside the namespace.
Q_DECLARE_METATYPE(Failing)

// The Windows writer with each of its calls made to fail: the user gets one of the two messages
// and the folder is left as it was, earlier file and all, with no temporary file behind.
class TstWindowsSave : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { WindowsCalls() = {}; }
    void failureLeavesFolderAsItWas_data();
    void failureLeavesFolderAsItWas();
    void heldFileLeavesFolderAsItWas();
    void hiddenUntilNamed_data();
    void hiddenUntilNamed();
};

void TstWindowsSave::failureLeavesFolderAsItWas_data() {
    QTest::addColumn<Failing>("failing");
    QTest::addColumn<bool>("earlierFile");
    // True expects the write error, false the create error that names the target. A full disk
    // counts as a write error even when replacing or moving.
    QTest::addColumn<bool>("writeError");

    QTest::newRow("write, new file") << Failing::Write << false << true;
    QTest::newRow("write, earlier file") << Failing::Write << true << true;
    QTest::newRow("nothing written, earlier file") << Failing::ShortWrite << true << true;
    QTest::newRow("flush, earlier file") << Failing::Flush << true << true;
    QTest::newRow("close, new file") << Failing::Close << false << true;
    QTest::newRow("close, earlier file") << Failing::Close << true << true;
    // Replace rows have an earlier file and Move rows have none.
    QTest::newRow("earlier file in use") << Failing::Replace << true << false;
    QTest::newRow("disk full on replacing") << Failing::ReplaceDiskFull << true << true;
    QTest::newRow("name refused, new file") << Failing::Move << false << false;
    QTest::newRow("disk full on naming, new file") << Failing::MoveDiskFull << false << true;
}

void TstWindowsSave::failureLeavesFolderAsItWas() {
    QFETCH(Failing, failing);
    QFETCH(bool, earlierFile);
    QFETCH(bool, writeError);
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    const QString target = QDir::toNativeSeparators(temp.filePath("history.txt"));
    if (earlierFile)
        QVERIFY(WriteFile(target, "tkf0101a009c\r\n"));
    // Taken after the earlier file is written, so that file belongs to the expected state.
    const QStringList before = Snapshot(temp.path());
    MakeFail(failing);

    // For "earlier file in use", writeError is false, so CreateErrorFor(target) is expected.
    QCOMPARE(SaveOutcome(target.toUtf8(), TwoRecords.repeated(100)),
             writeError ? WriteErrorOutcome : CreateErrorFor(target));

    QCOMPARE(Snapshot(temp.path()), before);
}

// A file another program holds open without sharing is refused, and replacing it is not even
// tried: Wine's ReplaceFileW would leave an empty backup of its own beside it.
void TstWindowsSave::heldFileLeavesFolderAsItWas() {
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    const QString target = QDir::toNativeSeparators(temp.filePath("history.txt"));
    QVERIFY(WriteFile(target, "tkf0101a009c\r\n"));
    const QStringList before = Snapshot(temp.path());
    const HANDLE held = ::CreateFileW(reinterpret_cast<LPCWSTR>(target.utf16()), GENERIC_READ, 0,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    QVERIFY(held != INVALID_HANDLE_VALUE);
    const auto result = SaveOutcome(target.toUtf8(), TwoRecords);
    ::CloseHandle(held);

    QCOMPARE(result, CreateErrorFor(target));
    QCOMPARE(Snapshot(temp.path()), before);
}

// While it is written the file is hidden and temporary, so that one a kill leaves behind is out
// of sight; the saved file is neither, or has the replaced file's attributes.
void TstWindowsSave::hiddenUntilNamed_data() {
    QTest::addColumn<bool>("earlierFile");
    QTest::newRow("new file") << false;
    QTest::newRow("earlier file") << true;
}

void TstWindowsSave::hiddenUntilNamed() {
    QFETCH(bool, earlierFile);
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    const QString target = QDir::toNativeSeparators(temp.filePath("history.txt"));
    if (earlierFile)
        QVERIFY(WriteFile(target, "tkf0101a009c\r\n"));
    WindowsCalls().Write = NotingAttributes;
    attributesWhileWritten = 0;

    QCOMPARE(SaveOutcome(target.toUtf8(), TwoRecords), QByteArray("saved"));

    // Wine keeps no temporary mark, which only tells Windows to hold the data in memory.
    QVERIFY(attributesWhileWritten & FILE_ATTRIBUTE_HIDDEN);
    constexpr DWORD hiddenTemporary = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY;
    const DWORD saved = ::GetFileAttributesW(reinterpret_cast<LPCWSTR>(target.utf16()));
    QVERIFY(saved != INVALID_FILE_ATTRIBUTES);
    QCOMPARE(saved & hiddenTemporary, DWORD(0));
}

QTEST_GUILESS_MAIN(TstWindowsSave)
#include "tst_windowssave.moc"
