/*
 * Reads the main window as a screen reader does, through Qt's accessibility interfaces, and
 * compares roles, names, descriptions, relations and the invisible state. Each test function gets
 * a new window from init and gives it up in cleanup, which also fails the test if an error box was
 * shown. The tests change the form by key events or by setting a caption, then ask the interface
 * of the control for its texts again.
 */
#include "support/MainWindow.h"
#include "toolkit/Widgets.h"
#include "ui/Zelmou1.h"

#include <QAccessible>
#include <QLineEdit>
#include <QList>
#include <QTest>

namespace {

QAccessibleInterface* ReaderView(const TControl& Control) {
    return QAccessible::queryAccessibleInterface(WidgetOf(Control));
}

QString DescriptionOf(const TControl& Control) {
    return ReaderView(Control)->text(QAccessible::Description);
}

// Keeps only the interface of each pair, so that a result compares directly with a list of
// expected interfaces and an extra relation fails too.
QList<QAccessibleInterface*> Related(const TControl& Control, QAccessible::Relation Relation) {
    QList<QAccessibleInterface*> related;
    for (const auto& [other, relation] : ReaderView(Control)->relations(Relation)) {
        related << other;
    }
    return related;
}

// Number must be 1 to 5, since it indexes the array less one: 4 gives fields[3], which is Edit4.
TEdit* CodeField(const TZelmof1& Form, int Number) {
    TEdit* const fields[] = {Form.Edit1, Form.Edit2, Form.Edit3, Form.Edit4, Form.Edit5};
    return fields[Number - 1];
}

void Retype(TEdit* Field, const QString& Text) {
    auto* box = qobject_cast<QLineEdit*>(WidgetOf(*Field));
    box->setFocus(Qt::OtherFocusReason);
    // With everything selected, one Delete empties the field whatever it held. An empty Text then
    // types nothing, which is how the "emptied" rows leave it.
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClicks(box, Text);
}

} // namespace

class TstAccessibility : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void windowIsAFrame();
    void wrongLengthIsDescribed_data();
    void wrongLengthIsDescribed();
    void warningIsTiedToTheGradeField();
    void warningIsAnnouncedAsAnAlert();

private:
    MainWindowFixture form;
};

void TstAccessibility::init() {
    form.Start();
    QVERIFY(form.Show());
}

void TstAccessibility::cleanup() {
    form.Finish();
}

void TstAccessibility::windowIsAFrame() {
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(WindowOf(*form));
    QCOMPARE(window->role(), QAccessible::Window);
    QCOMPARE(window->text(QAccessible::Name), "Zelmof1");
    QCOMPARE(window->parent()->role(), QAccessible::Application);
}

void TstAccessibility::wrongLengthIsDescribed_data() {
    // clang-format off
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("description");

    // This needs a field that takes more characters than it wants: cut to "tk", the text would
    // have the right length and the ordinary description.
    QTest::newRow("Edit1 with a third character") << 1 << "tkx"
                                                  << "Wrong length: needs 2 characters";
    // The field passes through no and one character on the way to "zz", so the ordinary
    // description has to come back after a wrong length.
    QTest::newRow("Edit1 back at two") << 1 << "zz"
                                       << "First part of the record's code, 2 characters";
    QTest::newRow("Edit2 short") << 2 << "f0" << "Wrong length: needs 3 characters";
    QTest::newRow("Edit3 emptied") << 3 << "" << "Wrong length: needs 2 characters";
    QTest::newRow("Edit4 emptied") << 4 << "" << "Wrong length: needs 1 character";
    // A blank counts as a character: the length decides, not what is typed.
    QTest::newRow("Edit4 blank") << 4 << " " << "Fourth part of the record's code, 1 character";
    QTest::newRow("Edit5 four digits") << 5 << "0011" << "Wrong length: needs 3 characters";
    // clang-format on
}

void TstAccessibility::wrongLengthIsDescribed() {
    QFETCH(int, field);
    QFETCH(QString, text);
    QFETCH(QString, description);

    Retype(CodeField(*form, field), text);
    QCOMPARE(DescriptionOf(*CodeField(*form, field)), description);
}

void TstAccessibility::warningIsTiedToTheGradeField() {
    QAccessibleInterface* warning = ReaderView(*form->laWarn);
    QAccessibleInterface* grade = ReaderView(*form->Edit6);
    // The relation is checked from both ends. Interfaces can be compared as pointers because Qt
    // keeps one for an object and returns it again on the next query.
    QCOMPARE(Related(*form->laWarn, QAccessible::Labelled), QList{grade});
    QCOMPARE(Related(*form->Edit6, QAccessible::Label), QList{warning});
    // Tied to a field, a "&" in the caption would turn into an access key: it stays a "&".
    form->laWarn->SetCaption("a&b");
    QCOMPARE(warning->text(QAccessible::Name), "a&b");

    QTest::keyClick(WidgetOf(*form->Edit6), 'x');
    QCOMPARE(warning->text(QAccessible::Name), "Only a,b,c,d or e allowed");
    // The field keeps its own name: the warning is related to it, not read as its name.
    QCOMPARE(grade->text(QAccessible::Name), "Grade");
}

// The warning is an alert, which a screen reader announces as it shows. While empty it has no
// name, however it is drawn, and is not shown to a screen reader.
void TstAccessibility::warningIsAnnouncedAsAnAlert() {
    QAccessibleInterface* warning = ReaderView(*form->laWarn);
    QCOMPARE(warning->role(), QAccessible::AlertMessage);
    QCOMPARE(warning->text(QAccessible::Name), "");
    QVERIFY(warning->state().invisible);

    QTest::keyClick(WidgetOf(*form->Edit6), 'x');
    QCOMPARE(warning->text(QAccessible::Name), "Only a,b,c,d or e allowed");
    QVERIFY(!warning->state().invisible);

    // An allowed letter takes the warning away again, back to the empty name and invisible state
    // it started with.
    QTest::keyClick(WidgetOf(*form->Edit6), 'a');
    QCOMPARE(warning->text(QAccessible::Name), "");
    QVERIFY(warning->state().invisible);
}

QTEST_MAIN(TstAccessibility)
#include "tst_accessibility.moc"
