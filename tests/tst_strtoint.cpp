/*
 * Checks TryStrToInt against three tables: decimal texts, hexadecimal texts, and texts that must
 * give no value. Qt Test fills a table by running the slot whose name ends in _data, then runs the
 * slot of the same name without that ending once per row. Each row's text is kept as a QByteArray
 * and handed over as a std::string, so bytes such as a null or a high byte reach the conversion
 * unchanged. The converting tests check that a value is present before they read it.
 */
#include "toolkit/StrToInt.h"

#include <QTest>

#include <string>

class TstStrToInt : public QObject {
    Q_OBJECT

private slots:
    void convertsDecimal_data();
    void convertsDecimal();
    void convertsHexadecimal_data();
    void convertsHexadecimal();
    void rejects_data();
    void rejects();
};

void TstStrToInt::convertsDecimal_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("value");

    QTest::newRow("plain") << QByteArray("999") << 999;
    QTest::newRow("zero") << QByteArray("0") << 0;
    QTest::newRow("leading zeros") << QByteArray("001") << 1;
    QTest::newRow("leading zeros to seven") << QByteArray("007") << 7;
    QTest::newRow("leading blank") << QByteArray(" 12") << 12;
    QTest::newRow("many leading blanks") << QByteArray("     12") << 12;
    QTest::newRow("plus sign") << QByteArray("+12") << 12;
    QTest::newRow("minus sign") << QByteArray("-12") << -12;
    QTest::newRow("blank then minus") << QByteArray("  -5") << -5;
    QTest::newRow("minus zero one") << QByteArray("-01") << -1;
    QTest::newRow("minus zero five") << QByteArray("-05") << -5;
    QTest::newRow("minus zero") << QByteArray("-0") << 0;
    QTest::newRow("plus zero") << QByteArray("+0") << 0;
    QTest::newRow("largest") << QByteArray("2147483647") << 2147483647;
    QTest::newRow("largest with plus") << QByteArray("+2147483647") << 2147483647;
    // Written as a subtraction because 2147483648 does not fit an int: the literal -2147483648
    // would have a wider type than the column's int.
    QTest::newRow("smallest") << QByteArray("-2147483648") << (-2147483647 - 1);
    QTest::newRow("long run of leading zeros")
        << QByteArray("00000000000000000000000000000000000001") << 1;
    // Leading zeros do not count towards the range. The text has far more digits than any 32-bit
    // number, yet its value is exactly the smallest one.
    QTest::newRow("smallest after many zeros")
        << QByteArray("-000000000000000000002147483648") << (-2147483647 - 1);
}

void TstStrToInt::convertsDecimal() {
    QFETCH(QByteArray, text);
    QFETCH(int, value);

    const std::optional<std::int32_t> converted = TryStrToInt(text.toStdString());
    // A failed QVERIFY leaves the test function, so the dereference below is reached with a value
    // present.
    QVERIFY(converted.has_value());
    QCOMPARE(*converted, value);
}

void TstStrToInt::convertsHexadecimal_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("value");

    QTest::newRow("dollar") << QByteArray("$FF") << 255;
    QTest::newRow("dollar lower case") << QByteArray("$ff") << 255;
    QTest::newRow("dollar mixed case") << QByteArray("$aBcD") << 0xABCD;
    // A bare x marks hexadecimal as well as $ and 0x do: x1F is 1 * 16 + 15 = 31.
    QTest::newRow("x") << QByteArray("x1F") << 31;
    QTest::newRow("capital X") << QByteArray("X1f") << 31;
    QTest::newRow("0x") << QByteArray("0x1") << 1;
    QTest::newRow("0X") << QByteArray("0X10") << 16;
    QTest::newRow("0x zero") << QByteArray("0x0") << 0;
    QTest::newRow("dollar zero") << QByteArray("$0") << 0;
    QTest::newRow("leading blanks") << QByteArray("  $10") << 16;
    QTest::newRow("decimal digits") << QByteArray("$12345678") << 0x12345678;
    // Eight hex digits are taken as a 32-bit pattern, not as a magnitude: 0x9ABCDEF0 is
    // 2596069104, and 2596069104 - 4294967296 = -1698898192.
    QTest::newRow("letter digits, top bit set") << QByteArray("$9abcdef0") << -1698898192;
    QTest::newRow("largest positive") << QByteArray("$7FFFFFFF") << 2147483647;
    QTest::newRow("top bit") << QByteArray("$80000000") << (-2147483647 - 1);
    QTest::newRow("all bits") << QByteArray("$FFFFFFFF") << -1;
    QTest::newRow("all bits after 0x") << QByteArray("0xffffffff") << -1;
    // The limit is eight significant digits, not eight characters. Here the first of nine digits
    // is zero and the rest fit; "$100000000" among the rejected texts has nine that count.
    QTest::newRow("nine digits, one a leading zero") << QByteArray("$0FFFFFFFF") << -1;
    QTest::newRow("many leading zeros") << QByteArray("$000000000FF") << 255;
    QTest::newRow("only zeros") << QByteArray("$0000000000000") << 0;
}

void TstStrToInt::convertsHexadecimal() {
    QFETCH(QByteArray, text);
    QFETCH(int, value);

    const std::optional<std::int32_t> converted = TryStrToInt(text.toStdString());
    QVERIFY(converted.has_value());
    QCOMPARE(*converted, value);
}

void TstStrToInt::rejects_data() {
    QTest::addColumn<QByteArray>("text");

    QTest::newRow("empty") << QByteArray("");
    QTest::newRow("blanks only") << QByteArray("   ");
    QTest::newRow("trailing blank") << QByteArray("12 ");
    QTest::newRow("blank inside") << QByteArray("1 2");
    // Blanks may lead a number, but other white space may not, which sets this conversion apart
    // from strtol.
    QTest::newRow("tab before") << QByteArray("\t12");
    QTest::newRow("line feed before") << QByteArray("\n12");
    QTest::newRow("tab after") << QByteArray("12\t");
    // The length is given because the constructor would otherwise stop at the null and store "12",
    // a text that converts.
    QTest::newRow("null after") << QByteArray("12\0", 3);
    QTest::newRow("letters") << QByteArray("abc");
    QTest::newRow("letter after digits") << QByteArray("12a");
    QTest::newRow("decimal point") << QByteArray("1.0");
    QTest::newRow("exponent") << QByteArray("1e3");
    // Bytes above 127 are negative where char is signed, so a digit test must cope with them. This
    // one is superscript two in Latin-1 and must not count as a digit.
    QTest::newRow("superscript two") << QByteArray("\xB2");
    QTest::newRow("digit then high byte") << QByteArray("1\xE9");

    QTest::newRow("lone plus") << QByteArray("+");
    QTest::newRow("lone minus") << QByteArray("-");
    QTest::newRow("blank then lone minus") << QByteArray(" -");
    QTest::newRow("blank after sign") << QByteArray("- 5");
    QTest::newRow("plus minus") << QByteArray("+-1");
    QTest::newRow("minus plus") << QByteArray("-+1");
    QTest::newRow("double minus") << QByteArray("--1");
    // A sign and a hexadecimal mark exclude each other. Negative values come from hexadecimal
    // through the top bit alone, as in $FFFFFFFF for -1.
    QTest::newRow("minus before dollar") << QByteArray("-$1");
    QTest::newRow("plus before dollar") << QByteArray("+$1");
    QTest::newRow("minus before 0x") << QByteArray("-0x1");
    QTest::newRow("minus before x") << QByteArray("-x1");

    QTest::newRow("lone dollar") << QByteArray("$");
    QTest::newRow("lone x") << QByteArray("x");
    QTest::newRow("lone capital X") << QByteArray("X");
    QTest::newRow("lone 0x") << QByteArray("0x");
    QTest::newRow("lone 0X") << QByteArray("0X");
    QTest::newRow("dollar then minus") << QByteArray("$-1");
    QTest::newRow("dollar then plus") << QByteArray("$+1");
    QTest::newRow("dollar then blank") << QByteArray("$ 1");
    QTest::newRow("hex then trailing blank") << QByteArray("$1 ");
    QTest::newRow("not a hex digit") << QByteArray("$FG");
    QTest::newRow("double dollar") << QByteArray("$$1");
    // Just one zero may stand before the x, so leading zeros are not skipped ahead of the mark.
    QTest::newRow("double zero before x") << QByteArray("00x1");
    QTest::newRow("two marks") << QByteArray("0x0x1");
    QTest::newRow("zero before dollar") << QByteArray("0$1");
    QTest::newRow("hex digits without a mark") << QByteArray("FF");

    // The range is not symmetric: 2147483648 is one too many without a minus, but the same digits
    // after a minus are the smallest value.
    QTest::newRow("one above largest") << QByteArray("2147483648");
    QTest::newRow("one above largest with plus") << QByteArray("+2147483648");
    QTest::newRow("one below smallest") << QByteArray("-2147483649");
    // 4294967308 is 4294967296 + 12, so a 32-bit sum that overflowed unnoticed would come out as a
    // plausible 12.
    QTest::newRow("wraps to 12 in 32 bits") << QByteArray("4294967308");
    // The same trap one size up: 18446744073709551616 + 12 would also leave 12 in a 64-bit sum, so
    // a wider type alone does not replace the range check.
    QTest::newRow("wraps to 12 in 64 bits") << QByteArray("18446744073709551628");
    QTest::newRow("very long run of digits") << QByteArray(400, '9');
    QTest::newRow("very long negative run of digits") << QByteArray("-") + QByteArray(400, '9');
    QTest::newRow("nine significant hex digits") << QByteArray("$100000000");
    QTest::newRow("nine significant hex digits after zeros") << QByteArray("$000123456789");
    QTest::newRow("very long run of hex digits") << QByteArray("$") + QByteArray(400, 'F');
}

void TstStrToInt::rejects() {
    QFETCH(QByteArray, text);

    const std::optional<std::int32_t> converted = TryStrToInt(text.toStdString());
    // On failure the message shows the number that was wrongly returned; value_or gives it
    // something to print even when the optional is empty.
    QVERIFY2(!converted.has_value(), qPrintable(QString::number(converted.value_or(0))));
}

// The tests need no application object, since they handle strings and numbers alone.
QTEST_APPLESS_MAIN(TstStrToInt)
#include "tst_strtoint.moc"
