// A workbook cell as the sheet grids show it: texts by number format, dates
// of both date systems, format codes of the workbook's own formats, and the
// alignment and font a cell carries.

#include "book.h"
#include "celltext.h"
#include "testsupport.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using namespace workbook;

namespace {

QString fixture(const char *name)
{
    // FIXTURES_DIR must expand to a string literal, since it is joined with "/" by literal
    // concatenation.
    return QStringLiteral(FIXTURES_DIR "/") + QString::fromUtf8(name);
}

std::unique_ptr<Book> loaded(const QString &name)
{
    auto book = createBook(fixture(name.toUtf8().constData()));
    // A failed load only warns and still returns the book, so the test then fails on its
    // comparisons, with the file name and error already logged.
    if (!book->load(fixture(name.toUtf8().constData())))
        qWarning("%s: %s", qPrintable(name), qPrintable(book->errorMessage()));
    return book;
}

// The texts of column A of the number format workbooks, one per row: the
// built-in ids first, then the workbook's own format codes.
QStringList numberFormatTexts(bool dates1904)
{
    // In the 1904 system the same serial reads 1462 days later, as dateUnpack_data shows for
    // 40787: 2011-09-01 becomes 2015-09-02.
    const QString day = dates1904 ? u"2015-09-02"_s : u"2011-09-01"_s;
    const QString monthDay = dates1904 ? u"9/2"_s : u"9/1"_s;
    const QString yearMonth = dates1904 ? u"2015-9"_s : u"2011-9"_s;
    // Plain numbers and times are the same in both systems; only the date parts depend on
    // dates1904.
    return {
        u"1234.5 1001"_s, u"1235 1001"_s, u"1234.57 1001"_s, u"1,234,568 1001"_s, u"-1,234.57 1001"_s,
        u"1,500 1001"_s, u"1,500 1001"_s, u"1,234.50 1001"_s, u"-1,234.50 1001"_s, u"0.16 1001"_s,
        u"0.1235 1001"_s, day + u" 1004"_s, day + u" 1004"_s, monthDay + u" 1004"_s, yearMonth + u" 1004"_s,
        u"6:00 PM 1005"_s, u"6:00:00 PM 1005"_s, u"12:00 1005"_s, u"12:00:00 1005"_s,
        day + u" 12:00 1003"_s, u"18:00 1005"_s, u"06:00:00 1005"_s, u"00:00:10.627 1005"_s,
        // yyyy"年"m"月"d"日", yyyy"年"m"月", m"月"d"日", h"时"mm"分"ss"秒"
        day + u" 1004"_s, yearMonth + u" 1004"_s, monthDay + u" 1004"_s, u"18:00:00 1005"_s,
        // yyyy/m/d h:mm:ss, [$-804]yyyy-mm-dd, #,##0.000, 0.0%
        day + u" 18:00:00 1003"_s, day + u" 1004"_s, u"1,234.500 1001"_s, u"0.155 1001"_s,
        // "¥"#,##0.00;"¥"-#,##0.00, 0;[Red]-0, @
        u"-1,234.50 1001"_s, u"-8 1001"_s, u"42 1001"_s,
    };
}

} // namespace

class TestCellText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void numberTexts_data();
    void numberTexts();
    void formatCodes_data();
    void formatCodes();
    void dateUnpack_data();
    void dateUnpack();
    void numberFormatsOfWorkbooks_data();
    void numberFormatsOfWorkbooks();
    void chineseBuiltinDateIds();
    void isoDateCells();
    void alignmentAndFontOfCells();
    void nonNumberCells();
};

void TestCellText::numberTexts_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("item");
    QTest::newRow("general integer") << 2500.0 << 0 << u"2500"_s << 1001;
    QTest::newRow("general fraction") << 1234.5 << 0 << u"1234.5"_s << 1001;
    // General trims binary noise such as 0.30000000000000004 to 0.3, and a value below six
    // decimals prints as 0 without a minus sign.
    QTest::newRow("general binary noise") << 0.30000000000000004 << 0 << u"0.3"_s << 1001;
    QTest::newRow("general below six decimals") << -0.0000001 << 0 << u"0"_s << 1001;
    // 1e15 prints in full, not in exponent form.
    QTest::newRow("general large") << 1e15 << 0 << u"1000000000000000"_s << 1001;
    QTest::newRow("rounded half up") << 2.5 << 1 << u"3"_s << 1001;
    // Halves go toward positive infinity as in roundHalfUp, so −2.5 shows −2; 1e20 still shows all
    // its digits although it exceeds qint64.
    QTest::newRow("rounded negative half up") << -2.5 << 1 << u"-2"_s << 1001;
    QTest::newRow("rounded beyond 64 bits") << 1e20 << 1 << u"100000000000000000000"_s << 1001;
    QTest::newRow("grouped") << 1234.0 << 3 << u"1,234"_s << 1001;
    QTest::newRow("grouped three digits negative") << -123.0 << 3 << u"-123"_s << 1001;
    QTest::newRow("grouped millions negative") << -1234567.0 << 3 << u"-1,234,567"_s << 1001;
    // Formats with red negatives drop the colour and keep the minus sign.
    QTest::newRow("red negatives keep the sign") << 1500.0 << 6 << u"1,500"_s << 1001;
    QTest::newRow("red negatives two decimals") << -1500.0 << 8 << u"-1,500.00"_s << 1001;
    // Format 10 shows four decimals and grouping, with no multiplication by 100 and no percent
    // sign.
    QTest::newRow("percent four places") << 1234.5 << 10 << u"1,234.5000"_s << 1001;
    QTest::newRow("date") << 40787.0 << 14 << u"2011-09-01"_s << 1004;
    // 40787.999999999 is under a millisecond before midnight, so rounding to the millisecond rolls
    // over to the next date.
    QTest::newRow("date rounds to the next day") << 40787.999999999 << 14 << u"2011-09-02"_s << 1004;
    // A value that is no valid date falls back to a number text but keeps the item type of its
    // date format.
    QTest::newRow("no date: negative") << -5.4 << 14 << u"-5"_s << 1004;
    QTest::newRow("no date: after 9999") << 3000000.0 << 22 << u"3000000"_s << 1003;
    // 0.6 s past noon rounds to the next whole second.
    QTest::newRow("time rounds to the second") << 0.5 + 0.6 / 86400 << 21 << u"12:00:01"_s << 1005;
    // 5 ms show as a fraction of the second.
    QTest::newRow("milliseconds are a fraction") << 0.005 / 86400 << 47 << u"00:00:00.005"_s << 1005;
    QTest::newRow("midnight in 12 hours") << 0.0 << 18 << u"12:00 AM"_s << 1005;
    QTest::newRow("text format keeps digits") << 1001.0 << 49 << u"1001"_s << 1001;
    QTest::newRow("other built-in") << 1234.5 << 38 << u"1234.50"_s << 1001;
    // An id with no code is shown like format 38, with two decimals.
    QTest::newRow("custom id without code") << 1234.5 << 200 << u"1234.50"_s << 1001;
}

void TestCellText::numberTexts()
{
    QFETCH(double, value);
    QFETCH(int, format);
    QFETCH(QString, text);
    QFETCH(int, item);
    Book book(Book::Kind::Xls);
    const CellText out = CellConverter(book).numberText(value, format);
    QCOMPARE(out.text, text);
    QCOMPARE(out.itemType, item);
}

void TestCellText::formatCodes_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("item");
    QTest::newRow("general") << u"General"_s << 1.25 << u"1.25"_s << 1001;
    // Quoted Chinese literals are dropped, and dates show in ISO order whatever order the code
    // uses, as the day-first row shows too.
    QTest::newRow("chinese date") << u"yyyy\"年\"m\"月\"d\"日\""_s << 40787.0 << u"2011-09-01"_s << 1004;
    QTest::newRow("chinese month") << u"yyyy\"年\"m\"月\""_s << 40787.0 << u"2011-9"_s << 1004;
    QTest::newRow("day first with time") << u"d/m/yy h:mm"_s << 40787.5 << u"2011-09-01 12:00"_s << 1003;
    // mm next to ss reads as minutes: 0.0125 day is 18 minutes.
    QTest::newRow("minutes before seconds") << u"mm:ss"_s << 0.0125 << u"18:00"_s << 1005;
    // 0.75 day is 18:00, and the 上午/下午 marker turns it into 12-hour text with PM.
    QTest::newRow("chinese afternoon") << u"上午/下午h\"时\"mm\"分\""_s << 0.75 << u"6:00 PM"_s << 1005;
    QTest::newRow("elapsed hours") << u"[h]:mm:ss"_s << 0.5 << u"12:00:00"_s << 1005;
    // Escaped and quoted literals are left out of the text, and so are colour and currency
    // sections.
    QTest::newRow("escaped letters are literals") << u"0.00\\d"_s << 1.5 << u"1.50"_s << 1001;
    QTest::newRow("quoted letters are literals") << u"#,##0\" days\""_s << 1234.0 << u"1,234"_s << 1001;
    QTest::newRow("colour and currency") << u"[Red][$¥-804]#,##0.00"_s << 1234.5 << u"1,234.50"_s << 1001;
    // The parenthesised negative section of the accounting code is not used; the number shows a
    // minus sign.
    QTest::newRow("accounting") << u"_(* #,##0.00_);_(* (#,##0.00);_(* \"-\"??_);_(@_)"_s << -3.0
                                << u"-3.00"_s << 1001;
    // 0% does not multiply: 0.1567 shows as 0.16 with two decimals.
    QTest::newRow("percent") << u"0%"_s << 0.1567 << u"0.16"_s << 1001;
    // Scientific and fraction codes show the plain value.
    QTest::newRow("scientific as is") << u"0.00E+00"_s << 12345.678 << u"12345.678"_s << 1001;
    QTest::newRow("fraction as is") << u"# ?/?"_s << 1.5 << u"1.5"_s << 1001;
    QTest::newRow("text") << u"@"_s << 42.0 << u"42"_s << 1001;
    // General with a locale, a colour or a unit is General: its letters are no date.
    QTest::newRow("chinese numerals") << u"[DBNum1][$-804]General"_s << 12323.0 << u"12323"_s << 1001;
    QTest::newRow("chinese capital numerals") << u"[DBNum2][$-804]General"_s << 12323.0 << u"12323"_s << 1001;
    QTest::newRow("general with locale") << u"[$-804]General"_s << 12323.5 << u"12323.5"_s << 1001;
    QTest::newRow("general in red") << u"[Red]General"_s << 12323.0 << u"12323"_s << 1001;
    QTest::newRow("general with unit") << u"General\"元\""_s << 12323.0 << u"12323"_s << 1001;
    QTest::newRow("general with prefix") << u"\"Total: \"General"_s << 12323.0 << u"12323"_s << 1001;
    // Elapsed times count whole days into their first unit.
    QTest::newRow("elapsed padded hours") << u"[hh]:mm:ss"_s << 918610.0 / 86400 << u"255:10:10"_s << 1005;
    QTest::newRow("elapsed hours over a day") << u"[h]:mm:ss"_s << 1.5 << u"36:00:00"_s << 1005;
    // 1.5 days plus 45 s is 36:00:45, which rounds to 36:01 when seconds are not shown.
    QTest::newRow("elapsed hours and minutes") << u"[h]:mm"_s << 1.5 + 45.0 / 86400 << u"36:01"_s << 1005;
    // One day and 5 s are 1440 minutes and 5 s.
    QTest::newRow("elapsed minutes") << u"[mm]:ss"_s << 1.0 + 5.0 / 86400 << u"1440:05"_s << 1005;
    QTest::newRow("elapsed padded short") << u"[hh]:mm"_s << 0.125 << u"03:00"_s << 1005;
}

void TestCellText::formatCodes()
{
    QFETCH(QString, code);
    QFETCH(double, value);
    QFETCH(QString, text);
    QFETCH(int, item);
    // Classifying the code alone fixes the item type; the same NumberDisplay then drives the text
    // through an Xlsx book.
    const NumberDisplay display = classifyFormatCode(code);
    QCOMPARE(display.itemType(), item);
    Book book(Book::Kind::Xlsx);
    QCOMPARE(CellConverter(book).numberText(value, display).text, text);
}

void TestCellText::dateUnpack_data()
{
    QTest::addColumn<bool>("dates1904");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("parts"); // empty: no date
    QTest::newRow("serial 1") << false << 1.0 << u"1900-1-1 0:0:0.0"_s;
    // In the 1900 system serial 0 is day 0 of January, and serial 60 is a 29 February 1900 that
    // never existed, so the calendar matches only from serial 61.
    QTest::newRow("serial 0 is Excel's 1900-01-00") << false << 0.5 << u"1900-1-0 12:0:0.0"_s;
    QTest::newRow("phantom 29 February 1900") << false << 60.0 << u"1900-2-29 0:0:0.0"_s;
    QTest::newRow("after the phantom day") << false << 61.0 << u"1900-3-1 0:0:0.0"_s;
    QTest::newRow("before the phantom day") << false << 59.0 << u"1900-2-28 0:0:0.0"_s;
    QTest::newRow("milliseconds") << false << 40787.0 + 1.234 / 86400 << u"2011-9-1 0:0:1.234"_s;
    // 2958465 is 9999-12-31, the last day unpacked; anything later, negative or NaN returns false.
    QTest::newRow("last day") << false << 2958465.5 << u"9999-12-31 12:0:0.0"_s;
    QTest::newRow("past the last day") << false << 2958466.0 << QString();
    QTest::newRow("negative") << false << -1.0 << QString();
    QTest::newRow("not a number") << false << qQNaN() << QString();
    QTest::newRow("1904 serial 0") << true << 0.0 << u"1904-1-1 0:0:0.0"_s;
    // The same serial 40787 is 1462 days later in the 1904 system, 2015-09-02.
    QTest::newRow("1904 date") << true << 40787.0 << u"2015-9-2 0:0:0.0"_s;
}

void TestCellText::dateUnpack()
{
    QFETCH(bool, dates1904);
    QFETCH(double, value);
    QFETCH(QString, parts);
    // The fixture is loaded only for its date system, and the next check guards against a fixture
    // saved in the other system.
    const auto book = loaded(dates1904 ? u"dates_1904.xlsx"_s : u"number_formats.xlsx"_s);
    QCOMPARE(book->isDate1904(), dates1904);
    // The parts stay uninitialised and are read only when dateUnpack succeeds.
    int y, mo, d, h, mi, s, ms;
    const bool ok = book->dateUnpack(value, &y, &mo, &d, &h, &mi, &s, &ms);
    QCOMPARE(ok, !parts.isEmpty());
    if (ok)
        QCOMPARE(u"%1-%2-%3 %4:%5:%6.%7"_s.arg(y).arg(mo).arg(d).arg(h).arg(mi).arg(s).arg(ms), parts);
}

void TestCellText::numberFormatsOfWorkbooks_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("dates1904");
    // The xls and xlsx fixtures must give identical texts, so the two readers agree on formats and
    // dates.
    QTest::newRow("xls") << u"number_formats.xls"_s << false;
    QTest::newRow("xlsx") << u"number_formats.xlsx"_s << false;
    QTest::newRow("xls 1904") << u"dates_1904.xls"_s << true;
    QTest::newRow("xlsx 1904") << u"dates_1904.xlsx"_s << true;
}

void TestCellText::numberFormatsOfWorkbooks()
{
    QFETCH(QString, file);
    QFETCH(bool, dates1904);
    const auto book = loaded(file);
    const Sheet &sheet = *book->getSheet(0);
    CellConverter converter(*book);
    QStringList texts;
    // lastRow is inclusive, so the loop reads every row through the last one.
    for (int r = 0; r <= sheet.lastRow(); ++r) {
        const CellText cell = converter.convert(sheet, r, 0);
        // Text and item type are joined into one string, so a mismatch shows both in the failure.
        texts << cell.text + u' ' + QString::number(cell.itemType);
    }
    QCOMPARE(texts, numberFormatTexts(dates1904));
}

void TestCellText::chineseBuiltinDateIds()
{
    // Ids 27 to 36 and 50 to 58 without codes, as a Chinese Excel saves them.
    const auto book = loaded(u"chinese_builtin_dates.xlsx"_s);
    const Sheet &sheet = *book->getSheet(0);
    QStringList texts;
    for (int r = 0; r <= sheet.lastRow(); ++r) {
        const CellText cell = convertCell(*book, sheet, r, 0);
        // The format id is read back from the cell, so each expected text names the id that
        // produced it.
        texts << QString::number(sheet.cellFormat(r, 0)->numFormat()) + u' ' + cell.text + u' '
                + QString::number(cell.itemType);
    }
    QCOMPARE(texts, (QStringList{
                        u"27 2011-9 1004"_s, u"28 9/1 1004"_s, u"29 9/1 1004"_s, u"30 2011-09-01 1004"_s,
                        u"31 2011-09-01 1004"_s, u"32 18:00 1005"_s, u"33 18:00:00 1005"_s,
                        u"34 6:00 PM 1005"_s, u"35 6:00:00 PM 1005"_s, u"36 2011-9 1004"_s,
                        u"50 2011-9 1004"_s, u"51 9/1 1004"_s, u"52 2011-9 1004"_s, u"53 9/1 1004"_s,
                        u"54 9/1 1004"_s, u"55 6:00 PM 1005"_s, u"56 6:00:00 PM 1005"_s,
                        u"57 2011-9 1004"_s, u"58 9/1 1004"_s,
                    }));
}

void TestCellText::isoDateCells()
{
    // openpyxl's ISO texts (t="d"): a date and time, a time alone, a date.
    const auto book = loaded(u"iso_dates.xlsx"_s);
    const Sheet &sheet = *book->getSheet(0);
    QStringList texts;
    for (int r = 0; r <= sheet.lastRow(); ++r) {
        const CellText cell = convertCell(*book, sheet, r, 0);
        texts << cell.text + u' ' + QString::number(cell.itemType);
    }
    QCOMPARE(texts, (QStringList{u"2011-09-01 12:30:00 1003"_s, u"23:44:52 1005"_s, u"2011-09-01 1004"_s}));
    // The stored time is 23:44:51.894, while the text shows 23:44:52, rounded to the second.
    QCOMPARE(sheet.readNum(1, 0), (((23 * 60 + 44) * 60 + 51) * 1000 + 894) / 86400000.0);
}

void TestCellText::alignmentAndFontOfCells()
{
    const auto book = loaded(u"layout.xls"_s);
    const Sheet &sheet = *book->getSheet(0);
    CellConverter converter(*book);
    QCOMPARE(converter.convert(sheet, 1, 0).alignment, Qt::AlignLeft | Qt::AlignTop);
    QCOMPARE(converter.convert(sheet, 1, 1).alignment, Qt::AlignHCenter | Qt::AlignVCenter);
    QCOMPARE(converter.convert(sheet, 1, 2).alignment, Qt::AlignRight | Qt::AlignBottom);
    // Only the horizontal bits are compared here; the vertical part is not under test.
    QCOMPARE(converter.convert(sheet, 2, 0).alignment & Qt::AlignHorizontal_Mask, Qt::AlignJustify);
    // General alignment: numbers right, text left.
    QCOMPARE(converter.convert(sheet, 2, 1).alignment & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    QCOMPARE(converter.convert(sheet, 0, 0).alignment & Qt::AlignHorizontal_Mask, Qt::AlignLeft);

    const CellText bold = converter.convert(sheet, 3, 0);
    QVERIFY(bold.font.has_value());
    QCOMPARE(bold.font->family, u"宋体"_s);
    QCOMPARE(bold.font->pointSize, 14);
    QVERIFY(bold.font->bold && bold.font->italic && bold.font->underline && bold.font->strikeOut);

    // A cell without a format keeps left and top, and no font.
    const CellText nothing = converter.convert(sheet, 50, 50);
    QCOMPARE(nothing.alignment, Qt::AlignLeft | Qt::AlignTop);
    QVERIFY(!nothing.font.has_value());
}

void TestCellText::nonNumberCells()
{
    const auto book = loaded(u"cell_types.xls"_s);
    const Sheet &sheet = *book->getSheet(0);
    const auto shown = [&](int r, int c) {
        const CellText t = convertCell(*book, sheet, r, c);
        return t.text + u' ' + QString::number(t.itemType);
    };
    QCOMPARE(shown(0, 0), u"文本 1002"_s);
    // A boolean shows as True with the text item type, not as 1.
    QCOMPARE(shown(0, 3), u"True 1002"_s);
    // An error shows as the workbook shows it, not as an empty amount.
    QCOMPARE(shown(0, 4), u"#DIV/0! 1002"_s);
    // An empty cell and a cell past the used range both give empty text with the text item type.
    QCOMPARE(shown(1, 0), u" 1002"_s);
    QCOMPARE(shown(9, 9), u" 1002"_s);
}

VARO_TEST_CORE_MAIN(TestCellText)
#include "tst_celltext.moc"
