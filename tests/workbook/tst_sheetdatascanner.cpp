// The fast reader of a worksheet's rows and cells: what it reads itself and
// what it leaves to the XML reader.

#include "sheetdatascanner.h"
#include "testsupport.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using workbook::SheetDataScanner;

// Registering Result as a metatype lets QTest hold it in the "result" columns of scan_data and
// scanStrings_data.
Q_DECLARE_METATYPE(SheetDataScanner::Result)

class TestSheetDataScanner : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void scan_data();
    void scan();
    void refusedRowStops();
    void scanStrings_data();
    void scanStrings();
};

// Each trace entry is "row <r> <ht>" for a row, or "<r> s=<s> t=<t> v=<value>" for a cell, with
// "-" for an absent attribute. Rows that end Unsupported keep the trace of what was delivered
// before the scanner gave up, so they also fix how far it gets.
void TestSheetDataScanner::scan_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<SheetDataScanner::Result>("result");
    QTest::addColumn<QStringList>("trace");
    const auto done = SheetDataScanner::Result::Done;
    const auto other = SheetDataScanner::Result::Unsupported;

    // The second row closes itself and has no ht, giving "row 2 -". B1 has neither s nor t, so
    // both show "-".
    QTest::newRow("numbers and shared strings")
        << QByteArray("<row r=\"1\" spans=\"1:2\" ht=\"20\"><c r=\"A1\" s=\"3\" t=\"s\"><v>7</v></c>"
                      "<c r=\"B1\"><v>1234.5</v></c></row>\n<row r=\"2\"/>")
        << done << QStringList{u"row 1 20"_s, u"A1 s=3 t=s v=7"_s, u"B1 s=- t=- v=1234.5"_s, u"row 2 -"_s};
    // Only the cached <v> text reaches the cell callback, with &amp;, &lt;, &gt; and the hex and
    // decimal references decoded. The <f> content appears nowhere in the trace.
    QTest::newRow("formula with cached text and entities")
        << QByteArray("<row><c r=\"C3\" t=\"str\"><f>A1&amp;\"x\"</f><v>a&amp;b &lt;&#x4E2D;&#25991;&gt;</v></c></row>")
        << done << QStringList{u"row - -"_s, u"C3 s=- t=str v=a&b <中文>"_s};
    // Single-quoted attributes are read. The inline text keeps its spaces. <c/> reports hasValue
    // false, while <v/> reports a value that is present but empty.
    QTest::newRow("inline string, empty and self-closing cells")
        << QByteArray("<row r='4'><c r='A4' t='inlineStr'><is><t xml:space='preserve'> 张三 </t></is></c>"
                      "<c r='B4' s='1'/><c r='C4'><v/></c></row>")
        << done << QStringList{u"row 4 -"_s, u"A4 s=- t=inlineStr v= 张三 "_s, u"B4 s=1 t=- (no value)"_s,
                               u"C4 s=- t=- v="_s};
    QTest::newRow("empty body") << QByteArray("  \n ") << done << QStringList();
    // A construct the scanner refuses inside a cell leaves the row reported and the cell not. A
    // refused row tag, as in the prefixed, attribute-entity and unclosed cases, leaves nothing
    // reported.
    QTest::newRow("comment") << QByteArray("<row><!-- x --><c><v>1</v></c></row>") << other << QStringList{u"row - -"_s};
    QTest::newRow("rich inline text") << QByteArray("<row><c t=\"inlineStr\"><is><r><t>a</t></r></is></c></row>")
                                      << other << QStringList{u"row - -"_s};
    QTest::newRow("prefixed element") << QByteArray("<x:row/>") << other << QStringList();
    QTest::newRow("unknown entity") << QByteArray("<row><c><v>&nbsp;</v></c></row>") << other << QStringList{u"row - -"_s};
    QTest::newRow("entity in attribute") << QByteArray("<row r=\"&#49;\"/>") << other << QStringList();
    QTest::newRow("CDATA") << QByteArray("<row><c><v><![CDATA[1]]></v></c></row>") << other << QStringList{u"row - -"_s};
    // The value is cut off before </v>, and an unfinished cell is never handed over.
    QTest::newRow("cut short") << QByteArray("<row><c r=\"A1\"><v>12") << other << QStringList{u"row - -"_s};
    QTest::newRow("unclosed tag") << QByteArray("<row r=\"1\"") << other << QStringList();
    QTest::newRow("extension list") << QByteArray("<row><c><v>1</v><extLst/></c></row>") << other << QStringList{u"row - -"_s};
    QTest::newRow("carriage return") << QByteArray("<row><c t=\"str\"><v>a\r\nb</v></c></row>") << other
                                     << QStringList{u"row - -"_s};
}

void TestSheetDataScanner::scan()
{
    QFETCH(QByteArray, body);
    QFETCH(SheetDataScanner::Result, result);
    QFETCH(QStringList, trace);
    auto shown = [](const SheetDataScanner::Attribute &a) { return a.present ? a.view().toString() : u"-"_s; };
    QStringList seen;
    const auto r = SheetDataScanner::scan(
        body,
        [&](const SheetDataScanner::Row &row) {
            seen << u"row "_s + shown(row.r) + u' ' + shown(row.ht);
            return true;
        },
        [&](const SheetDataScanner::Cell &c) {
            seen << shown(c.r) + u" s="_s + shown(c.s) + u" t="_s + shown(c.t)
                        + (c.hasValue ? u" v="_s + c.value : u" (no value)"_s);
            return true;
        });
    QCOMPARE(r, result);
    QCOMPARE(seen, trace);
}

// A row callback returning false ends the scan as Stopped before any cell of that row is passed
// on. The cell callback would count and continue, but it is never called.
void TestSheetDataScanner::refusedRowStops()
{
    int cells = 0;
    const auto r = SheetDataScanner::scan(
        "<row r=\"1\"><c><v>1</v></c></row>", [](const SheetDataScanner::Row &) { return false; },
        [&](const SheetDataScanner::Cell &) { return ++cells > 0; });
    QCOMPARE(r, SheetDataScanner::Result::Stopped);
    QCOMPARE(cells, 0);
}

void TestSheetDataScanner::scanStrings_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<SheetDataScanner::Result>("result");
    QTest::addColumn<QStringList>("strings");
    const auto done = SheetDataScanner::Result::Done;
    const auto other = SheetDataScanner::Result::Unsupported;
    QTest::newRow("plain, preserved spaces, entities")
        << QByteArray("<si><t>编码</t></si>\n<si><t xml:space=\"preserve\"> a </t></si><si><t>&lt;&amp;&#x4E2D;</t></si>")
        << done << QStringList{u"编码"_s, u" a "_s, u"<&中"_s};
    // Each of the four empty forms yields one null QString, so every <si> still takes its place in
    // the list.
    QTest::newRow("empty strings") << QByteArray("<si/><si></si><si><t/></si><si><t></t></si>") << done
                                   << QStringList{QString(), QString(), QString(), QString()};
    QTest::newRow("rich runs") << QByteArray("<si><t>a</t></si><si><r><t>b</t></r></si>") << other
                               << QStringList{u"a"_s};
    // A string is reported only when its <si> closes, so the phonetic hint refuses even the first
    // item's "a".
    QTest::newRow("phonetic hint") << QByteArray("<si><t>a</t><rPh sb=\"0\"><t>x</t></rPh></si>") << other
                                   << QStringList();
    QTest::newRow("cut short") << QByteArray("<si><t>abc") << other << QStringList();
}

void TestSheetDataScanner::scanStrings()
{
    QFETCH(QByteArray, body);
    QFETCH(SheetDataScanner::Result, result);
    QFETCH(QStringList, strings);
    QStringList seen;
    // The string callback returns nothing, so it cannot end the scan early as scan's callbacks
    // can.
    QCOMPARE(SheetDataScanner::scanStrings(body, [&](const QString &text) { seen << text; }), result);
    QCOMPARE(seen, strings);
}

VARO_TEST_CORE_MAIN(TestSheetDataScanner)
#include "tst_sheetdatascanner.moc"
