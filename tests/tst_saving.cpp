/*
 * Drives the main window through its Save button and checks the bytes on disk, the history in the
 * window, the button's state and the error box. Before each test, init clears the records and puts
 * lambdas in place of the save dialog, the error box and the question. The dialog answers with
 * nextChoice and notes the path it was offered, while the other two note that they were called. A
 * test therefore sets the answer, clicks, and then reads what was recorded.
 */
#include "support/Files.h"
#include "support/MainWindow.h"
#include "support/SmallDisk.h"
#include "toolkit/Application.h"
#include "toolkit/ModalSeam.h"
#include "toolkit/Widgets.h"
#include "ui/Zelmou1.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <optional>
#include <string>
#include <vector>

namespace {

const QByteArray TwoRecords = "tkf0101a001a\r\ntkf0101a002b\r\n";

// Types text as a keyboard with those characters on its keys would, letters outside ASCII too.
void TypeText(QWidget* Widget, const QString& Text) {
    // The text travels in the event and the key code stays unknown, so no character has to be
    // mapped to a key.
    for (const QChar character : Text)
        QTest::sendKeyEvent(QTest::Click, Widget, Qt::Key_unknown, QString(character),
                            Qt::NoModifier);
}

bool WriteFile(const QString& Path, const QByteArray& Bytes) {
    QFile file(Path);
    // The data may still sit in the buffer after write, so a failure to store it can come up only
    // at the flush.
    return file.open(QIODevice::WriteOnly) && file.write(Bytes) == Bytes.size() && file.flush();
}

// What the error box was asked to show.
struct ShownErrorBox {
    std::string Title;
    std::string Text;
};

// What stands at the chosen path before the save: a file without write permission, no parent
// folder, or a folder of that name.
enum class FailingTarget { ReadOnlyFile, MissingFolder, Folder };

} // namespace

// The macro has to stand outside any namespace, and it lets test data columns carry the enum.
Q_DECLARE_METATYPE(FailingTarget)

class TstSaving : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void writesTheHistoryByteExact_data();
    void writesTheHistoryByteExact();
    void replacesAnExistingFileWithoutAQuestion();
    void cancelWritesNothingAndKeepsThePresetPath();
    void failureIsShownAndChangesNothing_data();
    void failureIsShownAndChangesNothing();
    void fullDiskIsAStreamWriteError();

private:
    void ClickSave() { QTest::mouseClick(WidgetOf(*form->buSave), Qt::LeftButton); }
    void ClickRemove() { QTest::mouseClick(WidgetOf(*form->buRemove), Qt::LeftButton); }
    // Saves through the Save button to Path, as if the user had chosen it in the dialog.
    void SaveAs(const QString& Path) {
        nextChoice = Path.toStdString();
        ClickSave();
    }

    // Shared by the tests of this class, so they remove their files or work in a subfolder to keep
    // one test's listing free of another's files.
    QTemporaryDir folder;
    MainWindowFixture form;
    // What the save dialog answers next: a path, or nothing for a cancel.
    std::optional<std::string> nextChoice;
    // The path offered at each opening of the dialog, in order, so its size also counts the
    // openings.
    std::vector<std::string> presetPaths;
    std::vector<ShownErrorBox> errorBoxes;
    int questions = 0;
};

void TstSaving::init() {
    nextChoice.reset();
    presetPaths.clear();
    errorBoxes.clear();
    questions = 0;
    form.Start();
    ModalAnswers().SaveDialog = [this](const std::string& Preset) {
        presetPaths.push_back(Preset);
        return nextChoice;
    };
    ModalAnswers().ErrorBox = [this](const std::string& Title, const std::string& Text) {
        errorBoxes.push_back({Title, Text});
    };
    ModalAnswers().Confirm = [this](const std::string&) {
        ++questions;
        return mrCancel;
    };
    QVERIFY(form.Show());
}

void TstSaving::cleanup() {
    form.Finish();
}

// Each row gives the input and the exact bytes expected. With the code fields untouched, grades
// "ab" become 001a and 002b, as the number goes up by one with each commit.
void TstSaving::writesTheHistoryByteExact_data() {
    QTest::addColumn<QString>("codeField1");
    QTest::addColumn<QString>("grades");
    QTest::addColumn<bool>("removeLast");
    QTest::addColumn<QString>("typedAtTheEnd");
    QTest::addColumn<QByteArray>("file");

    QTest::newRow("two commits") << QString() << "ab" << false << QString() << TwoRecords;
    // Removing the only record leaves an empty history, which can still be saved and gives a file
    // of zero bytes.
    QTest::newRow("one commit, Remove Last")
        << QString() << "a" << true << QString() << QByteArray();
    // The typed text lands on the empty line after the record's CR LF, and the save adds no line
    // break of its own.
    QTest::newRow("user text without a final line break")
        << QString() << "a" << false << "note 7" << QByteArray("tkf0101a001a\r\nnote 7");
    QTest::newRow("user text after two records")
        << QString() << "ab" << false << "x" << QByteArray("tkf0101a001a\r\ntkf0101a002b\r\nx");
    // The letter is the single byte E9 in Windows-1252, where UTF-8 would give C3 A9. The escape
    // ends before k, which is no hex digit.
    QTest::newRow("a Windows-1252 letter in a code field")
        << QString::fromUtf8("\u00e9k") << "c" << false << QString()
        << QByteArray("\xe9kf0101a001c\r\n");
    // Latin-1 has no euro sign, so this row tells Windows-1252 from Latin-1, which the row above
    // cannot do.
    QTest::newRow("the euro sign, 0x80 in Windows-1252")
        << QString::fromUtf8("\u20ack") << "e" << false << QString()
        << QByteArray("\x80kf0101a001e\r\n");
}

void TstSaving::writesTheHistoryByteExact() {
    QFETCH(QString, codeField1);
    QFETCH(QString, grades);
    QFETCH(bool, removeLast);
    QFETCH(QString, typedAtTheEnd);
    QFETCH(QByteArray, file);

    if (!codeField1.isEmpty()) {
        QWidget* edit1 = WidgetOf(*form->Edit1);
        QTest::mouseClick(edit1, Qt::LeftButton);
        TypeText(edit1, codeField1);
        // Moves the focus out of the code field to Edit6, the grade field, before the grades are
        // typed.
        QTest::mouseClick(WidgetOf(*form->Edit6), Qt::LeftButton);
    }
    form.TypeGrades(grades);
    if (removeLast)
        ClickRemove();
    if (!typedAtTheEnd.isEmpty()) {
        QWidget* memo = WidgetOf(*form->Memo1);
        QTest::mouseClick(memo, Qt::LeftButton);
        // The click may put the cursor anywhere in the text, so Ctrl+End moves it behind the last
        // record.
        QTest::keyClick(memo, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(memo, typedAtTheEnd);
    }
    QVERIFY(form->buSave->Enabled());

    const QString path = folder.filePath("history.txt");
    SaveAs(path);

    QCOMPARE(ReadFile(path), file);
    // A successful save disables Save, and the next grade enables it again.
    QVERIFY(!form->buSave->Enabled());
    QCOMPARE(form.History(), file);
    QCOMPARE(errorBoxes.size(), size_t(0));
    // The next row saves to the same path, and a file left here could pass for its result.
    QFile::remove(path);
}

void TstSaving::replacesAnExistingFileWithoutAQuestion() {
    const QString path = folder.filePath("existing.txt");
    // The old content is 100 bytes and the new one 28, so a save that did not shorten the file
    // would leave some of the old bytes behind.
    QVERIFY(WriteFile(path, QByteArray(100, 'o')));
    // New files are commonly readable by others too, so owner-only rights show whether the
    // permissions were kept.
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));

    form.TypeGrades("ab");
    SaveAs(path);

    QCOMPARE(ReadFile(path), TwoRecords);
#ifdef Q_OS_UNIX
    // Windows files have no group and other permissions to keep.
    QCOMPARE(QFileInfo(path).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner);
#endif
    QCOMPARE(questions, 0);
    QCOMPARE(errorBoxes.size(), size_t(0));
    QVERIFY(!form->buSave->Enabled());
    // The listing shows that no second file was left beside the saved one.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{"existing.txt"});
    QFile::remove(path);
}

void TstSaving::cancelWritesNothingAndKeepsThePresetPath() {
    const QDir files(folder.filePath("cancel"));
    QVERIFY(files.mkpath("."));
    const QString first = files.filePath("first.txt");
    const QString second = files.filePath("second.txt");

    form.TypeGrades("a");

    nextChoice.reset();
    ClickSave();
    QVERIFY(files.isEmpty());
    QVERIFY(form->buSave->Enabled());

    SaveAs(first);
    form.TypeGrades("b");
    nextChoice.reset();
    ClickSave();
    // The window holds two records by now, but the cancelled save has left the file with one.
    QCOMPARE(ReadFile(first), QByteArray("tkf0101a001a\r\n"));
    QVERIFY(form->buSave->Enabled());
    QCOMPARE(form.History(), TwoRecords);

    SaveAs(second);
    form.TypeGrades("c");
    nextChoice.reset();
    ClickSave();

    QStringList presets;
    for (const std::string& preset : presetPaths)
        presets << QString::fromStdString(preset);
    // The dialog opened five times. It offers nothing until a save has succeeded, so the first
    // cancel and the save to first both see an empty path. The next cancel and the save to second
    // see first, and the last cancel sees second. A cancel does not change the path offered.
    QCOMPARE(presets, QStringList({"", "", first, first, second}));
    QCOMPARE(ReadFile(first), QByteArray("tkf0101a001a\r\n"));
    QCOMPARE(ReadFile(second), TwoRecords);
    QCOMPARE(files.entryList(QDir::Files), QStringList({"first.txt", "second.txt"}));
    QCOMPARE(errorBoxes.size(), size_t(0));
}

// The period column is what follows the path in the message. Names ending in a letter or digit,
// such as list.txt and list2, get a full stop, while names ending in ) or - get none.
void TstSaving::failureIsShownAndChangesNothing_data() {
    QTest::addColumn<FailingTarget>("target");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("period");

    QTest::newRow("read-only list.txt") << FailingTarget::ReadOnlyFile << "list.txt"
                                        << ".";
    QTest::newRow("read-only, ends in a digit") << FailingTarget::ReadOnlyFile << "list2"
                                                << ".";
    QTest::newRow("read-only, ends in )") << FailingTarget::ReadOnlyFile << "list (2)"
                                          << "";
    QTest::newRow("read-only, ends in -") << FailingTarget::ReadOnlyFile << "list-"
                                          << "";
    QTest::newRow("missing folder") << FailingTarget::MissingFolder << "missing/list.txt"
                                    << ".";
    QTest::newRow("missing folder, ends in -") << FailingTarget::MissingFolder << "missing/list-"
                                               << "";
    QTest::newRow("a folder") << FailingTarget::Folder << "lists"
                              << ".";
    QTest::newRow("a folder, ends in )") << FailingTarget::Folder << "lists (old)"
                                         << "";
}

void TstSaving::failureIsShownAndChangesNothing() {
    QFETCH(FailingTarget, target);
    QFETCH(QString, name);
    QFETCH(QString, period);

    const QTemporaryDir files;
    const QString path = QDir(files.path()).filePath(name);
    const QByteArray earlier = "tkf0101a001e\r\n";
    const QString kept = QDir(files.path()).filePath("kept.txt");
    QVERIFY(WriteFile(kept, earlier));
    switch (target) {
    case FailingTarget::ReadOnlyFile:
        QVERIFY(WriteFile(path, earlier));
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup |
                                                QFileDevice::ReadOther));
        break;
    case FailingTarget::Folder:
        QVERIFY(QDir(files.path()).mkdir(name));
        break;
    case FailingTarget::MissingFolder:
        break;
    }
    // Taken before the saves. The save to kept.txt reuses a name already listed, so any difference
    // later comes from the failed save, hidden files included.
    const QStringList entries = QDir(files.path()).entryList(QDir::AllEntries | QDir::Hidden);

    form.TypeGrades("ab");
    SaveAs(kept);
    form.TypeGrades("c");
    const QByteArray history = form.History();
    SaveAs(path);

    QCOMPARE(errorBoxes.size(), size_t(1));
    QCOMPARE(QString::fromStdString(errorBoxes.front().Title), "tst_saving");
    QCOMPARE(QString::fromStdString(errorBoxes.front().Text),
             "Cannot create file " + path + period);
    QVERIFY(form->buSave->Enabled());
    QCOMPARE(form.History(), history);
    QCOMPARE(QDir(files.path()).entryList(QDir::AllEntries | QDir::Hidden), entries);
    // The third record is in the window only: the failed save must not have written it to the path
    // saved before.
    QCOMPARE(ReadFile(kept), TwoRecords);
    if (target == FailingTarget::ReadOnlyFile)
        QCOMPARE(ReadFile(path), earlier);
    if (target == FailingTarget::Folder)
        QVERIFY(QDir(path).isEmpty());

    // The next try offers the path that failed, and succeeds once the user picks another.
    SaveAs(kept);
    QCOMPARE(presetPaths.back(), path.toStdString());
    QCOMPARE(ReadFile(kept), history);
    QVERIFY(!form->buSave->Enabled());
}

void TstSaving::fullDiskIsAStreamWriteError() {
#ifndef Q_OS_UNIX
    QSKIP("A full disk is made by mounting a small tmpfs, on Unix only.");
#endif
    if (!RunsAsRoot())
        QSKIP(
            "Mounting a small tmpfs as a full disk needs root; run the tests as root, as CI does.");
    const QTemporaryDir mountPoint;
    // Declared after mountPoint, so it is destroyed first, while the folder it is mounted on still
    // exists.
    const SmallDisk disk(mountPoint.path());
    if (!disk.IsMounted())
        QSKIP("mount -t tmpfs failed (no CAP_SYS_ADMIN here?), so no full disk can be made.");

    const QString path = mountPoint.filePath("history.txt");
    const QByteArray earlier = "tkf0101a001e\r\n";
    // Written before the disk is filled, as there would be no room for it afterwards.
    QVERIFY(WriteFile(path, earlier));
    QVERIFY(disk.FillUp());

    form.TypeGrades("ab");
    SaveAs(path);

    QCOMPARE(errorBoxes.size(), size_t(1));
    QCOMPARE(QString::fromStdString(errorBoxes.front().Title), "tst_saving");
    // The text differs from the one for a file that cannot be created, as here it is the writing
    // that fails.
    QCOMPARE(QString::fromStdString(errorBoxes.front().Text), "Stream write error.");
    QVERIFY(form->buSave->Enabled());
    QCOMPARE(form.History(), TwoRecords);
    QCOMPARE(ReadFile(path), earlier);
    // Only the filler and the earlier file remain, so nothing half written is left on the full
    // disk.
    QCOMPARE(QDir(mountPoint.path()).entryList(QDir::Files),
             QStringList({"filler", "history.txt"}));
}

// The application object gives the error box its title, so it is the real one.
int main(int argc, char** argv) {
    TApplication application(argc, argv);
    TstSaving test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_saving.moc"
