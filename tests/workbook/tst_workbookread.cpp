// Reading workbooks made by other programs (xlwt, openpyxl, LibreOffice):
// each case compares the whole cell grid, and damaged or hostile files must
// fail with a message that says what is wrong.

#include "book.h"
#include "xlsxreader.h"
#include "celltext.h"
#include "testsupport.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using namespace workbook;

namespace {

QString fixture(const char *name)
{
    return QStringLiteral(FIXTURES_DIR "/") + QString::fromUtf8(name);
}

QString cellName(int row, int col)
{
    QString letters;
    for (int c = col + 1; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters + QString::number(row + 1);
}

// A cell as "A1 kind:value"; empty for no cell.
QString cellText(const Sheet &sheet, int r, int c)
{
    const QString at = cellName(r, c) + u' ';
    switch (sheet.cellType(r, c)) {
    case CellType::Empty:
        return {};
    case CellType::Number:
        return at + u"n:"_s + QString::number(sheet.readNum(r, c), 'g', 17);
    case CellType::String:
        return at + u"s:"_s + sheet.readStr(r, c);
    case CellType::Boolean:
        return at + (sheet.readBool(r, c) ? u"b:1"_s : u"b:0"_s);
    case CellType::Blank:
        return at + u"blank"_s;
    case CellType::Error:
        return at + u"e:"_s + errorText(sheet.readError(r, c));
    }
    return {};
}

// Every stored cell of a sheet as "A1 kind:value", walking the whole grid
// from row 0 to lastRow and column 0 to lastCol as the import does.
QStringList grid(const Sheet &sheet)
{
    QStringList out;
    for (int r = 0; r <= sheet.lastRow(); ++r) {
        for (int c = 0; c <= sheet.lastCol(); ++c) {
            if (const QString text = cellText(sheet, r, c); !text.isEmpty())
                out << text;
        }
    }
    return out;
}

QStringList sheetNames(const Book &book)
{
    QStringList names;
    for (int i = 0; i < book.sheetCount(); ++i)
        names << book.getSheet(i)->name();
    return names;
}

std::unique_ptr<Book> loaded(const QString &name)
{
    const QString path = fixture(name.toUtf8().constData());
    auto book = createBook(path);
    if (!book->load(path))
        qWarning("%s: %s", qPrintable(name), qPrintable(book->errorMessage()));
    return book;
}

} // namespace

class TestWorkbookRead : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyCellTypeOfXls_data();
    void everyCellTypeOfXls();
    void layoutSheetsMergesAndSizes_data();
    void layoutSheetsMergesAndSizes();
    void formatsAlignmentAndFonts_data();
    void formatsAlignmentAndFonts();
    void formulaResultsCachedByLibreOffice();
    void sharedStringsAcrossContinueRecords_data();
    void sharedStringsAcrossContinueRecords();
    void excel95CodePages_data();
    void excel95CodePages();
    void contentDecidesTheKind();
    void sparseSheetCostsWhatItHolds_data();
    void sparseSheetCostsWhatItHolds();
    void refusedFilesSayWhy_data();
    void refusedFilesSayWhy();
    void budgetsStopHostileFiles_data();
    void budgetsStopHostileFiles();
    void formatsAndFontsBeyondWhatCellsCanName();
    void bareCellsAndOverlappingColumns();
    void missingFileFails();
    void cancelledLoadStops_data();
    void cancelledLoadStops();
    void fastRowsMatchXmlReader_data();
    void fastRowsMatchXmlReader();
};

void TestWorkbookRead::everyCellTypeOfXls_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("xlwt") << u"cell_types.xls"_s;
    // CONTINUE records after the MULBLANK: its last-column field bounds the run.
    QTest::newRow("swollen MULBLANK") << u"swollen_mulblank.xls"_s;
    // C1 is a FORMULA record under the older id 0x0406, with the same cached value.
    QTest::newRow("older FORMULA id") << u"older_formula_id.xls"_s;
    // RC4-encrypted under Excel's built-in password: opened without a question.
    QTest::newRow("built-in password") << u"default_password.xls"_s;
}

void TestWorkbookRead::everyCellTypeOfXls()
{
    QFETCH(QString, file);
    const auto book = loaded(file);
    QCOMPARE(book->sheetCount(), 1);
    const Sheet &sheet = *book->getSheet(0);
    QCOMPARE(sheet.name(), u"类型"_s);
    const QStringList expected{
        u"A1 s:文本"_s, u"B1 n:42"_s, u"C1 n:1234.5678"_s, u"D1 b:1"_s, u"E1 e:#DIV/0!"_s,
        u"A2 blank"_s, u"B2 blank"_s, u"C2 blank"_s, u"D2 blank"_s,
        u"A3 n:-0.5"_s, u"B3 n:123456789012"_s, u"C3 blank"_s,
        u"F4 s:稀疏"_s,
    };
    QCOMPARE(grid(sheet), expected);
    QCOMPARE(sheet.lastRow(), 3);
    QCOMPARE(sheet.lastCol(), 5);
    QCOMPARE(sheet.readNum(0, 0), 0.0); // a string has no number
    QCOMPARE(sheet.readStr(0, 1), QString());
    QCOMPARE(sheet.cellType(100, 100), CellType::Empty);
}

void TestWorkbookRead::layoutSheetsMergesAndSizes_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("xlsx by openpyxl") << u"layout.xlsx"_s;
    QTest::newRow("xls by xlwt") << u"layout.xls"_s;
    QTest::newRow("xls by LibreOffice") << u"formulas_lo.xls"_s;
    QTest::newRow("strict xlsx") << u"strict.xlsx"_s;
    QTest::newRow("backslashes in member names") << u"backslash_names.xlsx"_s;
}

void TestWorkbookRead::layoutSheetsMergesAndSizes()
{
    QFETCH(QString, file);
    const auto book = loaded(file);
    QCOMPARE(sheetNames(*book), (QStringList{u"工资表"_s, u"空表"_s, u"第三"_s}));
    const Sheet &sheet = *book->getSheet(0);
    const QStringList cells = grid(sheet).filter(u" s:"_s) + grid(sheet).filter(u" n:"_s);
    QCOMPARE(cells, (QStringList{u"A1 s:二〇一一年九月工资表"_s, u"A2 s:左"_s, u"B2 s:中"_s, u"A3 s:两端"_s,
                                 u"A4 s:粗斜"_s, u"C2 n:3"_s, u"B3 n:7"_s}));

    int r1 = -1, r2 = -1, c1 = -1, c2 = -1;
    QVERIFY(sheet.getMerge(0, 1, &r1, &r2, &c1, &c2));
    QCOMPARE((QList<int>{r1, r2, c1, c2}), (QList<int>{0, 0, 0, 2}));
    QVERIFY(sheet.getMerge(3, 4, &r1, &r2, &c1, &c2));
    QCOMPARE((QList<int>{r1, r2, c1, c2}), (QList<int>{1, 3, 3, 4}));
    QVERIFY(!sheet.getMerge(1, 0, &r1, &r2, &c1, &c2));
    QVERIFY(!sheet.getMerge(0, 3, nullptr, nullptr, nullptr, nullptr));

    QCOMPARE(sheet.colWidth(0), 20.0);
    QCOMPARE(sheet.colWidth(2), 5.5);
    QCOMPARE(sheet.rowHeight(1), 30.0);
    QVERIFY(sheet.colWidth(1) > 5 && sheet.colWidth(1) < 12); // the default
    QVERIFY(sheet.rowHeight(2) > 10 && sheet.rowHeight(2) < 20);

    const Sheet &empty = *book->getSheet(1);
    QCOMPARE(empty.lastRow(), -1);
    QCOMPARE(empty.lastCol(), -1);
    QVERIFY(grid(*book->getSheet(2)).contains(u"B2 s:三"_s));
}

void TestWorkbookRead::formatsAlignmentAndFonts_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("xlsx") << u"layout.xlsx"_s;
    QTest::newRow("xls") << u"layout.xls"_s;
}

void TestWorkbookRead::formatsAlignmentAndFonts()
{
    QFETCH(QString, file);
    const auto book = loaded(file);
    const Sheet &sheet = *book->getSheet(0);
    const auto alignments = [&](int r, int c) {
        const Format *f = sheet.cellFormat(r, c);
        return f ? QList<int>{int(f->alignH()), int(f->alignV())} : QList<int>{};
    };
    QCOMPARE(alignments(1, 0), (QList<int>{int(AlignH::Left), int(AlignV::Top)}));
    QCOMPARE(alignments(1, 1), (QList<int>{int(AlignH::Center), int(AlignV::Center)}));
    QCOMPARE(alignments(1, 2), (QList<int>{int(AlignH::Right), int(AlignV::Bottom)}));
    QCOMPARE(alignments(2, 0).value(0), int(AlignH::Justify));

    const Font *font = sheet.cellFormat(3, 0)->font();
    QVERIFY(font);
    QCOMPARE(font->name(), u"宋体"_s);
    QCOMPARE(font->size(), 14);
    QVERIFY(font->bold());
    QVERIFY(font->italic());
    QCOMPARE(font->underline(), Underline::Single);
    QVERIFY(font->strikeOut());
    const Font *plain = sheet.cellFormat(1, 0)->font();
    QVERIFY(plain && !plain->bold() && !plain->italic() && plain->underline() == Underline::None);
}

void TestWorkbookRead::formulaResultsCachedByLibreOffice()
{
    const auto book = loaded(u"formulas_lo.xls"_s);
    QCOMPARE(grid(*book->getSheet(2)),
             (QStringList{u"A1 n:3"_s, u"B2 s:三"_s, u"C3 s:ab"_s, u"D4 e:#DIV/0!"_s, u"E5 b:1"_s}));
    // openpyxl stores formulas without results: those cells hold no value.
    const auto openpyxl = loaded(u"layout.xlsx"_s);
    QCOMPARE(grid(*openpyxl->getSheet(2)),
             (QStringList{u"A1 blank"_s, u"B2 s:三"_s, u"C3 blank"_s, u"D4 blank"_s, u"E5 blank"_s}));
}

void TestWorkbookRead::sharedStringsAcrossContinueRecords_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("xls by xlwt") << u"long_sst.xls"_s;
    QTest::newRow("xls by LibreOffice") << u"long_sst_lo.xls"_s;
    QTest::newRow("xlsx by LibreOffice") << u"long_sst_lo.xlsx"_s;
    // The table declares 2^31 strings and holds the 1,500 the cells name.
    QTest::newRow("count beyond the strings held") << u"sst_count.xls"_s;
}

void TestWorkbookRead::sharedStringsAcrossContinueRecords()
{
    QFETCH(QString, file);
    const auto book = loaded(file);
    QStringList expected;
    for (int i = 0; i < 1500; ++i) {
        const QString text = i % 2 ? u"员工%1号"_s.arg(i, 4, 10, QChar(u'0'))
                                   : u"employee-%1-"_s.arg(i, 4, 10, QChar(u'0')).repeated(1 + i % 5);
        expected << cellName(i, 0) + u" s:"_s + text;
    }
    QCOMPARE(grid(*book->getSheet(0)), expected);
}

void TestWorkbookRead::excel95CodePages_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("texts"); // sheet name, A1, B1, A2, font
    const QStringList chinese{u"工资"_s, u"姓名"_s, u"应发工资"_s, u"张三"_s, u"宋体"_s};
    QTest::newRow("GBK") << u"excel95_gbk.xls"_s << chinese;
    // The globals' BOF says BIFF5, the sheet's says BIFF8: the globals decide.
    QTest::newRow("BIFF8 sheet BOF") << u"excel95_biff8_sheet_bof.xls"_s << chinese;
    QTest::newRow("Mac Central European") << u"excel95_mac_ce.xls"_s
                                          << QStringList{u"Výplaty"_s, u"Název"_s, u"Mzda"_s, u"Łódź"_s, u"Geneva"_s};
}

void TestWorkbookRead::excel95CodePages()
{
    QFETCH(QString, file);
    QFETCH(QStringList, texts);
    const auto book = loaded(file);
    QCOMPARE(sheetNames(*book), QStringList{texts[0]});
    const Sheet &sheet = *book->getSheet(0);
    QCOMPARE(grid(sheet), (QStringList{u"A1 s:"_s + texts[1], u"B1 s:"_s + texts[2], u"A2 s:"_s + texts[3],
                                       u"B2 n:8000.5"_s, u"B3 n:40787"_s}));
    QCOMPARE(sheet.cellFormat(2, 1)->numFormat(), 14);
    QCOMPARE(sheet.cellFormat(0, 0)->font()->name(), texts[4]);
    QCOMPARE(convertCell(*book, sheet, 2, 1).text, u"2011-09-01"_s);
}

void TestWorkbookRead::contentDecidesTheKind()
{
    // An .xlsx saved under an .xls name, as payroll systems often do.
    const auto book = createBook(fixture("renamed_xlsx.xls"));
    QCOMPARE(book->kind(), Book::Kind::Xls);
    QVERIFY2(book->load(fixture("renamed_xlsx.xls")), qPrintable(book->errorMessage()));
    QCOMPARE(book->kind(), Book::Kind::Xlsx);
    QCOMPARE(book->sheetCount(), 3);
    QCOMPARE(createBook(u"Data.XLSX"_s)->kind(), Book::Kind::Xlsx);
    QCOMPARE(createBook(u"data.xls"_s)->kind(), Book::Kind::Xls);
}

void TestWorkbookRead::sparseSheetCostsWhatItHolds_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("cells");
    QTest::addColumn<int>("lastRow");
    QTest::addColumn<int>("lastCol");
    // DIMENSIONS claims 2^31 rows and 65535 columns; the cells decide.
    QTest::newRow("xls dimensions") << u"absurd_dimensions.xls"_s << 13 << 3 << 5;
    // A real cell in the very last place of the sheet, and one other.
    QTest::newRow("xlsx far cell") << u"far_cell.xlsx"_s << 2 << 1048575 << 16383;
}

void TestWorkbookRead::sparseSheetCostsWhatItHolds()
{
    QFETCH(QString, file);
    QFETCH(int, cells);
    QFETCH(int, lastRow);
    QFETCH(int, lastCol);
    const auto book = loaded(file);
    const Sheet &sheet = *book->getSheet(0);
    QCOMPARE(int(sheet.cells().size()), cells);
    QCOMPARE(sheet.lastRow(), lastRow);
    QCOMPARE(sheet.lastCol(), lastCol);
    QCOMPARE(sheet.cellType(lastRow, lastCol) != CellType::Empty, true);
}

void TestWorkbookRead::refusedFilesSayWhy_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("message");
    QTest::newRow("html named .xls") << u"html_table.xls"_s << u"HTML 网页"_s;
    QTest::newRow("csv named .xls") << u"csv_text.xls"_s << u"纯文本"_s;
    QTest::newRow("encrypted") << u"encrypted.xls"_s << u"加密"_s;
    QTest::newRow("user's own password") << u"user_password.xls"_s << u"设有打开密码"_s;
    QTest::newRow("truncated xls") << u"truncated.xls"_s << u"已损坏"_s;
    QTest::newRow("cyclic sector chain") << u"cyclic_chain.xls"_s << u"扇区链"_s;
    QTest::newRow("record past the end") << u"record_past_end.xls"_s << u"超出了数据流末尾"_s;
    QTest::newRow("string index beyond the table") << u"sst_index_missing.xls"_s << u"不存在的共享字符串 99"_s;
    QTest::newRow("zip without a workbook") << u"no_workbook.xlsx"_s << u"缺少工作簿部件“xl/workbook.xml”"_s;
    QTest::newRow("code page nothing decodes") << u"excel95_johab.xls"_s << u"代码页 1361"_s;
    QTest::newRow("entity expansion") << u"entity_expansion.xlsx"_s << u"DTD"_s;
    QTest::newRow("truncated xml") << u"truncated_xml.xlsx"_s << u"XML"_s;
    QTest::newRow("shared string index") << u"shared_string_index.xlsx"_s << u"共享字符串“99999”"_s;
    // A zip64 entry of a 1 kB file that claims to inflate to 1 TiB.
    QTest::newRow("part claims a terabyte") << u"claims_a_terabyte.xlsx"_s << u"声称解压后有 1048576 MB"_s;
}

void TestWorkbookRead::refusedFilesSayWhy()
{
    QFETCH(QString, file);
    QFETCH(QString, message);
    auto book = createBook(fixture(file.toUtf8().constData()));
    QVERIFY(!book->load(fixture(file.toUtf8().constData())));
    QVERIFY2(book->errorMessage().contains(message), qPrintable(book->errorMessage()));
    QCOMPARE(book->sheetCount(), 0); // nothing half-read is left behind
}

void TestWorkbookRead::budgetsStopHostileFiles_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<qint64>("maxInflated");
    QTest::addColumn<qint64>("maxMarkup");
    QTest::addColumn<QString>("message");
    // 8 MB of blanks in a 14 kB file, against a limit lowered to 1 MB.
    QTest::newRow("inflated bytes") << u"zip_bomb.xlsx"_s << qint64(1 << 20) << (qint64(1) << 25) << u"压缩炸弹"_s;
    // 1,500 shared strings and cells, against a limit lowered to 1,000 tags.
    QTest::newRow("tags") << u"long_sst_lo.xlsx"_s << (qint64(1) << 30) << qint64(1000) << u"XML 标记超过"_s;
}

void TestWorkbookRead::budgetsStopHostileFiles()
{
    QFETCH(QString, file);
    QFETCH(qint64, maxInflated);
    QFETCH(qint64, maxMarkup);
    QFETCH(QString, message);
    auto book = createBook(fixture(file.toUtf8().constData()));
    book->setMaxInflatedSize(maxInflated);
    book->setMaxMarkup(maxMarkup);
    QVERIFY(!book->load(fixture(file.toUtf8().constData())));
    QVERIFY2(book->errorMessage().contains(message), qPrintable(book->errorMessage()));
}

void TestWorkbookRead::formatsAndFontsBeyondWhatCellsCanName()
{
    // 70,000 formats and fonts in a 2 kB file: what no cell can name is not kept.
    const auto book = loaded(u"many_formats.xlsx"_s);
    QCOMPARE(book->formatCount(), Book::MaxFormats);
    QCOMPARE(book->fontCount(), Book::MaxFonts);
    const Sheet &sheet = *book->getSheet(0);
    QVERIFY(sheet.cellFormat(0, 0));
    QVERIFY(!sheet.cellFormat(0, 1));
    QCOMPARE(grid(sheet), (QStringList{u"A1 n:1"_s, u"B1 n:2"_s}));
}

void TestWorkbookRead::bareCellsAndOverlappingColumns()
{
    const auto book = loaded(u"bare_cells.xlsx"_s);
    const Sheet &sheet = *book->getSheet(0);
    // <c/> holds nothing and is no cell, though it takes its place in the row.
    QCOMPARE(grid(sheet), (QStringList{u"B1 n:1"_s, u"A2 blank"_s}));
    QCOMPARE(sheet.lastCol(), 1);
    // Columns 1-10 are 5 wide, then 3-4 are 7, then 4-20 are 9: the later record wins.
    QList<double> widths;
    for (int col : {0, 1, 2, 3, 9, 19})
        widths << sheet.colWidth(col);
    QCOMPARE(widths, (QList<double>{5, 5, 7, 9, 9, 9}));
    QCOMPARE(sheet.colWidth(20), 8.43); // the default
}

void TestWorkbookRead::missingFileFails()
{
    auto book = createBook(u"nowhere.xls"_s);
    QVERIFY(!book->load(u"nowhere.xls"_s));
    QVERIFY(book->errorMessage().contains(u"无法打开文件"_s));
}

void TestWorkbookRead::cancelledLoadStops_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("xls") << u"layout.xls"_s;
    QTest::newRow("xlsx") << u"layout.xlsx"_s;
}

void TestWorkbookRead::cancelledLoadStops()
{
    // A wait given up on another thread sets the flag: the load stops and
    // says so, and the book is empty; cleared, the same book loads.
    QFETCH(QString, name);
    const QString path = fixture(name.toUtf8().constData());
    auto book = createBook(path);
    std::atomic<bool> cancel = true;
    book->setCancelFlag(&cancel);
    QVERIFY(!book->load(path));
    QCOMPARE(book->errorMessage(), u"读取已取消"_s);
    QCOMPARE(book->sheetCount(), 0);
    cancel = false;
    QVERIFY2(book->load(path), qPrintable(book->errorMessage()));
    QVERIFY(book->sheetCount() > 0);
}

VARO_TEST_CORE_MAIN(TestWorkbookRead)
#include "tst_workbookread.moc"

void TestWorkbookRead::fastRowsMatchXmlReader_data()
{
    QTest::addColumn<QString>("name");
    const QStringList files = QDir(QStringLiteral(FIXTURES_DIR)).entryList({u"*.xlsx"_s}, QDir::Files, QDir::Name);
    QVERIFY(files.size() >= 5);
    for (const QString &f : files)
        QTest::newRow(qPrintable(f)) << f;
}

// The rows and cells of an .xlsx are read straight from the bytes; the XML
// reader must come to exactly the same book, errors included.
void TestWorkbookRead::fastRowsMatchXmlReader()
{
    QFETCH(QString, name);
    auto describe = [](const QString &file) {
        QStringList out;
        const auto book = createBook(fixture(file.toUtf8().constData()));
        if (!book->load(fixture(file.toUtf8().constData())))
            return QStringList{u"error: "_s + book->errorMessage()};
        // Stored cells only: a fixture may hold one cell at the far corner.
        for (int i = 0; i < book->sheetCount(); ++i) {
            const Sheet &sheet = *book->getSheet(i);
            out << u"sheet %1 %2 %3"_s.arg(sheet.name()).arg(sheet.lastRow()).arg(sheet.lastCol());
            for (const Sheet::Cell &c : sheet.cells()) {
                out << cellText(sheet, int(c.row), c.col) + u" xf%1 h%2"_s.arg(c.xf).arg(sheet.rowHeight(int(c.row)));
            }
        }
        return out;
    };
    const QStringList fast = describe(name);
    setSheetDataScanning(false);
    const QStringList xml = describe(name);
    setSheetDataScanning(true);
    QCOMPARE(fast, xml);
}
