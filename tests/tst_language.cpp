/*
 * Checks which texts change when Qt's translations are installed for a locale. Each test installs
 * them first, then builds a new form and reads its texts, since the form must be made with the
 * translations in place. One test compares the first context menu entry of two edit boxes, the
 * other the window title and button texts, which must remain English. Rows whose translation file
 * is absent from Qt's folder are skipped.
 */
#include "toolkit/Widgets.h"
#include "toolkit/desktop/QtTranslations.h"
#include "toolkit/widgets/DialogBoxes.h"
#include "ui/Zelmou1.h"

#include <QFile>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTranslator>

#include <memory>

namespace {

// The first item of a box's context menu, Undo, without its shortcut.
template <class Box> QString FirstMenuItem(QWidget* Widget) {
    // A widget of another class gives null and so an empty text, which fails the caller's
    // comparison instead of crashing.
    auto* box = qobject_cast<Box*>(Widget);
    if (box == nullptr) {
        return {};
    }
    // The caller owns the menu Qt creates here, so the pointer deletes it.
    const std::unique_ptr<QMenu> menu(box->createStandardContextMenu());
    return menu->actions().isEmpty() ? QString()
                                     : menu->actions().constFirst()->text().section('\t', 0, 0);
}

bool QtHasTranslations(const QString& Locale) {
    // Only the language part names the file: de_CH gives de, hence qtbase_de.qm.
    const QString language = QLocale(Locale).name().section('_', 0, 0);
    return QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_" +
                         language + ".qm");
}

QStringList ButtonTexts(const QWidget& Window) {
    QStringList texts;
    for (const QPushButton* button : Window.findChildren<QPushButton*>()) {
        texts << button->text();
    }
    return texts;
}

} // namespace

// Qt's own texts follow the user's language where Qt has it; the program's stay as they are.
class TstLanguage : public QObject {
    Q_OBJECT

private slots:
    void qtTextsFollowTheLanguage_data();
    void qtTextsFollowTheLanguage();
    void programTextsStay_data();
    void programTextsStay();
};

void TstLanguage::qtTextsFollowTheLanguage_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("translated");
    QTest::addColumn<QString>("undo");
    QTest::newRow("Russian") << "ru_RU" << true << QString("&Отменить действие");
    QTest::newRow("German") << "de_DE" << true << QString("&Rückgängig");
    QTest::newRow("Swiss German takes German") << "de_CH" << true << QString("&Rückgängig");
    // Read after the translated rows: a translation taken out again leaves nothing behind.
    QTest::newRow("the C locale has none") << "C" << false << QString("&Undo");
    QTest::newRow("Portugal's Portuguese has none, only Brazil's")
        << "pt_PT" << false << QString("&Undo");
}

void TstLanguage::qtTextsFollowTheLanguage() {
    QFETCH(QString, locale);
    QFETCH(bool, translated);
    QFETCH(QString, undo);
    // Rows that expect no translation run even without the files, since they expect a null
    // translator.
    if (translated && !QtHasTranslations(locale)) {
        QSKIP("Qt's translations are not installed (scripts/install-deps.sh test installs them)");
    }
    // The translator works only while this pointer holds it, because its destructor removes it
    // from the application. Being declared before the form, it outlives it.
    const std::unique_ptr<QTranslator> translations = InstallQtTranslations(QLocale(locale));
    QCOMPARE(translations != nullptr, translated);
    TZelmof1 form;
    QCOMPARE(FirstMenuItem<QLineEdit>(WidgetOf(*form.Edit6)), undo);
    QCOMPARE(FirstMenuItem<QPlainTextEdit>(WidgetOf(*form.Memo1)), undo);
}

void TstLanguage::programTextsStay_data() {
    QTest::addColumn<QString>("locale");
    QTest::newRow("Russian") << "ru_RU";
    QTest::newRow("German") << "de_DE";
}

void TstLanguage::programTextsStay() {
    QFETCH(QString, locale);
    if (!QtHasTranslations(locale)) {
        QSKIP("Qt's translations are not installed (scripts/install-deps.sh test installs them)");
    }
    const std::unique_ptr<QTranslator> translations = InstallQtTranslations(QLocale(locale));
    // Without a translator, English texts would prove nothing.
    QVERIFY(translations != nullptr);
    TZelmof1 form;
    const QWidget* window = WindowOf(form);
    QCOMPARE(window->windowTitle(), "Zelmof1");
    QCOMPARE(ButtonTexts(*window), QStringList({"&Save", "&Quit", "&Remove Last"}));
    // The box is only built and read, never run, so nothing waits for an answer.
    const std::unique_ptr<QMessageBox> question =
        CreateConfirmBox("Performance history has changed.");
    QCOMPARE(question->windowTitle(), "Confirm");
    QCOMPARE(ButtonTexts(*question), QStringList({"&Yes", "&No", "Cancel"}));
}

QTEST_MAIN(TstLanguage)
#include "tst_language.moc"
