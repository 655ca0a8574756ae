/*
 * Drives an edit box, a button and a form through real Qt events and program calls, and checks
 * which handlers run, in what order, and what an exception thrown inside them leaves behind. Most
 * tests build a fixture that records texts and keys from its handlers, make its window active,
 * send input and compare the records with the widget. Error boxes are caught by a hook that is set
 * before a test and removed after it, so a shown failure becomes an entry in two lists. Further
 * tests cover the title and message rules, the conversion to Windows-1252 bytes and a callback
 * that waits for a window's first paint. Data slots supply the rows for the table-driven tests.
 */
#include "support/Patience.h"
#include "support/StdStringOutput.h"
#include "toolkit/Application.h"
#include "toolkit/Buttons.h"
#include "toolkit/Dispatch.h"
#include "toolkit/Edits.h"
#include "toolkit/ErrorBox.h"
#include "toolkit/ModalSeam.h"
#include "toolkit/Widgets.h"
#include "toolkit/base/Exceptions.h"
#include "toolkit/widgets/FirstFrame.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// A window with one edit box that notes what its events see.
struct EditBoxOnAForm {
    // The handlers capture this, so a fixture must stay where it was built; a copy would carry
    // handlers that still write into the first object.
    EditBoxOnAForm() {
        edit->SetBounds({10, 10, 120, 21});
        edit->OnChange = [this](TObject*) {
            changes.push_back(edit->Text());
            // Reading the Qt widget as well as the edit's own text shows whether the two already
            // agree while the handler runs, not just after it has returned.
            widgetTexts << box()->text();
        };
        edit->OnKeyPress = [this](TObject*, char& Key) {
            // The key is noted before any replacement, so keys holds what arrived and not what was
            // passed on to the box.
            keys.push_back(Key);
            textsBeforeKeys.push_back(edit->Text());
            // An empty optional leaves the key alone, while one holding '\0' does replace it,
            // which discards the key. The two cases must not be merged.
            if (replacement) {
                Key = *replacement;
            }
        };
    }

    // Keyboard tests need a focused box in an active window. The result is false when the window
    // does not become active in time or the box does not take the focus, so callers wrap the call
    // in QVERIFY and stop there.
    bool ShowActive() {
        QWidget* window = WindowOf(form);
        window->show();
        if (!QTest::qWaitForWindowActive(window, PatienceMs)) {
            return false;
        }
        box()->setFocus(Qt::OtherFocusReason);
        return box()->hasFocus();
    }

    // Sets the text as the program does, without noting it.
    void Start(const std::string& Text) {
        // SetText runs OnChange before it returns, so the lists are cleared after it. The key
        // lists need no clearing, because a text set by the program does not pass through
        // OnKeyPress.
        edit->SetText(Text);
        changes.clear();
        widgetTexts.clear();
    }

    // Looked up anew on each call; the cast gives null if the widget behind the edit is not a
    // QLineEdit.
    QLineEdit* box() const { return qobject_cast<QLineEdit*>(WidgetOf(*edit)); }

    TForm form;
    // Members are initialised in the order they are declared, so form has to stand above this
    // line, which already uses it.
    TEdit* edit = form.Create<TEdit>();
    std::vector<std::string> changes;
    QStringList widgetTexts;
    std::string keys;
    std::vector<std::string> textsBeforeKeys;
    std::optional<char> replacement;
};

// One key with its text, as the keyboard sends it, also for characters Qt Test has no key for.
void SendCharacter(QWidget* Widget, const QString& Text) {
    // Qt's key codes for Latin-1 characters equal the code of the capital: "é" (U+00E9) becomes
    // U+00C9, which is Qt::Key_Eacute. An emoji takes two UTF-16 units, so its size is 2 and it is
    // sent as an unknown key with its text.
    const Qt::Key key =
        Text.size() == 1 ? Qt::Key(Text.at(0).toUpper().unicode()) : Qt::Key_unknown;
    QTest::sendKeyEvent(QTest::Click, Widget, key, Text, Qt::NoModifier);
}

// Takes ints because a value such as 0xE9 in a braced list of char does not compile where char is
// signed. The cast keeps the bit pattern.
std::string Bytes(std::initializer_list<int> Codes) {
    std::string text;
    for (int code : Codes) {
        text.push_back(static_cast<char>(code));
    }
    return text;
}

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data fills the table for the slot
// it is named after. init and cleanup run around each row as well, so the error lists start empty
// for every row.
class TstToolkit : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void applicationTitle_data();
    void applicationTitle();
    void runningProgramIsTitledByTheRule();
    void errorBoxText_data();
    void errorBoxText();

    void outermostExceptionIsShownOnceAndTheProgramGoesOn();
    void exceptionInATypedChangeIsShownOnce();
    void nestedExceptionAbandonsTheOuterHandler();
    void foreignExceptionLeavesTheNextFailureShown();
    void exceptionInOnKeyPressAbandonsTheKey();
    void failedCloseQueryInAHandlerAsksAgainNextTime();

    void setTextRunsOnChangeNestedOnlyWhenTheTextDiffers();
    void onChangeMaySetItsOwnText();
    void userChangesRunOnChangeOnce_data();
    void userChangesRunOnChangeOnce();
    void undoRunsOnChangeOnce();
    void windows1252AtTheBoundary_data();
    void windows1252AtTheBoundary();
    void programTextsInWindows1252_data();
    void programTextsInWindows1252();
    void onKeyPressActsBeforeTheBox_data();
    void onKeyPressActsBeforeTheBox();
    void charactersReachingOnKeyPress_data();
    void charactersReachingOnKeyPress();
    void onClickRunsOnAReleaseInside_data();
    void onClickRunsOnAReleaseInside();
    void afterFirstFrameRunsOnceTheWindowIsDrawn();

private:
    // Both lists grow together, one entry per error box, so equal positions belong to the same
    // box.
    QStringList errorTitles;
    QStringList errors;
};

void TstToolkit::init() {
    errorTitles.clear();
    errors.clear();
    // The hook captures this test object and takes the place of a box that would wait for somebody
    // to close it.
    ModalAnswers().ErrorBox = [this](const std::string& Title, const std::string& Text) {
        errorTitles << QString::fromStdString(Title);
        errors << QString::fromStdString(Text);
    };
}

void TstToolkit::cleanup() {
    // Resets the whole set of answers, so no hook that refers to this object stays behind after a
    // test.
    ModalAnswers() = {};
}

// The rows pin down one rule: drop the folders, cut at the first dot after the first character,
// keep the first character and lower the rest. "/usr/local/bin/DATA.EXE" gives "DATA.EXE", then
// "DATA", then "Data"; "zELMO.bin" keeps its small z and gives "zelmo".
void TstToolkit::applicationTitle_data() {
    // clang-format off
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("title");

    QTest::newRow("plain name") << "zelmo" << "zelmo";
    QTest::newRow("capitals with extension") << "DATA.EXE" << "Data";
    QTest::newRow("capitals without extension") << "ZELMO" << "Zelmo";
    QTest::newRow("mixed case") << "zELMO.bin" << "zelmo";
    QTest::newRow("several dots") << "Zelmo.Main.Exe" << "Zelmo";
    QTest::newRow("path with folders") << "/usr/local/bin/DATA.EXE" << "Data";
    QTest::newRow("relative path") << "./build/zelmo" << "zelmo";
    // The folder's dot must not cut anything, so the folders have to go before the dot is looked
    // for.
    QTest::newRow("dotted folder") << "/opt/zelmo.d/bin/Zelmo" << "Zelmo";
    QTest::newRow("hidden name keeps its dot") << ".zelmo" << ".zelmo";
    QTest::newRow("hidden name with extension") << "/home/user/.ZELMO.EXE" << ".zelmo";
    // The search for a dot skips the first character and finds the second dot at once, which
    // leaves just the first one.
    QTest::newRow("two leading dots") << "..zelmo" << ".";
    QTest::newRow("dot after the first letter") << "Z.elmo" << "Z";
    // clang-format on
}

void TstToolkit::applicationTitle() {
    QFETCH(QString, path);
    QFETCH(QString, title);

    QCOMPARE(QString::fromStdString(ApplicationTitle(path.toStdString())), title);
}

void TstToolkit::runningProgramIsTitledByTheRule() {
    // Relies on the test program being named tst_toolkit; renaming the executable breaks this
    // check and the title check on the error box.
    QCOMPARE(Title(), "tst_toolkit");
}

// A full stop is added when the last byte is greater than "." (46). So "-" (45), "," (44), ")"
// (41), "!" (33), a blank (32) and a line feed (10) stay as they are, while "/" (47), "5" (53),
// ":" (58), "?" (63) and letters get one. An empty message stays empty.
void TstToolkit::errorBoxText_data() {
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QByteArray>("text");

    QTest::newRow("empty") << QByteArray() << QByteArray();
    QTest::newRow("full stop") << QByteArray("Done.") << QByteArray("Done.");
    QTest::newRow("exclamation mark") << QByteArray("Stop!") << QByteArray("Stop!");
    QTest::newRow("hyphen") << QByteArray("a-") << QByteArray("a-");
    QTest::newRow("closing parenthesis") << QByteArray("(x)") << QByteArray("(x)");
    QTest::newRow("comma") << QByteArray("a,") << QByteArray("a,");
    QTest::newRow("blank") << QByteArray("end ") << QByteArray("end ");
    QTest::newRow("control character") << QByteArray("end\n") << QByteArray("end\n");
    QTest::newRow("letter") << QByteArray("Stream write error")
                            << QByteArray("Stream write error.");
    QTest::newRow("digit") << QByteArray("Code 5") << QByteArray("Code 5.");
    QTest::newRow("slash") << QByteArray("Cannot create file /tmp/")
                           << QByteArray("Cannot create file /tmp/.");
    QTest::newRow("colon") << QByteArray("key:") << QByteArray("key:.");
    QTest::newRow("question mark") << QByteArray("what?") << QByteArray("what?.");
    // Byte order, not signed characters: a byte above 127 sorts above ".".
    QTest::newRow("accented letter")
        << QByteArray::fromStdString(Bytes({'c', 'a', 'f', 0xE9}))
        << QByteArray::fromStdString(Bytes({'c', 'a', 'f', 0xE9, '.'}));
}

void TstToolkit::errorBoxText() {
    QFETCH(QByteArray, message);
    QFETCH(QByteArray, text);

    QCOMPARE(QByteArray::fromStdString(ErrorBoxText(message.toStdString())), text);
}

void TstToolkit::outermostExceptionIsShownOnceAndTheProgramGoesOn() {
    EditBoxOnAForm fixture;
    int calls = 0;
    fixture.edit->OnChange = [&calls](TObject*) {
        ++calls;
        throw EWriteError("Stream write error");
    };

    // The exception must not come out of this call; if it did, the test would fail here rather
    // than reach the checks below.
    fixture.edit->SetText("x");

    QCOMPARE(calls, 1);
    QCOMPARE(errors, QStringList{"Stream write error."});
    QCOMPARE(errorTitles, QStringList{"tst_toolkit"});
    // The text was stored before OnChange ran, so the failure does not take it back.
    QCOMPARE(fixture.edit->Text(), "x");
    // The next event is dispatched as the outermost one again.
    fixture.edit->SetText("y");
    QCOMPARE(calls, 2);
    QCOMPARE(errors.size(), 2);
    // With a handler that does not throw, the change is counted and no further box appears, so the
    // earlier failures left nothing pending.
    fixture.edit->OnChange = [&calls](TObject*) { ++calls; };
    fixture.edit->SetText("z");
    QCOMPARE(calls, 3);
    QCOMPARE(errors.size(), 2);
}

void TstToolkit::exceptionInATypedChangeIsShownOnce() {
    EditBoxOnAForm fixture;
    QVERIFY(fixture.ShowActive());
    fixture.edit->OnChange = [](TObject*) { throw EFCreateError("Cannot create file /x/y"); };

    QTest::keyClick(fixture.box(), 'a');

    QCOMPARE(errors, QStringList{"Cannot create file /x/y."});
    // The character is already in the box when OnChange throws, so it stays, and the next key is
    // added to it.
    QCOMPARE(fixture.edit->Text(), "a");
    QTest::keyClick(fixture.box(), 'b');
    QCOMPARE(errors.size(), 2);
    QCOMPARE(fixture.edit->Text(), "ab");
}

void TstToolkit::nestedExceptionAbandonsTheOuterHandler() {
    TForm form;
    TEdit* outer = form.Create<TEdit>();
    TEdit* inner = form.Create<TEdit>();
    bool outerFinished = false;
    outer->OnChange = [&](TObject*) {
        // The inner change runs inside the outer one. Its exception has to leave this call and end
        // the outer handler, so the flag below stays false and the failure is shown once, at the
        // outermost level.
        inner->SetText("inner");
        outerFinished = true;
    };
    // A plain standard exception is shown just as the toolkit's own exception types are.
    inner->OnChange = [](TObject*) { throw std::runtime_error("Inner failed"); };

    outer->SetText("outer");

    QVERIFY(!outerFinished);
    QCOMPARE(errors, QStringList{"Inner failed."});
    // Both texts remain, since each was stored before its own handler started.
    QCOMPARE(inner->Text(), "inner");
    QCOMPARE(outer->Text(), "outer");
}

// Something thrown that is no std::exception passes through Dispatch; the next handler's failure
// still reaches the error box.
void TstToolkit::foreignExceptionLeavesTheNextFailureShown() {
    bool passedThrough = false;
    try {
        // If this exception left Dispatch believing that a handler was still running, the next
        // failure would count as nested and be passed on instead of shown.
        Dispatch([] { throw 42; });
    } catch (int) {
        passedThrough = true;
    }
    QVERIFY(passedThrough);

    // Dispatch returns false when the handler failed and the failure was shown.
    QVERIFY(!Dispatch([] { throw std::runtime_error("Later failure"); }));

    QCOMPARE(errors, QStringList{"Later failure."});
}

void TstToolkit::exceptionInOnKeyPressAbandonsTheKey() {
    EditBoxOnAForm fixture;
    QVERIFY(fixture.ShowActive());
    fixture.Start("ab");
    // With the cursor at the end, a key that did get through would turn the text into "abc" and be
    // noticed.
    fixture.box()->end(false);
    // Just the key handler is replaced; the fixture's OnChange still records, which is what makes
    // the check for no changes meaningful.
    fixture.edit->OnKeyPress = [](TObject*, char&) { throw std::runtime_error("No keys"); };

    QTest::keyClick(fixture.box(), 'c');

    QCOMPARE(errors, QStringList{"No keys."});
    QCOMPARE(fixture.edit->Text(), "ab");
    QVERIFY(fixture.changes.empty());
}

void TstToolkit::failedCloseQueryInAHandlerAsksAgainNextTime() {
    TForm form;
    auto* button = form.Create<TButton>();
    button->SetBounds({10, 10, 75, 25});
    button->SetCaption("&Quit");
    bool buttonHandlerFinished = false;
    button->OnClick = [&](TObject*) {
        form.Close();
        // Set after Close, so it tells whether Close returned normally or was left by an
        // exception.
        buttonHandlerFinished = true;
    };
    int questions = 0;
    // Throws without touching the bool, so the window must stay open because of the exception and
    // not because the handler refused.
    form.OnCloseQuery = [&questions](TObject*, bool&) {
        ++questions;
        throw EFCreateError("Cannot create file /x");
    };
    QWidget* window = WindowOf(form);
    window->show();
    QVERIFY(QTest::qWaitForWindowActive(window, PatienceMs));

    QTest::mouseClick(WidgetOf(*button), Qt::LeftButton);

    QCOMPARE(questions, 1);
    QCOMPARE(errors, QStringList{"Cannot create file /x."});
    QVERIFY(!buttonHandlerFinished);
    QVERIFY(window->isVisible());

    // Asked again, from a handler and from the window manager alike.
    QTest::mouseClick(WidgetOf(*button), Qt::LeftButton);
    QCOMPARE(questions, 2);
    QVERIFY(window->isVisible());
    // This close comes straight from Qt with no button handler around it, yet the failure must
    // still end in an error box and leave the window visible.
    window->close();
    QCOMPARE(questions, 3);
    QCOMPARE(errors.size(), 3);
    QVERIFY(window->isVisible());

    // A handler that returns and leaves the bool alone lets the form close. The button's flag has
    // been false up to here, so finding it true below is due to this click.
    form.OnCloseQuery = [&questions](TObject*, bool&) { ++questions; };
    QTest::mouseClick(WidgetOf(*button), Qt::LeftButton);
    QCOMPARE(questions, 4);
    QVERIFY(buttonHandlerFinished);
    QVERIFY(!window->isVisible());
}

void TstToolkit::setTextRunsOnChangeNestedOnlyWhenTheTextDiffers() {
    EditBoxOnAForm fixture;

    fixture.edit->SetText("abc");
    // No events are processed between the call and the check, so OnChange must have run before
    // SetText returned.
    QCOMPARE(fixture.changes, std::vector<std::string>{"abc"});
    QCOMPARE(fixture.widgetTexts, QStringList{"abc"});

    fixture.edit->SetText("abc");
    QCOMPARE(fixture.changes.size(), 1u);

    // Emptying the box counts as a change, but emptying it a second time does not, since the text
    // is then the same.
    fixture.edit->SetText("");
    QCOMPARE(fixture.changes, (std::vector<std::string>{"abc", ""}));
    fixture.edit->SetText("");
    QCOMPARE(fixture.changes.size(), 2u);
    QVERIFY(fixture.keys.empty());
}

void TstToolkit::onChangeMaySetItsOwnText() {
    EditBoxOnAForm fixture;
    QVERIFY(fixture.ShowActive());
    // As the grade field empties itself: the nested change runs once and finds it empty.
    fixture.edit->OnChange = [&fixture](TObject*) {
        fixture.changes.push_back(fixture.edit->Text());
        // The test for an empty text ends the nesting: the first run notes "a" and clears the box,
        // and the nested run notes "" and does nothing more.
        if (!fixture.edit->Text().empty()) {
            fixture.edit->SetText("");
        }
    };

    QTest::keyClick(fixture.box(), 'a');

    QCOMPARE(fixture.changes, (std::vector<std::string>{"a", ""}));
    QCOMPARE(fixture.box()->text(), "");
}

// start and length give the selection before the key is sent; a length of 0 just places the
// cursor. Replacing a selection must count as one change: "abc" with "ab" selected becomes "xc"
// without a separate report for the removal.
void TstToolkit::userChangesRunOnChangeOnce_data() {
    // clang-format off
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("length");
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("changed");

    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const Qt::KeyboardModifiers control = Qt::ControlModifier;
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
    QTest::newRow("typed") << "ab" << 2 << 0 << Qt::Key_C << none << "" << "abc";
    QTest::newRow("typed over a selection") << "abc" << 0 << 2 << Qt::Key_X << none << "" << "xc";
    QTest::newRow("Backspace") << "ab" << 2 << 0 << Qt::Key_Backspace << none << "" << "a";
    QTest::newRow("Delete") << "ab" << 0 << 0 << Qt::Key_Delete << none << "" << "b";
    QTest::newRow("Delete a selection") << "abc" << 1 << 2 << Qt::Key_Delete << none << "" << "a";
    QTest::newRow("Ctrl+V") << "ab" << 2 << 0 << Qt::Key_V << control << "xy" << "abxy";
    QTest::newRow("Ctrl+V over a selection") << "abc" << 0 << 3 << Qt::Key_V << control << "z"
                                             << "z";
    QTest::newRow("Shift+Insert") << "ab" << 1 << 0 << Qt::Key_Insert << shift << "xy" << "axyb";
    QTest::newRow("Ctrl+X") << "abc" << 1 << 1 << Qt::Key_X << control << "" << "ac";
    QTest::newRow("Shift+Delete") << "abc" << 0 << 3 << Qt::Key_Delete << shift << "" << "";
    // clang-format on
}

void TstToolkit::userChangesRunOnChangeOnce() {
    QFETCH(QString, text);
    QFETCH(int, start);
    QFETCH(int, length);
    QFETCH(Qt::Key, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, clipboard);
    QFETCH(QString, changed);

    EditBoxOnAForm fixture;
    QVERIFY(fixture.ShowActive());
    // The order matters: setting the text moves the cursor, so the selection is made afterwards,
    // and the change caused here is already cleared from the lists.
    fixture.Start(text.toStdString());
    QApplication::clipboard()->setText(clipboard);
    fixture.box()->setSelection(start, length);

    QTest::keyClick(fixture.box(), key, modifiers);

    // Comparing with a list of one element checks the number of changes along with the text.
    QCOMPARE(fixture.widgetTexts, QStringList{changed});
    QCOMPARE(fixture.changes, std::vector<std::string>{changed.toStdString()});
    QCOMPARE(fixture.box()->text(), changed);
    QCOMPARE(errors, QStringList());
}

void TstToolkit::undoRunsOnChangeOnce() {
    EditBoxOnAForm fixture;
    QVERIFY(fixture.ShowActive());
    QTest::keyClicks(fixture.box(), "ab");
    // Drops the two changes made by typing, so that just the undo is counted.
    fixture.changes.clear();

    QTest::keyClick(fixture.box(), Qt::Key_Z, Qt::ControlModifier);

    QCOMPARE(fixture.changes.size(), 1u);
    QCOMPARE(fixture.changes.front(), fixture.edit->Text());
    // How much one undo takes back is left to Qt, so both "a" and an empty text pass, as long as
    // something was undone.
    QVERIFY(fixture.edit->Text().size() < 2);
}

// Characters that Windows-1252 lacks become "?", both in the box and in the bytes the program
// sees. Typed and committed characters pass through OnKeyPress, while pasted ones do not, so the
// keys column is empty for pastes.
void TstToolkit::windows1252AtTheBoundary_data() {
    // clang-format off
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("keys");

    const QString e = QStringLiteral("\u00e9");
    const QString ogonek = QStringLiteral("\u0105");
    const QString emoji = QStringLiteral("\U0001F600");
    const QString euro = QStringLiteral("\u20ac");
    const QByteArray eByte = QByteArray::fromStdString(Bytes({0xE9}));
    const QByteArray euroByte = QByteArray::fromStdString(Bytes({0x80}));
    QTest::newRow("typed e acute") << "typed" << e << e << eByte << eByte;
    QTest::newRow("typed capital") << "typed" << "A" << "A" << QByteArray("A") << QByteArray("A");
    QTest::newRow("typed euro sign") << "typed" << euro << euro << euroByte << euroByte;
    QTest::newRow("typed a ogonek")
        << "typed" << ogonek << "?" << QByteArray("?") << QByteArray("?");
    QTest::newRow("typed emoji") << "typed" << emoji << "?" << QByteArray("?") << QByteArray("?");
    QTest::newRow("pasted e acute") << "pasted" << e << e << eByte << QByteArray();
    QTest::newRow("pasted a ogonek")
        << "pasted" << ogonek << "?" << QByteArray("?") << QByteArray();
    // Each character is converted on its own: a, a ogonek, e acute, emoji, b gives the five bytes
    // a, ?, 0xE9, ?, b. The emoji yields one "?" although it takes two UTF-16 units.
    QTest::newRow("pasted mixed") << "pasted"
                                  << "a" + ogonek + e + emoji + "b" << "a?" + e + "?b"
                                  << QByteArray::fromStdString(Bytes({'a', '?', 0xE9, '?', 'b'}))
                                  << QByteArray();
    QTest::newRow("input method a ogonek")
        << "input method" << ogonek << "?" << QByteArray("?") << QByteArray("?");
    QTest::newRow("input method e acute and emoji")
        << "input method" << e + emoji << e + "?" << QByteArray::fromStdString(Bytes({0xE9, '?'}))
        << QByteArray::fromStdString(Bytes({0xE9, '?'}));
    // clang-format on
}

void TstToolkit::windows1252AtTheBoundary() {
    QFETCH(QString, how);
    QFETCH(QString, input);
    QFETCH(QString, shown);
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, keys);

    EditBoxOnAForm fixture;
    QVERIFY(fixture.ShowActive());

    if (how == "typed") {
        SendCharacter(fixture.box(), input);
    } else if (how == "pasted") {
        QApplication::clipboard()->setText(input);
        QTest::keyClick(fixture.box(), Qt::Key_Insert, Qt::ShiftModifier);
    } else {
        // A committed string arrives in one event but is handled character by character: e acute
        // with an emoji gives the two keys 0xE9 and "?".
        QInputMethodEvent commit;
        commit.setCommitString(input);
        QApplication::sendEvent(fixture.box(), &commit);
    }

    QCOMPARE(fixture.box()->text(), shown);
    QCOMPARE(QByteArray::fromStdString(fixture.edit->Text()), text);
    QCOMPARE(QByteArray::fromStdString(fixture.keys), keys);
    // One change for a paste, one for each character typed or committed.
    QCOMPARE(fixture.changes.size(), how == "pasted" ? std::size_t{1} : fixture.keys.size());
    QCOMPARE(fixture.changes.back(), text.toStdString());
    // Every change ends with the text as the handlers see it.
    QCOMPARE(fixture.widgetTexts.back(), shown);
    QCOMPARE(errors, QStringList());
}

void TstToolkit::programTextsInWindows1252_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("shown");

    QTest::newRow("e acute") << QByteArray::fromStdString(Bytes({0xE9})) << "\u00e9";
    QTest::newRow("euro sign") << QByteArray::fromStdString(Bytes({0x80})) << "\u20ac";
    // Bytes from 0x80 to 0x9F are where Windows-1252 differs from Latin-1: 0x9C is U+0153, while
    // 0xFF is U+00FF in both.
    QTest::newRow("mixed") << QByteArray::fromStdString(Bytes({'x', 0xFF, 0x9C}))
                           << "x\u00ff\u0153";
}

void TstToolkit::programTextsInWindows1252() {
    QFETCH(QByteArray, text);
    QFETCH(QString, shown);

    EditBoxOnAForm fixture;
    fixture.edit->SetText(text.toStdString());

    QCOMPARE(fixture.box()->text(), shown);
    QCOMPARE(QByteArray::fromStdString(fixture.edit->Text()), text);
    // The program's text has one byte per character: the mixed row has 3 bytes for 3 characters,
    // where UTF-8 would need 5.
    QCOMPARE(fixture.edit->Text().size(), static_cast<std::size_t>(shown.size()));
    QCOMPARE(fixture.changes, std::vector<std::string>{text.toStdString()});
}

// A replacement of -1 leaves the key alone, 0 discards it and other values are the new character.
// An empty changed text means that the box must stay at "ab" without any change being reported.
void TstToolkit::onKeyPressActsBeforeTheBox_data() {
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<int>("replacement");
    QTest::addColumn<QString>("changed");

    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const Qt::KeyboardModifiers control = Qt::ControlModifier;
    QTest::newRow("kept") << Qt::Key_C << none << -1 << "abc";
    QTest::newRow("replaced") << Qt::Key_1 << none << int('x') << "abx";
    QTest::newRow("replaced by e acute") << Qt::Key_E << none << 0xE9 << "ab\u00e9";
    QTest::newRow("discarded") << Qt::Key_C << none << 0 << "";
    QTest::newRow("discarded Backspace") << Qt::Key_Backspace << none << 0 << "";
    QTest::newRow("Backspace kept") << Qt::Key_Backspace << none << -1 << "a";
    QTest::newRow("discarded Ctrl+V") << Qt::Key_V << control << 0 << "";
    QTest::newRow("Ctrl+V kept") << Qt::Key_V << control << -1 << "abpasted";
    QTest::newRow("discarded Ctrl+X") << Qt::Key_X << control << 0 << "";
    QTest::newRow("discarded Ctrl+A") << Qt::Key_A << control << 0 << "";
}

void TstToolkit::onKeyPressActsBeforeTheBox() {
    QFETCH(Qt::Key, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(int, replacement);
    QFETCH(QString, changed);

    EditBoxOnAForm fixture;
    QVERIFY(fixture.ShowActive());
    fixture.Start("ab");
    fixture.box()->end(false);
    QApplication::clipboard()->setText("pasted");
    // The column is an int so that 0xE9 (233) stays apart from -1; as a signed char it would be
    // negative too.
    if (replacement >= 0) {
        fixture.replacement = static_cast<char>(replacement);
    }

    QTest::keyClick(fixture.box(), key, modifiers);

    QCOMPARE(fixture.keys.size(), 1u);
    // The handler saw the old text, which shows that it ran before the box acted on the key.
    QCOMPARE(fixture.textsBeforeKeys, std::vector<std::string>{"ab"});
    if (changed.isEmpty()) {
        QVERIFY(fixture.changes.empty());
        QCOMPARE(fixture.box()->text(), "ab");
        // Needed for Ctrl+A, which would leave the text alone even if it had got through; only the
        // selection gives it away.
        QCOMPARE(fixture.box()->selectedText(), "");
    } else {
        QCOMPARE(fixture.widgetTexts, QStringList{changed});
        QCOMPARE(fixture.box()->text(), changed);
    }
}

// The character column holds the code the handler should receive, or -1 when the key must not
// reach it. Editing and cursor keys, Tab, function keys and Alt combinations belong to the second
// group.
void TstToolkit::charactersReachingOnKeyPress_data() {
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<int>("character");

    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const Qt::KeyboardModifiers control = Qt::ControlModifier;
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
    const Qt::KeyboardModifiers alt = Qt::AltModifier;
    QTest::newRow("a") << Qt::Key_A << none << int('a');
    QTest::newRow("blank") << Qt::Key_Space << none << int(' ');
    QTest::newRow("Backspace") << Qt::Key_Backspace << none << 8;
    QTest::newRow("Enter") << Qt::Key_Return << none << 13;
    // The value must have the column's exact type; the bare enumerator is a Qt::KeyboardModifier
    // and would not match Qt::KeyboardModifiers.
    QTest::newRow("keypad Enter") << Qt::Key_Enter << Qt::KeyboardModifiers(Qt::KeypadModifier)
                                  << 13;
    QTest::newRow("Escape") << Qt::Key_Escape << none << 27;
    QTest::newRow("Ctrl+Enter") << Qt::Key_Return << control << 10;
    QTest::newRow("Ctrl+Backspace") << Qt::Key_Backspace << control << 127;
    for (int letter = 0; letter < 26; ++letter) {
        // Ctrl with a letter gives its place in the alphabet: A is 1, V is 22 and Z is 26. Shift
        // does not alter this, as the Ctrl+Shift+V row shows.
        QTest::addRow("Ctrl+%c", 'A' + letter)
            << Qt::Key(Qt::Key_A + letter) << control << letter + 1;
    }
    QTest::newRow("Ctrl+Shift+V") << Qt::Key_V << (control | shift) << 22;
    QTest::newRow("Delete") << Qt::Key_Delete << none << -1;
    QTest::newRow("Left") << Qt::Key_Left << none << -1;
    QTest::newRow("Right") << Qt::Key_Right << none << -1;
    QTest::newRow("Up") << Qt::Key_Up << none << -1;
    QTest::newRow("Down") << Qt::Key_Down << none << -1;
    QTest::newRow("Home") << Qt::Key_Home << none << -1;
    QTest::newRow("End") << Qt::Key_End << none << -1;
    QTest::newRow("Shift+Insert") << Qt::Key_Insert << shift << -1;
    QTest::newRow("Ctrl+Insert") << Qt::Key_Insert << control << -1;
    QTest::newRow("Shift+Delete") << Qt::Key_Delete << shift << -1;
    QTest::newRow("Tab") << Qt::Key_Tab << none << -1;
    QTest::newRow("Shift+Tab") << Qt::Key_Backtab << shift << -1;
    QTest::newRow("F2") << Qt::Key_F2 << none << -1;
    QTest::newRow("Alt+A") << Qt::Key_A << alt << -1;
    QTest::newRow("Alt+S") << Qt::Key_S << alt << -1;
    QTest::newRow("Alt+Shift+R") << Qt::Key_R << (alt | shift) << -1;
    QTest::newRow("Alt+1") << Qt::Key_1 << alt << -1;
}

void TstToolkit::charactersReachingOnKeyPress() {
    QFETCH(Qt::Key, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(int, character);

    EditBoxOnAForm fixture;
    QVERIFY(fixture.ShowActive());
    fixture.Start("ab");
    // Discards each key that reaches the handler, so that this test looks at arrival alone and not
    // at what the box would do with the key.
    fixture.replacement = '\0';

    QTest::keyClick(fixture.box(), key, modifiers);

    const std::string expected =
        character < 0 ? std::string() : std::string(1, static_cast<char>(character));
    QCOMPARE(QByteArray::fromStdString(fixture.keys), QByteArray::fromStdString(expected));
    // Alt combinations skip the handler and so are not discarded by it; they must leave the text
    // alone by themselves. Other keys that skip it, such as Delete, may edit the text.
    if (modifiers & Qt::AltModifier) {
        QVERIFY(fixture.changes.empty());
    }
}

// A click needs the left button and a release within the box; the press by itself does not count.
void TstToolkit::onClickRunsOnAReleaseInside_data() {
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<bool>("releasedInside");
    QTest::addColumn<int>("clicks");

    QTest::newRow("left, released inside") << Qt::LeftButton << true << 1;
    QTest::newRow("left, released outside") << Qt::LeftButton << false << 0;
    QTest::newRow("right, released inside") << Qt::RightButton << true << 0;
}

void TstToolkit::onClickRunsOnAReleaseInside() {
    QFETCH(Qt::MouseButton, button);
    QFETCH(bool, releasedInside);
    QFETCH(int, clicks);

    EditBoxOnAForm fixture;
    QVERIFY(fixture.ShowActive());
    int clicked = 0;
    fixture.edit->OnClick = [&clicked](TObject*) { ++clicked; };
    QLineEdit* box = fixture.box();

    QTest::mousePress(box, button, Qt::NoModifier, QPoint(5, 5));
    QCOMPARE(clicked, 0);
    // Both events go to the box, even with a point 20 pixels beyond its right edge, as happens
    // when the mouse is dragged out while the button is held.
    QTest::mouseRelease(box, button, Qt::NoModifier,
                        releasedInside ? QPoint(6, 5) : QPoint(box->width() + 20, 5));

    QCOMPARE(clicked, clicks);
}

namespace {

// A window that counts its paints.
class PaintCounter : public QWidget {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

} // namespace

void TstToolkit::afterFirstFrameRunsOnceTheWindowIsDrawn() {
    PaintCounter window;
    window.resize(200, 100);
    std::vector<int> paintsSeen;
    // Notes the number of paints at the moment the callback runs, so a value of at least 1 proves
    // that the window had been drawn by then.
    AfterFirstFrame(window, [&] { paintsSeen.push_back(window.paints); });
    // Handling events before the window is shown must not set off the callback; it has to wait for
    // a paint, not just for the event loop.
    QCoreApplication::processEvents();
    QVERIFY(paintsSeen.empty());

    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, PatienceMs));
    // Being exposed does not mean that the callback has run yet, so this keeps handling events
    // until it has or the time is up.
    QTRY_COMPARE_WITH_TIMEOUT(paintsSeen.size(), std::size_t(1), PatienceMs);
    QVERIFY(paintsSeen.front() >= 1);

    // Showing the window again makes it draw anew, and the callback must still have run just once.
    window.hide();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, PatienceMs));
    QCoreApplication::processEvents();
    QCOMPARE(paintsSeen.size(), std::size_t(1));
}

int main(int argc, char** argv) {
    // The real application object, so that the error box carries the program's title.
    TApplication application(argc, argv);
    // The tests close and hide windows all the time. By default, closing the last one makes Qt
    // quit the application, which could cut short the event loops that later tests wait in.
    QApplication::setQuitOnLastWindowClosed(false);
    TstToolkit test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_toolkit.moc"
