/*
 * Draws single boxes of the window under a dark Fusion palette and judges their pixels: the ground
 * must match a colour exactly, the text only has to be dark or light enough. Style and palette are
 * set once, before init starts a form for each row. A row fills Edit1 and Edit6, picks the box to
 * look at, and ShownIn reduces its picture to two colours.
 */
#include "support/MainWindow.h"
#include "toolkit/Widgets.h"
#include "ui/Zelmou1.h"

#include <QApplication>
#include <QImage>
#include <QPalette>
#include <QStyleFactory>
#include <QTest>

#include <cstdlib>

namespace {

// A dark desktop theme as Fusion users set it: light text on dark ground.
QPalette DarkPalette() {
    QPalette dark;
    const QColor window(53, 53, 53);
    const QColor base(35, 35, 35);
    dark.setColor(QPalette::Window, window);
    dark.setColor(QPalette::Button, window);
    dark.setColor(QPalette::Base, base);
    dark.setColor(QPalette::AlternateBase, window);
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::BrightText}) {
        dark.setColor(role, QColor(235, 235, 235));
    }
    dark.setColor(QPalette::Highlight, QColor(42, 130, 218));
    dark.setColor(QPalette::HighlightedText, Qt::black);
    return dark;
}

// Adds up the differences of the three channels and ignores alpha, giving 0 to 765. Lime against
// black is 0 + 255 + 0 = 255.
int Distance(QRgb First, QRgb Second) {
    return std::abs(qRed(First) - qRed(Second)) + std::abs(qGreen(First) - qGreen(Second)) +
           std::abs(qBlue(First) - qBlue(Second));
}

// What a box shows inside its frame: the ground right of the text, and the pixel of the text
// that stands out most from it.
struct Shown {
    QRgb Ground;
    QRgb Text;
};

Shown ShownIn(QWidget* Box) {
    const QImage image = Box->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Four pixels are cut off on each side to keep the frame out of the search.
    const QRect inside = image.rect().adjusted(4, 4, -4, -4);
    // The ground is sampled at the right edge, half way down, so the text must be short enough not
    // to reach that point.
    Shown shown{image.pixel(inside.right(), inside.center().y()), 0};
    // Starting at -1 lets the first pixel count even at distance 0, so a box without text reports
    // its ground as the text colour.
    int farthest = -1;
    // Smoothed glyph edges are mixtures of text and ground; the pixel farthest from the ground is
    // the nearest to the pure text colour.
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const int distance = Distance(image.pixel(x, y), shown.Ground);
            if (distance > farthest) {
                farthest = distance;
                shown.Text = image.pixel(x, y);
            }
        }
    }
    return shown;
}

} // namespace

class TstDarkPalette : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void textStaysReadable_data();
    void textStaysReadable();

private:
    MainWindowFixture form;
};

void TstDarkPalette::initTestCase() {
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(DarkPalette());
}

void TstDarkPalette::init() {
    form.Start();
    QVERIFY(form.Show());
}

void TstDarkPalette::cleanup() {
    form.Finish();
}

void TstDarkPalette::textStaysReadable_data() {
    // clang-format off
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("edit1");
    QTest::addColumn<QString>("grades");
    QTest::addColumn<QColor>("ground");
    QTest::addColumn<bool>("darkText");

    const QColor lime(0, 255, 0);
    const QColor lightRed(255, 170, 170);
    const QColor paletteBase = DarkPalette().color(QPalette::Base);
    QTest::newRow("black on lime") << "Edit1" << "tk" << "" << lime << true;
    QTest::newRow("black on light red") << "Edit1" << "tkx" << "" << lightRed << true;
    // The x makes Edit1 invalid, so the typed 1 stays in Edit6 and there is text to look at.
    QTest::newRow("grade field keeps the palette") << "Edit6"
                                                   << "tkx"
                                                   << "1" << paletteBase << false;
    // With Edit1 valid, the keys 1 and 2 are committed at once and give Memo1 its text.
    QTest::newRow("history list keeps the palette") << "Memo1"
                                                    << "tk"
                                                    << "12" << paletteBase << false;
    // clang-format on
}

void TstDarkPalette::textStaysReadable() {
    QFETCH(QString, box);
    QFETCH(QString, edit1);
    QFETCH(QString, grades);
    QFETCH(QColor, ground);
    QFETCH(bool, darkText);

    // Edit1 has to be set before the keys are sent, since its validity decides whether the grades
    // stay in Edit6 or go to Memo1.
    form->Edit1->SetText(edit1.toStdString());
    QTest::keyClicks(WidgetOf(*form->Edit6), grades);
    QWidget* shownBox = box == "Edit1"   ? WidgetOf(*form->Edit1)
                        : box == "Edit6" ? WidgetOf(*form->Edit6)
                                         : WidgetOf(*form->Memo1);

    const Shown shown = ShownIn(shownBox);
    QCOMPARE(QColor(shown.Ground), ground);
    // Full-strength strokes of the text: near black, or near the palette's light text.
    const int textGrey = qGray(shown.Text);
    if (darkText) {
        QVERIFY2(textGrey < 90, qPrintable(QColor(shown.Text).name()));
    } else {
        QVERIFY2(textGrey > 170, qPrintable(QColor(shown.Text).name()));
    }
}

QTEST_MAIN(TstDarkPalette)
#include "tst_darkpalette.moc"
