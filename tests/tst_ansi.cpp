/*
 * Checks the conversion between Qt's UTF-16 text and single bytes in the Windows-1252 layout, in
 * both directions. Bytes must survive the way to text and back, while a character without a byte
 * becomes a question mark, which FitsAnsi reports as not fitting. The _data functions fill tables
 * that the test function of the same name runs through row by row. The last tests cover multi-line
 * text, once with CR LF breaks and once with exactly one byte for a character, where a character
 * without a byte leaves no result at all.
 */
#include "toolkit/widgets/Ansi.h"

#include <QTest>

#include <string>
#include <string_view>

using namespace std::string_view_literals;

namespace {

// Builds the text from raw UTF-16 code units, so a lone surrogate or a null character stays as
// written.
QString FromUnits(std::u16string_view Units) {
    // The length comes from the view and not from a terminating null, so "a\0b" keeps its three
    // units. The cast relies on QChar being a single 16-bit unit like char16_t.
    return QString(reinterpret_cast<const QChar*>(Units.data()),
                   static_cast<qsizetype>(Units.size()));
}

// Takes 0 to 255. The constructor with a count makes byte 0 a string of one null character, where
// one from a C string would be empty.
std::string OneByte(int Byte) {
    return std::string(1, static_cast<char>(Byte));
}

// The five bytes to which Windows-1252 gives no character. The tests expect them to map to the
// control character of the same number, 0x81 to U+0081, unlike the other 27 bytes from 0x80 to
// 0x9F.
bool IsUnassignedByte(int Byte) {
    return Byte == 0x81 || Byte == 0x8D || Byte == 0x8F || Byte == 0x90 || Byte == 0x9D;
}

} // namespace

class TstAnsi : public QObject {
    Q_OBJECT

private slots:
    void everyByteRoundTrips_data();
    void everyByteRoundTrips();
    void allBytesRoundTripInOneText();
    void c1RangeBytes_data();
    void c1RangeBytes();
    void c1ControlsWithoutAByteDoNotFit_data();
    void c1ControlsWithoutAByteDoNotFit();
    void convertsText_data();
    void convertsText();
    void convertsLines_data();
    void convertsLines();
    void charactersOneForOne_data();
    void charactersOneForOne();
};

void TstAnsi::everyByteRoundTrips_data() {
    QTest::addColumn<int>("byte");

    // The counter is an int because an 8-bit one would wrap from 0xFF to 0 and the loop would not
    // end.
    for (int byte = 0; byte <= 0xFF; ++byte) {
        QTest::addRow("0x%02X", byte) << byte;
    }
}

void TstAnsi::everyByteRoundTrips() {
    QFETCH(int, byte);

    const QString character = FromAnsi(OneByte(byte));
    QCOMPARE(character.size(), 1);
    QVERIFY(FitsAnsi(character));
    QCOMPARE(ToAnsi(character), OneByte(byte));
    QCOMPARE(AnsiOnly(character), character);
    // Here the character has the byte's own number, as 0xE9 gives U+00E9. The other bytes, such as
    // 0x80 for U+20AC, have their characters listed in c1RangeBytes_data.
    if (byte < 0x80 || byte > 0x9F || IsUnassignedByte(byte)) {
        QCOMPARE(character.front().unicode(), byte);
    }
}

void TstAnsi::allBytesRoundTripInOneText() {
    std::string allBytes;
    for (int byte = 0; byte <= 0xFF; ++byte) {
        allBytes += OneByte(byte);
    }

    // In one text the null character comes first and 0x0D stands right before 0x0A, so a
    // conversion that stops at a null or merges a line break would change the size.
    const QString text = FromAnsi(allBytes);
    QCOMPARE(text.size(), 256);
    QVERIFY(FitsAnsi(text));
    QCOMPARE(ToAnsi(text), allBytes);
    QCOMPARE(AnsiOnly(text), text);
}

// One row for each byte from 0x80 to 0x9F, the range in which Windows-1252 differs from Latin-1.
void TstAnsi::c1RangeBytes_data() {
    QTest::addColumn<int>("byte");
    QTest::addColumn<int>("character");

    QTest::newRow("euro sign") << 0x80 << 0x20AC;
    QTest::newRow("unassigned 0x81") << 0x81 << 0x0081;
    QTest::newRow("low single quote") << 0x82 << 0x201A;
    QTest::newRow("f with hook") << 0x83 << 0x0192;
    QTest::newRow("low double quote") << 0x84 << 0x201E;
    QTest::newRow("ellipsis") << 0x85 << 0x2026;
    QTest::newRow("dagger") << 0x86 << 0x2020;
    QTest::newRow("double dagger") << 0x87 << 0x2021;
    QTest::newRow("circumflex") << 0x88 << 0x02C6;
    QTest::newRow("per mille") << 0x89 << 0x2030;
    QTest::newRow("S with caron") << 0x8A << 0x0160;
    QTest::newRow("single left angle quote") << 0x8B << 0x2039;
    QTest::newRow("OE ligature") << 0x8C << 0x0152;
    QTest::newRow("unassigned 0x8D") << 0x8D << 0x008D;
    QTest::newRow("Z with caron") << 0x8E << 0x017D;
    QTest::newRow("unassigned 0x8F") << 0x8F << 0x008F;
    QTest::newRow("unassigned 0x90") << 0x90 << 0x0090;
    QTest::newRow("left single quote") << 0x91 << 0x2018;
    QTest::newRow("right single quote") << 0x92 << 0x2019;
    QTest::newRow("left double quote") << 0x93 << 0x201C;
    QTest::newRow("right double quote") << 0x94 << 0x201D;
    QTest::newRow("bullet") << 0x95 << 0x2022;
    QTest::newRow("en dash") << 0x96 << 0x2013;
    QTest::newRow("em dash") << 0x97 << 0x2014;
    QTest::newRow("small tilde") << 0x98 << 0x02DC;
    QTest::newRow("trade mark") << 0x99 << 0x2122;
    QTest::newRow("s with caron") << 0x9A << 0x0161;
    QTest::newRow("single right angle quote") << 0x9B << 0x203A;
    QTest::newRow("oe ligature") << 0x9C << 0x0153;
    QTest::newRow("unassigned 0x9D") << 0x9D << 0x009D;
    QTest::newRow("z with caron") << 0x9E << 0x017E;
    QTest::newRow("Y with diaeresis") << 0x9F << 0x0178;
}

void TstAnsi::c1RangeBytes() {
    QFETCH(int, byte);
    QFETCH(int, character);

    const QString text(QChar(static_cast<char16_t>(character)));
    // Both directions are held against the table, since a round trip alone would also pass with
    // two characters swapped.
    QCOMPARE(FromAnsi(OneByte(byte)), text);
    QCOMPARE(ToAnsi(text), OneByte(byte));
    QVERIFY(FitsAnsi(text));
}

void TstAnsi::c1ControlsWithoutAByteDoNotFit_data() {
    QTest::addColumn<int>("character");

    // Leaves the 27 control characters whose number is a byte for something else. U+0080 written
    // as 0x80 would read back as the euro sign, so it has to count as not fitting.
    for (int character = 0x80; character <= 0x9F; ++character) {
        if (!IsUnassignedByte(character)) {
            QTest::addRow("U+%04X", character) << character;
        }
    }
}

void TstAnsi::c1ControlsWithoutAByteDoNotFit() {
    QFETCH(int, character);

    const QString text(QChar(static_cast<char16_t>(character)));
    QVERIFY(!FitsAnsi(text));
    QCOMPARE(ToAnsi(text), "?");
    QCOMPARE(AnsiOnly(text), "?");
}

// The ansi column is what ToAnsi gives, and fitted is the same result as text, from AnsiOnly. A
// question mark that was in the text already leaves fits true; only a replaced character makes it
// false.
void TstAnsi::convertsText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("ansi");
    QTest::addColumn<QString>("fitted");
    QTest::addColumn<bool>("fits");

    QTest::newRow("empty") << QString() << QByteArray() << QString() << true;
    QTest::newRow("plain") << QString("Zelmo 12") << QByteArray("Zelmo 12") << QString("Zelmo 12")
                           << true;
    // The byte array needs its length of 3, or it would end at the null character.
    QTest::newRow("null character inside")
        << FromUnits(u"a\0b"sv) << QByteArray("a\0b", 3) << FromUnits(u"a\0b"sv) << true;
    QTest::newRow("question mark kept") << QString("?") << QByteArray("?") << QString("?") << true;
    QTest::newRow("e acute is one byte")
        << FromUnits(u"\u00E9") << QByteArray("\xE9") << FromUnits(u"\u00E9") << true;
    QTest::newRow("no-break space")
        << FromUnits(u"\u00A0") << QByteArray("\xA0") << FromUnits(u"\u00A0") << true;
    QTest::newRow("y with diaeresis, last byte")
        << FromUnits(u"\u00FF") << QByteArray("\xFF") << FromUnits(u"\u00FF") << true;
    QTest::newRow("euro sign") << FromUnits(u"\u20AC") << QByteArray("\x80") << FromUnits(u"\u20AC")
                               << true;
    // A hex escape runs on through all hex digits that follow. Here a space, an "o" or the closing
    // quote ends each one.
    QTest::newRow("punctuation among plain text")
        << FromUnits(u"\u20AC 10 \u2013 \u201Cok\u201D") << QByteArray("\x80 10 \x96 \x93ok\x94")
        << FromUnits(u"\u20AC 10 \u2013 \u201Cok\u201D") << true;
    QTest::newRow("a with ogonek")
        << FromUnits(u"\u0105") << QByteArray("?") << QString("?") << false;
    QTest::newRow("a with ogonek among fitting text")
        << FromUnits(u"\u00E9\u0105\u00E9") << QByteArray("\xE9?\xE9")
        << FromUnits(u"\u00E9?\u00E9") << false;
    QTest::newRow("first above the byte range")
        << FromUnits(u"\u0100") << QByteArray("?") << QString("?") << false;
    // The accent is not first joined with the e, although the composed character would fit: two
    // characters go in and two bytes come out.
    QTest::newRow("combining accent is its own character")
        << FromUnits(u"e\u0301") << QByteArray("e?") << QString("e?") << false;
    QTest::newRow("replacement character")
        << FromUnits(u"\uFFFD") << QByteArray("?") << QString("?") << false;
    // An emoji is two UTF-16 units but one character, so it gives one question mark and not two.
    QTest::newRow("emoji") << FromUnits(u"\U0001F600") << QByteArray("?") << QString("?") << false;
    QTest::newRow("emoji between letters")
        << FromUnits(u"a\U0001F600b") << QByteArray("a?b") << QString("a?b") << false;
    QTest::newRow("two emoji") << FromUnits(u"\U0001F600\U0001F44D") << QByteArray("??")
                               << QString("??") << false;
    QTest::newRow("emoji then e acute")
        << FromUnits(u"\U0001F600\u00E9") << QByteArray("?\xE9") << FromUnits(u"?\u00E9") << false;
    QTest::newRow("lone high surrogate")
        << FromUnits(u"\xD83D") << QByteArray("?") << QString("?") << false;
    QTest::newRow("lone low surrogate")
        << FromUnits(u"\xDE00") << QByteArray("?") << QString("?") << false;
    // The search for the second half of a pair has to stop at the end of the text.
    QTest::newRow("high surrogate at the end")
        << FromUnits(u"a\xD83D") << QByteArray("a?") << QString("a?") << false;
    // A high surrogate without its partner is replaced alone, and the letter after it is kept.
    QTest::newRow("high surrogate before a letter")
        << FromUnits(u"\xD83Dz") << QByteArray("?z") << QString("?z") << false;
    QTest::newRow("surrogates in reverse order")
        << FromUnits(u"\xDE00\xD83D") << QByteArray("??") << QString("??") << false;
    // The first unit has no partner, since another high surrogate follows it; the second and third
    // form a pair. Three units therefore give two question marks.
    QTest::newRow("lone high surrogate before a pair")
        << FromUnits(u"\xD83D\xD83D\xDE00") << QByteArray("??") << QString("??") << false;
}

void TstAnsi::convertsText() {
    QFETCH(QString, text);
    QFETCH(QByteArray, ansi);
    QFETCH(QString, fitted);
    QFETCH(bool, fits);

    QCOMPARE(QByteArray::fromStdString(ToAnsi(text)), ansi);
    QCOMPARE(FitsAnsi(text), fits);
    QCOMPARE(AnsiOnly(text), fitted);
    // The sizes agree even for an emoji, because its two units have become one question mark in
    // the fitted text.
    QCOMPARE(AnsiOnly(text).size(), ansi.size());
    // Reading the bytes back gives the fitted text and not the original: a replaced character is
    // lost.
    QCOMPARE(FromAnsi(ansi.toStdString()), fitted);
}

void TstAnsi::convertsLines_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("ansi");

    QTest::newRow("empty") << QString() << QByteArray();
    // U+2029 is the paragraph separator, which Qt puts for a line break in text selected from a
    // document. Each one becomes CR LF.
    QTest::newRow("two lines") << FromUnits(u"one\u2029two\u2029") << QByteArray("one\r\ntwo\r\n");
    QTest::newRow("last line without a break")
        << FromUnits(u"one\u2029two") << QByteArray("one\r\ntwo");
    QTest::newRow("blank lines") << FromUnits(u"\u2029\u2029") << QByteArray("\r\n\r\n");
    QTest::newRow("euro before a break") << FromUnits(u"\u20AC\u2029") << QByteArray("\x80\r\n");
    // Only the separator is converted. The CR before it stays, so the result is CR CR LF.
    QTest::newRow("a CR of its own") << FromUnits(u"\r\u2029") << QByteArray("\r\r\n");
}

// The text of a multi-line box as ANSI lines.
void TstAnsi::convertsLines() {
    QFETCH(QString, text);
    QFETCH(QByteArray, ansi);

    QCOMPARE(QByteArray::fromStdString(ToAnsiLines(text)), ansi);
}

void TstAnsi::charactersOneForOne_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("ansi");
    QTest::addColumn<bool>("fits");

    QTest::newRow("empty") << QString() << QByteArray() << true;
    // A break is a single LF here, so "two" starts at position 4 in the text and in the bytes
    // alike.
    QTest::newRow("two lines") << FromUnits(u"one\u2029two\u2029") << QByteArray("one\ntwo\n")
                               << true;
    QTest::newRow("euro and no-break space")
        << FromUnits(u"\u20AC\u00A0\u2029\u0178") << QByteArray("\x80\xA0\n\x9F") << true;
    QTest::newRow("an unassigned byte's control character")
        << FromUnits(u"a\u0081") << QByteArray("a\x81") << true;
    // One character without a byte refuses the whole text instead of turning into a question mark.
    // The ansi column is not looked at in such a row.
    QTest::newRow("a mark without a byte") << FromUnits(u"a\u200Eb") << QByteArray() << false;
    QTest::newRow("a surrogate pair") << FromUnits(u"a\U0001F600") << QByteArray() << false;
}

// A byte for each character, so that a position in the text is one in the bytes; the lines
// come out with CR LF for a file and as UTF-8 for the clipboard, as the text itself would.
void TstAnsi::charactersOneForOne() {
    QFETCH(QString, text);
    QFETCH(QByteArray, ansi);
    QFETCH(bool, fits);

    const auto bytes = ToAnsiCharacters(text);
    QCOMPARE(bytes.has_value(), fits);
    // Without a value there is nothing to compare, and the lines below read it.
    if (!fits) {
        return;
    }
    QCOMPARE(QByteArray::fromStdString(*bytes), ansi);
    // Both ways to the bytes of a file must agree: "one\ntwo\n" becomes "one\r\ntwo\r\n", just as
    // ToAnsiLines makes it from the text.
    QCOMPARE(QByteArray::fromStdString(WithCrLf(*bytes)),
             QByteArray::fromStdString(ToAnsiLines(text)));
    // Byte 0x80 has to come out as the three UTF-8 bytes of the euro sign. The expected text is
    // made on a copy, since replace changes the string it is called on.
    QCOMPARE(Utf8FromAnsi(*bytes),
             QString(text).replace(QChar::ParagraphSeparator, u'\n').toUtf8());
    QCOMPARE(FromAnsi(std::string_view(*bytes)),
             QString(text).replace(QChar::ParagraphSeparator, u'\n'));
}

QTEST_APPLESS_MAIN(TstAnsi)
#include "tst_ansi.moc"
