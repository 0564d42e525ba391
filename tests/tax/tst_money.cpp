// Text and spin-box values becoming fen: the one conversion every page uses.

#include "money.h"
#include "testsupport.h"

#include <QtTest>

using namespace Qt::StringLiterals;

// Registers MoneyParse as a metatype so it can serve as a QTest data column.
Q_DECLARE_METATYPE(MoneyParse)

class TestMoney : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parse_data();
    void parse();
    void spinBoxValues_data();
    void spinBoxValues();
};

void TestMoney::parse_data()
{
    // Each row gives input text, expected status and expected fen. Every rejected input expects 0
    // fen.
    QTest::addColumn<QString>("text");
    QTest::addColumn<MoneyParse>("status");
    QTest::addColumn<qint64>("fen");

    const auto ok = MoneyParse::Ok;
    const auto nan = MoneyParse::NotANumber;
    // 0.29×100 as a double is just under 29, so expecting 29 shows the digits are converted
    // exactly.
    QTest::newRow("binary trap 0.29") << u"0.29"_s << ok << qint64(29);
    QTest::newRow("grouped") << u"8,000.00"_s << ok << qint64(800000);
    QTest::newRow("grouped millions") << u"-1,234,567.8"_s << ok << qint64(-123456780);
    QTest::newRow("integer") << u"3500"_s << ok << qint64(350000);
    // Digits past the second decimal are dropped, not rounded, for both signs.
    QTest::newRow("cut toward zero") << u"12.349"_s << ok << qint64(1234);
    QTest::newRow("negative cut toward zero") << u"-12.349"_s << ok << qint64(-1234);
    QTest::newRow("below a fen") << u"0.009"_s << ok << qint64(0);
    QTest::newRow("leading point") << u".5"_s << ok << qint64(50);
    QTest::newRow("trailing point") << u"7."_s << ok << qint64(700);
    QTest::newRow("plus and blanks") << u"  +42.10 "_s << ok << qint64(4210);
    QTest::newRow("leading zeros") << u"000123.4500"_s << ok << qint64(12345);
    QTest::newRow("exponent") << u"1.5e3"_s << ok << qint64(150000);
    QTest::newRow("negative exponent") << u"123E-2"_s << ok << qint64(123);
    QTest::newRow("many fraction digits") << u"1.99999999999999999999999"_s << ok << qint64(199);
    // These rows show MaxMoneyFen equals 999,999,999,999,999 fen, and one more integer digit is
    // OutOfRange.
    QTest::newRow("largest") << u"9999999999999.99"_s << ok << MaxMoneyFen;
    QTest::newRow("too large") << u"10000000000000"_s << MoneyParse::OutOfRange << qint64(0);
    // A huge exponent reports OutOfRange, while a tiny one gives Ok with 0.
    QTest::newRow("absurd exponent") << u"1e999999999999"_s << MoneyParse::OutOfRange << qint64(0);
    QTest::newRow("tiny exponent") << u"1e-999999999999"_s << ok << qint64(0);
    QTest::newRow("empty") << QString() << MoneyParse::Empty << qint64(0);
    QTest::newRow("blank") << u"   "_s << MoneyParse::Empty << qint64(0);
    QTest::newRow("words") << u"abc"_s << nan << qint64(0);
    QTest::newRow("trailing text") << u"12元"_s << nan << qint64(0);
    QTest::newRow("lone sign") << u"-"_s << nan << qint64(0);
    QTest::newRow("lone point") << u"."_s << nan << qint64(0);
    // Grouping commas are accepted only before the point and only singly, never leading.
    QTest::newRow("two points") << u"1.2.3"_s << nan << qint64(0);
    QTest::newRow("comma after point") << u"1.2,3"_s << nan << qint64(0);
    QTest::newRow("leading comma") << u",100"_s << nan << qint64(0);
    QTest::newRow("double comma") << u"1,,000"_s << nan << qint64(0);
    QTest::newRow("bare exponent") << u"1e"_s << nan << qint64(0);
}

void TestMoney::parse()
{
    QFETCH(QString, text);
    QFETCH(MoneyParse, status);
    QFETCH(qint64, fen);
    // Presetting -1 shows that a rejected parse writes 0 rather than leaving the output untouched.
    qint64 value = -1;
    QCOMPARE(parseMoney(text, &value), status);
    QCOMPARE(value, fen);
    // moneyTextToFen must agree with parseMoney's value in every row, including rejected ones.
    QCOMPARE(moneyTextToFen(text), fen);
}

// yuanToFen rounds to the nearest fen, clamps large values to MaxMoneyFen, and maps NaN to 0.
void TestMoney::spinBoxValues_data()
{
    QTest::addColumn<double>("yuan");
    QTest::addColumn<qint64>("fen");
    QTest::newRow("0.29 rounds to the nearest fen") << 0.29 << qint64(29);
    QTest::newRow("0.57 is 56.99… in binary") << 0.57 << qint64(57);
    QTest::newRow("largest spin box value") << 999999999.99 << qint64(99999999999);
    QTest::newRow("negative") << -3.3 << qint64(-330);
    QTest::newRow("clamped") << 1e300 << MaxMoneyFen;
    QTest::newRow("nan") << std::nan("") << qint64(0);
}

void TestMoney::spinBoxValues()
{
    QFETCH(double, yuan);
    QFETCH(qint64, fen);
    QCOMPARE(yuanToFen(yuan), fen);
}

VARO_TEST_CORE_MAIN(TestMoney)
#include "tst_money.moc"
