// The import without widgets: payrolls written by other programs read into
// sheet grids, the automatic match, import sets in the settings file, the
// checked rows under rules, and rows appended to or written over a payroll.

#include "checkedrows.h"
#include "columnmatch.h"
#include "importset.h"
#include "payrollimport.h"
#include "sheetgrid.h"
#include "testsupport.h"

#include <QSettings>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

QString fixture(const QString &name)
{
    return QStringLiteral(FIXTURES_DIR) + u'/' + name;
}

// Workbooks are cached in a static map keyed by fixture name, so each file is parsed once for all
// the tests and the returned reference stays valid for the run. The status check is a `Q_ASSERT`,
// so it is active only in debug builds. An out-of-range sheet index throws from `at`.
const SheetGrid &loadedSheet(const QString &file, int sheet)
{
    static std::map<QString, LoadedWorkbook> books;
    auto found = books.find(file);
    if (found == books.end())
        found = books.emplace(file, loadWorkbook(fixture(file))).first;
    Q_ASSERT(found->second.status == LoadedWorkbook::Ok);
    return *found->second.sheets.at(size_t(sheet));
}

// Builds the six base columns at width 110, taking formulas by position. `value(i)` yields an
// empty formula for positions the list does not reach. Extra pairs become extension columns at
// width 80.
QList<ImportRule> rules(const QStringList &formulas, const QList<std::pair<QString, QString>> &extra = {})
{
    const QStringList base{u"编码"_s, u"姓名"_s, u"月应发工资"_s, u"三险一金"_s, u"年终奖金"_s, u"企业年金"_s};
    QList<ImportRule> out;
    for (int i = 0; i < base.size(); ++i)
        out.append({base[i], 110, formulas.value(i)});
    for (const auto &[title, formula] : extra)
        out.append({title, 80, formula});
    return out;
}

QStringList columnTexts(const PayrollRows &rows, int column)
{
    QStringList texts;
    for (int r = 0; r < rows.rowCount(); ++r)
        texts << rows.cell(r, column).text;
    return texts;
}

} // namespace

class TestImportCore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void matchTitle_data();
    void matchTitle();
    void matchTitlesInGrid();
    void rowRange_data();
    void rowRange();
    void readsPayrollsOfOtherPrograms_data();
    void readsPayrollsOfOtherPrograms();
    void wpsPayrollWithTitleRowTwo();
    void rulesCombiningColumns();
    void overwriteAppendAndExtensionColumns();
    void importSetsInSettingsFile();
    void standardSetOnFreshInstallation();
    void unreadableFiles_data();
    void unreadableFiles();
    void cancelledLoad();
};

// Matching is exact and case-sensitive: "name" matches column 1 but "Name" does not. A leading
// blank is not trimmed, and an empty title matches nothing (-1).
void TestImportCore::matchTitle_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("column");
    QTest::newRow("own title") << u"三险一金"_s << 3;
    QTest::newRow("code synonym") << u"职工代码"_s << 0;
    QTest::newRow("serial number") << u"序号"_s << 0;
    QTest::newRow("english code") << u"employe code"_s << 0;
    QTest::newRow("name lower") << u"name"_s << 1;
    QTest::newRow("Name capital") << u"Name"_s << -1;
    QTest::newRow("wage") << u"月收入"_s << 2;
    QTest::newRow("insurance") << u"社保公积金"_s << 3;
    QTest::newRow("bonus") << u"半年奖"_s << 4;
    QTest::newRow("annuity") << u"年金"_s << 5;
    QTest::newRow("untrimmed") << u" 姓名"_s << -1;
    QTest::newRow("empty") << QString() << -1;
}

void TestImportCore::matchTitle()
{
    QFETCH(QString, title);
    QFETCH(int, column);
    QCOMPARE(matchColumnTitle(title), column);
}

// Titles sit in grid row 0, which `matchTitles` calls title row 1. The result holds one column
// letter per base column in its order (A for name, F for annuity). Title row 0, and row 3 beyond
// the two-row grid, leave the starting rules unchanged.
void TestImportCore::matchTitlesInGrid()
{
    SheetGrid grid(u"s"_s, 2, 6);
    const QStringList titles{u"姓名"_s, u"员工代码"_s, u"x"_s, u"y"_s, u"职工编码"_s, u"年金"_s};
    for (int c = 0; c < titles.size(); ++c)
        grid.at(0, c).text = titles[c];
    const QStringList start(6, QString());
    // The rightmost of two code titles wins.
    QCOMPARE(matchTitles(grid, 1, start),
             (QStringList{u"E"_s, u"A"_s, QString(), QString(), QString(), u"F"_s}));
    QCOMPARE(matchTitles(grid, 0, start), start);
    QCOMPARE(matchTitles(grid, 3, start), start);
    // A rule the titles do not name is kept.
    QStringList typed = start;
    typed[2] = u"X+Y"_s;
    QCOMPARE(matchTitles(grid, 1, typed)[2], u"X+Y"_s);
}

// A last row of 0 means "to the end". Swapped bounds are put in order, and a last row beyond the
// grid is clamped to 10. A first row beyond the grid is kept, giving from 12 to 10, which selects
// no rows.
void TestImportCore::rowRange_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::newRow("to the end") << 2 << 0 << 2 << 10;
    QTest::newRow("swapped") << 8 << 3 << 3 << 8;
    QTest::newRow("beyond the grid") << 5 << 99 << 5 << 10;
    QTest::newRow("first beyond") << 12 << 0 << 12 << 10;
}

void TestImportCore::rowRange()
{
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(int, from);
    QFETCH(int, to);
    QCOMPARE(RowRange({first, last, 1}).rowsIn(10), std::make_pair(from, to));
}

void TestImportCore::readsPayrollsOfOtherPrograms_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("openpyxl") << u"synonyms.xlsx"_s;
    QTest::newRow("LibreOffice") << u"synonyms_lo.xls"_s;
}

// Numeric cells load with item type 1001 and keep their digits as text. Text cells, including one
// holding a written-out amount, load with 1002.
void TestImportCore::readsPayrollsOfOtherPrograms()
{
    QFETCH(QString, file);
    const SheetGrid &grid = loadedSheet(file, 0);
    QCOMPARE(grid.name(), u"工资"_s);
    QCOMPARE(grid.rowCount(), 5);
    QCOMPARE(grid.columnCount(), 9);
    QCOMPARE(grid.text(0, 2), u"职工姓名"_s);
    QCOMPARE(grid.at(4, 3).text, u"15000.75"_s);
    QCOMPARE(grid.at(4, 3).itemType, 1001);
    QCOMPARE(grid.at(3, 3).text, u"八千"_s);
    QCOMPARE(grid.at(3, 3).itemType, 1002);
    // An empty cell is an empty text.
    QCOMPARE(grid.at(2, 5).text, QString());
    QCOMPARE(grid.at(2, 5).itemType, 1002);
}

void TestImportCore::wpsPayrollWithTitleRowTwo()
{
    const SheetGrid &grid = loadedSheet(u"wps_title.xls"_s, 1);
    QCOMPARE(grid.name(), u"九月工资"_s);
    // The sheet's first row is one merged cell across all seven columns, which is why the titles
    // sit in row 2.
    QCOMPARE(grid.spans(), QList<QRect>{QRect(0, 0, 7, 1)});
    QCOMPARE(grid.at(2, 3).text, u"8,000.00"_s);

    // The titles of row 2 name every base column; the total row is left out.
    const QStringList matched = matchTitles(grid, 2, QStringList(6, QString()));
    QCOMPARE(matched, (QStringList{u"A"_s, u"B"_s, u"D"_s, u"E"_s, u"F"_s, u"G"_s}));
    QList<ImportRule> r = rules(matched, {{u"部门"_s, u"C"_s}});
    const MappedColumns mapped = MappedColumns::fromRules(r, 6);
    // The range {3, 7, 2} reads rows 3 to 7 with row 2 as titles. All five rows pass the check,
    // but `importRows` skips one of them, so only four arrive.
    const CheckedTable checked = checkRows(grid, {3, 7, 2}, mapped);
    QCOMPARE(checked.rowCount(), 5);
    QCOMPARE(checked.badMoneyCells(), 0);

    PayrollRows rows;
    // The width list has one entry per column, the last one for the department extension column,
    // which lands at index 6 after the six base columns.
    const ImportOutcome outcome = importRows(checked, mapped, rows, ImportMode::Overwrite, {60, 80, 90, 90, 90, 90, 70});
    QCOMPARE(outcome.imported, 4);
    QCOMPARE(outcome.skipped, 1);
    QCOMPARE(columnTexts(rows, 1), (QStringList{u"张三"_s, u"李四"_s, u"王五"_s, u"赵六"_s}));
    QCOMPARE(columnTexts(rows, 2), (QStringList{u"8,000.00"_s, u"12,500.50"_s, u"3,000.00"_s, u"45,000.00"_s}));
    QCOMPARE(rows.columnTitles().last(), u"部门"_s);
    QCOMPARE(columnTexts(rows, 6).last(), u"技术部"_s);
}

void TestImportCore::rulesCombiningColumns()
{
    const SheetGrid &grid = loadedSheet(u"synonyms.xlsx"_s, 0);
    // Insurance and housing fund added, a deduction taken off the wage: the
    // commonest payroll rules, with empty cells counting as 0.
    const MappedColumns mapped =
        MappedColumns::fromRules(rules({u"A"_s, u"C"_s, u"D-G-E"_s, u"E+F"_s, u"I"_s}), 6);
    // The range {2, 0, 1} reads from row 2 to the end, with row 1 as titles.
    const CheckedTable checked = checkRows(grid, {2, 0, 1}, mapped);
    QCOMPARE(checked.rowCount(), 4);
    // The third wage keeps the formula with the text cell written in, as "八千-0-500", instead of a
    // computed amount.
    const QStringList wages{u"8100.00"_s, u"6300.00"_s, u"八千-0-500"_s, u"13250.50"_s};
    const QStringList insurance{u"1400.00"_s, u"700.00"_s, u"900.00"_s, u"2500.00"_s};
    for (int r = 0; r < 4; ++r) {
        QCOMPARE(checked.at(r, 2).text, wages[r]);
        QCOMPARE(checked.at(r, 3).text, insurance[r]);
    }
    // The amount written as text is imported as it is, but marked and counted.
    QCOMPARE(checked.at(2, 2).type, 1002);
    QVERIFY(checked.at(2, 2).badMoney);
    QVERIFY(checked.at(2, 2).toolTip.contains(u"月应发工资"_s));
    QVERIFY(!checked.at(1, 2).badMoney);
    // An empty bonus cell copied alone stays empty, and is no bad amount.
    QCOMPARE(checked.at(0, 4).text, QString());
    QVERIFY(!checked.at(0, 4).badMoney);
    QCOMPARE(checked.badMoneyCells(), 1);
}

void TestImportCore::overwriteAppendAndExtensionColumns()
{
    const SheetGrid &grid = loadedSheet(u"synonyms.xlsx"_s, 0);
    // Two extensions: "备注" from column H and "拼音" from column B, which become payroll columns 6
    // and 7.
    const QList<ImportRule> r = rules({u"A"_s, u"C"_s, u"D"_s}, {{u"备注"_s, u"H"_s}, {u"拼音"_s, u"B"_s}});
    const MappedColumns mapped = MappedColumns::fromRules(r, 6);
    const CheckedTable checked = checkRows(grid, {2, 0, 1}, mapped);
    PayrollRows rows;
    importRows(checked, mapped, rows, ImportMode::Append, {});
    importRows(checked, mapped, rows, ImportMode::Append, {});
    // Twice the rows, each extension column made once and then reused.
    QCOMPARE(rows.rowCount(), 8);
    QCOMPARE(rows.extensionTitles(), (QStringList{u"备注"_s, u"拼音"_s}));
    // Row 5 is the second row of the second append, and column 7 is the "拼音" extension copied from
    // B.
    QCOMPARE(rows.cell(5, 7).text, u"Li"_s);
    // Overwrite replaces the rows but keeps the extension columns already made, so there are still
    // two.
    importRows(checked, mapped, rows, ImportMode::Overwrite, {});
    QCOMPARE(rows.rowCount(), 4);
    QCOMPARE(rows.extensionTitles().size(), 2);

    // Two new columns of one title are two columns.
    const MappedColumns twice = MappedColumns::fromRules(rules({u"A"_s}, {{u"备注"_s, u"H"_s}, {u"备注"_s, u"B"_s}}), 6);
    PayrollRows other;
    importRows(checkRows(grid, {2, 0, 1}, twice), twice, other, ImportMode::Append, {});
    QCOMPARE(other.extensionTitles(), (QStringList{u"备注"_s, u"备注"_s}));
}

void TestImportCore::importSetsInSettingsFile()
{
    // The store is bound to one settings file and a table kind (0 here). A fresh file has no set
    // names, last set 0, and no set to load.
    const QString path = QDir::current().filePath(u"sets.ini"_s);
    ImportSetStore store(path, 0);
    QVERIFY(store.setNames().isEmpty());
    QCOMPARE(store.lastSet(), 0);
    QVERIFY(!store.load(1));

    ImportSet set;
    set.sheetNO = 1;
    set.range = {3, 40, 2};
    set.rules = {{u"编码"_s, 40, u"A"_s}, {u"姓名"_s, 110, u"B"_s}, {u"部门"_s, 90, QString()}};
    // The set is saved as "九月" with mode 1, then saved again under a blank name. That second call
    // stores no set but still records mode 0, which `importMode` then reports.
    QVERIFY(store.save(1, 1, u"九月"_s, set));
    QVERIFY(store.save(1, 0, u"   "_s, set)); // blanks: no set, but mode and last set
    QCOMPARE(store.setNames(), QStringList{u"九月"_s});
    QCOMPARE(store.importMode(), 0);
    const auto loaded = store.load(1);
    QVERIFY(loaded);
    QCOMPARE(loaded->sheetNO, 1);
    QCOMPARE(loaded->range.first, 3);
    QCOMPARE(loaded->range.last, 40);
    QCOMPARE(loaded->range.title, 2);
    QCOMPARE(loaded->rules, set.rules);

    QSettings ini(path, QSettings::IniFormat);
    ini.beginGroup(u"importSet0/九月"_s);
    // Each rule is stored in its own subgroup with a four-digit zero-padded index, in rule order.
    QCOMPARE(ini.childGroups(), (QStringList{u"0000"_s, u"0001"_s, u"0002"_s}));
    ini.endGroup();

    // Saved again with a column less, the set loads without it.
    set.rules.removeLast();
    // Saving under the same name replaces the stored rules, so the removed third rule does not
    // come back from the old `0002` group.
    QVERIFY(store.save(1, 1, u"九月"_s, set));
    QCOMPARE(store.load(1)->rules, set.rules);
    // Another table kind has sets of its own.
    QVERIFY(ImportSetStore(path, 1).setNames().isEmpty());
}

void TestImportCore::standardSetOnFreshInstallation()
{
    const QString path = QDir::current().filePath(u"fresh.ini"_s);
    ImportSetStore store(path, 0);
    // A store with no sets gets exactly the standard set, and it loads as set 1.
    store.ensureStandardSet();
    QCOMPARE(store.setNames(), QStringList{ImportSetStore::StandardSetName});
    QCOMPARE(store.load(1)->rules, ImportSetStore::standardSet().rules);
    // A user who has sets keeps exactly them.
    const QString own = QDir::current().filePath(u"own.ini"_s);
    // Each call makes a new `ImportSetStore` on the same file, so the check goes through the
    // settings file and not through one object's memory.
    ImportSetStore(own, 0).save(1, 0, u"我的设定"_s, ImportSet{});
    ImportSetStore(own, 0).ensureStandardSet();
    QCOMPARE(ImportSetStore(own, 0).setNames(), QStringList{u"我的设定"_s});
}

void TestImportCore::unreadableFiles_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("not a workbook") << u"notes.xlsx"_s;
    QTest::newRow("cut in half") << u"damaged.xlsx"_s;
    QTest::newRow("missing") << u"nowhere.xls"_s;
}

// Every failure, whether wrong content, truncation or a missing file, gives the same generic
// message. The detail starts with a fixed prefix followed by the reader's own explanation, hence
// the length check.
void TestImportCore::unreadableFiles()
{
    QFETCH(QString, file);
    const LoadedWorkbook book = loadWorkbook(fixture(file));
    QCOMPARE(book.status, LoadedWorkbook::Failed);
    QCOMPARE(book.message, u"发生错误"_s);
    QVERIFY2(book.detail.startsWith(u"加载Excel错误，请检查Excel文件格式或联系软件开发商咨询："_s), qPrintable(book.detail));
    QVERIFY(book.detail.size() > 30); // the reader says what is wrong
    QVERIFY(book.sheets.empty());

    PayrollRows rows;
    QString error;
    // `importWorkbook` reports the loader's detail unchanged as its error, and adds no rows on
    // failure.
    QVERIFY(!importWorkbook(fixture(file), ImportSetStore::standardSet(), rows, ImportMode::Append, &error));
    QCOMPARE(error, book.detail);
    QCOMPARE(rows.rowCount(), 0);
}

void TestImportCore::cancelledLoad()
{
    int calls = 0;
    // The progress callback returns true to go on. It returns false on its second call, so the
    // load stops partway and must report Cancelled with no sheets kept.
    const LoadedWorkbook book = loadWorkbook(fixture(u"wps_title.xls"_s), [&](int, const QString &) {
        return ++calls < 2;
    });
    QCOMPARE(book.status, LoadedWorkbook::Cancelled);
    QVERIFY(book.sheets.empty());
}

VARO_TEST_CORE_MAIN(TestImportCore)
#include "tst_importcore.moc"
