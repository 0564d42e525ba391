// The export without its pages: templates and their settings, the rows of
// the sheet, money texts, and the written workbook as other programs read it.

#include "exportcheck.h"
#include "exportlayout.h"
#include "exporttemplates.h"
#include "exportwriter.h"
#include "peerreaders.h"
#include "testsupport.h"

#include "book.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

#include <sys/resource.h>

using namespace Qt::StringLiterals;

namespace {

// The registry's extension group is shared by every test here and changed in place, which is why
// init resets it.
ColumnGroup *extension()
{
    return ColumnRegistry::instance()->inputGroup(ColumnRegistry::ExtensionGroup);
}

// The extension group as an import leaves it: columns 6 onwards.
void setExtensionColumns(const QStringList &titles)
{
    ColumnGroup *group = extension();
    // Clearing first makes each call replace the whole group: {部门, 补贴} becomes in6 and in7, each
    // 90 wide.
    group->columns.clear();
    for (int i = 0; i < titles.size(); ++i)
        group->addColumn(titles[i], ColumnDef::Input, quint16(6 + i), 90);
}

// Each column becomes its kind, number and title, as in "res22:计算过程"; tests compare these lists in
// order.
QStringList describe(const ColumnList &columns)
{
    QStringList out;
    for (const ColumnDef *c : columns)
        out << u"%1%2:%3"_s.arg(c->kind == ColumnDef::Input ? u"in"_s : u"res"_s).arg(c->column).arg(c->title);
    return out;
}

// A small computed payroll as the batch page shows it: input texts as
// imported, results right-aligned money texts, the memo left-aligned, the
// total row with "总计".
GridSource samplePayroll()
{
    const ColumnList result = ExportTemplates::resultColumns();
    // Four rows: three people at rows 0 to 2 and the total row at row 3.
    GridSource source(4);
    const QStringList codes{u"001"_s, u"002"_s, u"003"_s};
    const QStringList names{u"王伟"_s, u"李芳"_s, u"张敏"_s};
    // Each person's gross pay is one case checkCellKinds expects: a plain amount, a grouped one
    // with one decimal, and text that is no amount.
    const QStringList gross{u"8000.00"_s, u"12,345.6"_s, u"n/a"_s};
    for (int r = 0; r < 3; ++r) {
        source.setCell(ColumnDef::Input, r, 0, codes[r], {});
        source.setCell(ColumnDef::Input, r, 1, names[r], {});
        source.setCell(ColumnDef::Input, r, 2, gross[r], {});
        source.setCell(ColumnDef::Input, r, 3, u"800"_s, {});
        source.setCell(ColumnDef::Input, r, 6, u"销售部"_s, {});
        source.setCell(ColumnDef::Input, r, 7, u"1,000"_s, {}); // an extension column stays text
        source.setCell(ColumnDef::Result, r, 0, codes[r]);
        source.setCell(ColumnDef::Result, r, 1, names[r]);
        // Result columns 2 to 21 get "r+1,ccc.5", where ccc is c*7 mod 1000 padded to three
        // digits, so row 0, column 2 gives "1,014.5". The 税率 column gets "20%" instead.
        for (int c = 2; c < 22; ++c) {
            if (c >= 12 && r == 1)
                continue; // no bonus or annuity: those groups stay empty
            const bool rate = result[std::size_t(c)]->title == u"税率"_s;
            source.setCell(ColumnDef::Result, r, c, rate ? u"20%"_s : u"%1,%2.5"_s.arg(r + 1).arg(c * 7 % 1000, 3, 10, QChar(u'0')));
        }
        // The memo in result column 22 spans two lines.
        source.setCell(ColumnDef::Result, r, 22, u"应纳税所得额 = 8,000 - 800 - 3,500\n个人所得税 = 3,700 × 10% - 105"_s,
                       Qt::AlignLeft | Qt::AlignVCenter);
    }
    // The total row has only 总计 and amounts; its columns 0 and 22 stay absent.
    source.setCell(ColumnDef::Result, 3, 1, u"总计"_s, Qt::AlignCenter);
    for (int c = 2; c < 22; ++c)
        source.setCell(ColumnDef::Result, 3, c, u"-1,234,567.89"_s);
    return source;
}

// A file that cannot be opened hashes to an empty array, which never equals the hash of a file
// that existed.
QByteArray fileHash(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)
                                          : QByteArray();
}

// What a spreadsheet user adds up and what stays text, fixed here rather
// than by the writer's own rules: the code keeps its leading zeros, an
// amount is a number, a rate and a text that is no amount stay text.
void checkCellKinds(const QString &path, const ExportLayout &layout)
{
    // Returns the first column of the given kind and title, or −1 if the template lacks it.
    const auto columnOf = [&](quint16 kind, const QString &title) {
        for (int c = 0; c < layout.columnCount(); ++c) {
            if (layout.columns()[std::size_t(c)]->kind == kind && layout.columns()[std::size_t(c)]->title == title)
                return c;
        }
        return -1;
    };
    // The source columns in their template, the rates in the others.
    const int code = columnOf(ColumnDef::Input, u"编码"_s);
    const int gross = columnOf(ColumnDef::Input, u"月应发工资"_s);
    const int rate = columnOf(ColumnDef::Result, u"税率"_s);
    // The template must hold both source columns or the rate column. A template with 编码 is assumed
    // to hold 月应发工资 as well.
    QVERIFY((code >= 0 && gross >= 0) || rate >= 0);
    QHash<QString, QJsonObject> cells;
    const QJsonObject sheet = peerreaders::peerRead(path).value(u"sheets"_s).toArray().at(0).toObject();
    for (const QJsonValue &v : sheet.value(u"cells"_s).toArray()) {
        const QJsonObject c = v.toObject();
        cells.insert(u"%1,%2"_s.arg(c.value(u"r"_s).toInt()).arg(c.value(u"c"_s).toInt()), c);
    }
    const int first = layout.firstDataRow();
    // Rows are counted from the first data row, so at(0, c) is person 001.
    const auto at = [&](int row, int column) { return cells.value(u"%1,%2"_s.arg(first + row).arg(column)); };
    if (code >= 0) {
        // These values are the ones samplePayroll sets for the three people.
        QCOMPARE(at(0, code).value(u"text"_s).toString(), u"001"_s);
        QVERIFY(!at(0, code).contains(u"num"_s));
        QCOMPARE(at(0, gross).value(u"num"_s).toDouble(), 8000.0);
        QCOMPARE(at(1, gross).value(u"num"_s).toDouble(), 12345.6);
        QCOMPARE(at(2, gross).value(u"text"_s).toString(), u"n/a"_s);
        QVERIFY(!at(2, gross).contains(u"num"_s));
    }
    if (rate >= 0) {
        QCOMPARE(at(0, rate).value(u"text"_s).toString(), u"20%"_s);
        QVERIFY(!at(0, rate).contains(u"num"_s));
    }
}

} // namespace

class TestExportCore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void builtInTemplates_data();
    void builtInTemplates();
    void savedTemplates();
    void lastSetWithoutName();
    void damagedSettings();
    void layoutRows_data();
    void layoutRows();
    void moneyValue_data();
    void moneyValue();
    void writtenWorkbooksReadBack();
    void failedWriteKeepsOldFile();
    void largePayrollStreamed_data();
    void largePayrollStreamed();
};

// Runs before every test. It deletes the settings file in the working directory so templates start
// from defaults, and restores the two extension columns that builtInTemplates expects as in6 and
// in7.
void TestExportCore::init()
{
    QFile::remove(u"exportset.ini"_s);
    setExtensionColumns({u"部门"_s, u"补贴"_s});
}

void TestExportCore::builtInTemplates_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QStringList>("first");
    QTest::addColumn<QStringList>("last");
    QTest::addColumn<int>("count");
    // The 25 columns of 全部薪酬列 are the 23 result columns followed by the two extension columns. The
    // custom choice and index 4, with nothing saved, yield no columns.
    QTest::newRow("仅原始表") << 0 << QStringList{u"in0:编码"_s} << QStringList{u"in5:企业年金"_s} << 6;
    QTest::newRow("仅原始表计算结果") << 1 << QStringList{u"res0:编码"_s} << QStringList{u"res22:计算过程"_s} << 23;
    QTest::newRow("全部薪酬列") << 2 << QStringList{u"res0:编码"_s}
                                << QStringList{u"res22:计算过程"_s, u"in6:部门"_s, u"in7:补贴"_s} << 25;
    QTest::newRow("我要自定义导出列") << 3 << QStringList{} << QStringList{} << 0;
    QTest::newRow("no saved template 4") << 4 << QStringList{} << QStringList{} << 0;
}

void TestExportCore::builtInTemplates()
{
    QFETCH(int, index);
    QFETCH(QStringList, first);
    QFETCH(QStringList, last);
    QFETCH(int, count);
    ExportTemplates templates;
    QCOMPARE(templates.names(), ExportTemplates::builtInNames());
    // With no settings file, the last set defaults to index 2.
    QCOMPARE(templates.lastSet(), 2); // no settings yet: "全部薪酬列"
    const QStringList columns = describe(templates.columns(index));
    QCOMPARE(columns.size(), count);
    // Only the head and the tail of each list are compared, with the count covering the rest.
    QCOMPARE(columns.mid(0, first.size()), first);
    QCOMPARE(columns.mid(columns.size() - last.size()), last);
}

void TestExportCore::savedTemplates()
{
    ExportTemplates templates;
    const ColumnList input = ExportTemplates::inputColumns();
    const ColumnList result = ExportTemplates::resultColumns();
    // The saved order is mixed on purpose, to show that a template keeps the order it was saved
    // in.
    const ColumnList longer{result[13], input[7], result[1], input[0], result[22]};
    QVERIFY(templates.save(3, u"个税申报"_s, longer, 2));
    QVERIFY(templates.save(3, u"a/b"_s, {result[0]}));
    // Saved names follow the four built-ins in the order shown, not the order of saving, and a '/'
    // in a name comes back as the full-width '／'.
    QCOMPARE(templates.names().mid(4), QStringList({u"a／b"_s, u"个税申报"_s}));
    QCOMPARE(describe(templates.columns(5)), describe(longer));
    int scope = 0;
    templates.columns(5, &scope);
    QCOMPARE(scope, 2);

    // A shorter save under the same name keeps the earlier entries after
    // its own, and applying the template returns them too.
    QVERIFY(templates.save(5, u"个税申报"_s, {result[2], result[3]}));
    // The earlier five entries were overwritten by two, so entries 2 to 4 of the first save remain
    // after them.
    QCOMPARE(describe(templates.columns(5)), describe({result[2], result[3], result[1], input[0], result[22]}));
    QSettings ini(u"exportset.ini"_s, QSettings::IniFormat);
    // The settings record index 5 as the last set used.
    QCOMPARE(ini.value(u"exportSet0/lastSet"_s).toInt(), 5);

    // A saved extension column that the next import does not bring is
    // skipped; the columns' identities are only taken while they exist.
    QVERIFY(templates.save(3, u"扩展"_s, {input[7], input[6], result[0]}));
    setExtensionColumns({u"部门"_s});
    // input[7] was 补贴, which the new extension group lacks, so it drops out. Only three templates
    // were saved, so index 7 is empty.
    QCOMPARE(describe(templates.columns(6)), QStringList({u"in6:部门"_s, u"res0:编码"_s}));
    QVERIFY(templates.columns(7).empty());
}

void TestExportCore::lastSetWithoutName()
{
    ExportTemplates templates;
    // Saving without a name stores only lastSet and writes no template group.
    QVERIFY(templates.save(1, QString(), templates.columns(1)));
    QCOMPARE(templates.lastSet(), 1);
    QSettings ini(u"exportset.ini"_s, QSettings::IniFormat);
    ini.beginGroup(u"exportSet0"_s);
    QCOMPARE(ini.childGroups(), QStringList());
    QCOMPARE(ini.childKeys(), QStringList{u"lastSet"_s});
}

void TestExportCore::damagedSettings()
{
    // Written by hand: values out of range or no numbers at all fall back.
    QFile file(u"exportset.ini"_s);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // lastSet "abc" falls back to 2, and exportScope "many" falls back to 1. Entries with column
    // 99, type 7 or column −1 are dropped. The entry without a type becomes input column 1, and
    // type 1 with column 22 becomes the memo result column.
    file.write("[exportSet0]\nlastSet=abc\nx\\exportScope=many\nx\\0000\\type=1\nx\\0000\\column=99\n"
               "x\\0001\\type=7\nx\\0001\\column=1\nx\\0002\\type=0\nx\\0002\\column=-1\n"
               "x\\0003\\column=1\nx\\0004\\type=1\nx\\0004\\column=22\n");
    file.close();
    ExportTemplates templates;
    QCOMPARE(templates.lastSet(), 2);
    int scope = 0;
    QCOMPARE(describe(templates.columns(4, &scope)), QStringList({u"in1:姓名"_s, u"res22:计算过程"_s}));
    QCOMPARE(scope, 1);
}

void TestExportCore::layoutRows_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("groupRow");
    // With a title, rows 0 and 2 stay empty around the title in row 1, so the group header moves
    // down to row 3.
    QTest::newRow("with a title") << u"2012年3月"_s << 3;
    QTest::newRow("without a title") << QString() << 0;
}

void TestExportCore::layoutRows()
{
    QFETCH(QString, title);
    QFETCH(int, groupRow);
    const GridSource source = samplePayroll();
    const ExportLayout layout(ExportTemplates().columns(1), title, &source);
    QCOMPARE(layout.columnCount(), 23);
    QCOMPARE(layout.groupHeaderRow(), groupRow);
    // The rows are those above the group header, then the group header, the column header, and the
    // three people plus the total row.
    QCOMPARE(layout.rowCount(), groupRow + 2 + 4);
    QCOMPARE(layout.rowKind(groupRow + 1), ExportLayout::RowKind::ColumnHeader);
    QCOMPARE(layout.rowKind(layout.rowCount() - 1), ExportLayout::RowKind::Total);
    if (!title.isEmpty()) {
        QCOMPARE(layout.cell(1, 0).text, title);
        QCOMPARE(layout.columnSpan(1, 0), 23);
        QVERIFY(!layout.cell(1, 1).present);
        QVERIFY(!layout.cell(0, 0).present && !layout.cell(2, 0).present);
    }
    QStringList runs;
    for (const ExportLayout::Run &run : layout.groupRuns())
        runs << u"%1@%2x%3"_s.arg(run.title).arg(run.first).arg(run.count);
    // Each run is written title@first×count; 月应发工资, for example, covers columns 5 to 11.
    QCOMPARE(runs, QStringList({u"基础信息@0x2"_s, u"小计@2x3"_s, u"月应发工资@5x7"_s, u"年终奖金@12x5"_s,
                                u"企业年金@17x5"_s, u"备注@22x1"_s}));
    QCOMPARE(layout.columnSpan(groupRow, 5), 7);
    // A cell covered by a merge reports itself as not present.
    QVERIFY(!layout.cell(groupRow, 6).present);
    QCOMPARE(layout.cell(groupRow + 1, 22).text, u"计算过程"_s);
    QCOMPARE(layout.cell(layout.totalRow(), 1).text, u"总计"_s);

    // A group split by another column is two runs.
    const ColumnList result = ExportTemplates::resultColumns();
    // result[2] and result[3] belong to 小计, but with result[0] between them they form two runs
    // around it.
    const ExportLayout split({result[2], result[0], result[3]}, title, &source);
    QCOMPARE(int(split.groupRuns().size()), 3);
}

void TestExportCore::moneyValue_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("number");
    QTest::addColumn<double>("value");
    // Accepted: commas every three digits, at most two decimals, surrounding blanks and a sign.
    // Rejected: a third decimal, an exponent, uneven grouping, a trailing point, a percent sign,
    // and a well-formed value that is too large.
    QTest::newRow("grouped") << u"1,234,567.89"_s << true << 1234567.89;
    QTest::newRow("plain with zeros") << u"8000.00"_s << true << 8000.0;
    QTest::newRow("one decimal") << u"12.5"_s << true << 12.5;
    QTest::newRow("negative") << u"-0.01"_s << true << -0.01;
    QTest::newRow("blanks around") << u" 3,500 "_s << true << 3500.0;
    QTest::newRow("zero") << u"0"_s << true << 0.0;
    QTest::newRow("three decimals") << u"1.234"_s << false << 0.0;
    QTest::newRow("exponent") << u"1e3"_s << false << 0.0;
    QTest::newRow("bad grouping") << u"12,34"_s << false << 0.0;
    QTest::newRow("leading comma") << u",123"_s << false << 0.0;
    QTest::newRow("bare point") << u"12."_s << false << 0.0;
    QTest::newRow("words") << u"n/a"_s << false << 0.0;
    QTest::newRow("empty") << QString() << false << 0.0;
    QTest::newRow("percent") << u"20%"_s << false << 0.0;
    QTest::newRow("beyond any page") << u"99,999,999,999,999.99"_s << false << 0.0;
}

void TestExportCore::moneyValue()
{
    QFETCH(QString, text);
    QFETCH(bool, number);
    QFETCH(double, value);
    // −42 is only a sentinel; the value read is compared only when the text is accepted.
    double read = -42;
    QCOMPARE(ExportLayout::moneyValue(text, &read), number);
    if (number)
        QCOMPARE(read, value);
}

void TestExportCore::writtenWorkbooksReadBack()
{
    const QString missing = peerreaders::missingReaders();
    // The test fails, rather than skips, when xlrd, openpyxl or LibreOffice is missing.
    QVERIFY2(missing.isEmpty(), qPrintable(missing));
    QTemporaryDir dir;
    const GridSource source = samplePayroll();
    ExportTemplates templates;
    struct Case
    {
        QString name;
        int templateIndex;
        QString title;
    };
    // The cases cover both formats, an uppercase suffix, templates 0 to 2, and exports with and
    // without a title.
    const std::vector<Case> cases{{u"all.xls"_s, 2, u"2012年3月"_s},
                                  {u"all.xlsx"_s, 2, u"2012年3月"_s},
                                  {u"source-only.XLSX"_s, 0, QString()},
                                  {u"results.xls"_s, 1, u"工资"_s}};
    QStringList files;
    // The layouts are kept so that checkShown can use them after one LibreOffice conversion of all
    // the files.
    std::vector<std::unique_ptr<ExportLayout>> layouts;
    for (const Case &c : cases) {
        layouts.push_back(std::make_unique<ExportLayout>(templates.columns(c.templateIndex), c.title, &source));
        const QString path = dir.filePath(c.name);
        QString error;
        QVERIFY2(ExportWriter::write(*layouts.back(), path, &error), qPrintable(error));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // A zip archive starts with "PK", and an OLE compound file, the .xls container, starts
        // with D0 CF.
        QCOMPARE(file.read(2), c.name.endsWith(u"xlsx"_s, Qt::CaseInsensitive) ? QByteArray("PK") : QByteArray("\xD0\xCF"));
        exportcheck::checkPeer(path, *layouts.back());
        if (QTest::currentTestFailed())
            return;
        checkCellKinds(path, *layouts.back());
        if (QTest::currentTestFailed())
            return;
        files << path;
    }
    // The CSVs are keyed by the complete base name, such as "source-only".
    const auto shown = peerreaders::libreOfficeCsv(files, dir.path());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const QString base = QFileInfo(files[int(i)]).completeBaseName();
        QVERIFY2(shown.count(base), qPrintable(base));
        exportcheck::checkShown(shown.at(base), *layouts[i]);
        if (QTest::currentTestFailed())
            return;
    }
}

void TestExportCore::failedWriteKeepsOldFile()
{
    // An .xls holds 65,536 rows: the save is refused with the reason, and
    // the earlier export stays as it was.
    QTemporaryDir dir;
    const QString path = dir.filePath(u"big.xls"_s);
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("an earlier export");
    }
    const QByteArray before = fileHash(path);
    // The source has 70,000 rows, over the .xls limit; one cell is enough to give the layout its
    // rows.
    GridSource source(70000);
    source.setCell(ColumnDef::Input, 0, 0, u"001"_s);
    const ExportLayout layout(ExportTemplates().columns(0), u"大表"_s, &source);
    QString error;
    QVERIFY(!ExportWriter::write(layout, path, &error));
    QVERIFY2(error.contains(u"65536"_s), qPrintable(error));
    QCOMPARE(fileHash(path), before);
    // No temporary or hidden file is left beside the old export.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"big.xls"_s});
}

void TestExportCore::largePayrollStreamed_data()
{
    QTest::addColumn<qint64>("fileSizeLimit"); // 0: none
    QTest::addColumn<int>("longTextRow");      // −1: none
    // The message counts rows from 1. Person 50000 sits at layout row 5 + 50000, with the title at
    // 1, the groups at 3 and the headers at 4, so it is shown as row 50006; column 1 is shown as
    // column 2.
    QTest::addColumn<QString>("error");
    QTest::newRow("written") << qint64(0) << -1 << QString();
    // The library's temporary files are cut short, which only the check of
    // the finished file notices.
    QTest::newRow("disk full") << qint64(256 * 1024) << -1 << u"文件不完整"_s;
    // The writer stops half way while rows are still coming.
    QTest::newRow("a text too long for a cell") << qint64(0) << 50000 << u"第 50006 行第 2 列"_s;
}

void TestExportCore::largePayrollStreamed()
{
    // Enough rows for many batches between the reading and the writing
    // thread, and for the reader to wait for room.
    QFETCH(qint64, fileSizeLimit);
    QFETCH(int, longTextRow);
    QFETCH(QString, error);
    // There are 60,000 people plus a total row at index 60000.
    const int people = 60000;
    GridSource source(people + 1);
    for (int r = 0; r < people; ++r) {
        const QString code = u"%1"_s.arg(r, 6, 10, QChar(u'0'));
        source.setCell(ColumnDef::Result, r, 0, code);
        // 40,000 characters is over a spreadsheet cell's limit of 32,767.
        source.setCell(ColumnDef::Result, r, 1, r == longTextRow ? QString(40000, u'长') : u"员工%1"_s.arg(r));
        source.setCell(ColumnDef::Result, r, 2, u"%1.25"_s.arg(r));
    }
    source.setCell(ColumnDef::Result, people, 1, u"总计"_s, Qt::AlignCenter);
    // The total is the sum of r + 0.25 over 60,000 rows: 60000×59999/2 = 1,799,970,000, plus
    // 15,000, gives 1,799,985,000.
    source.setCell(ColumnDef::Result, people, 2, u"1,799,985,000"_s);
    const ExportLayout layout(ExportTemplates().columns(1), u"大表"_s, &source);

    QTemporaryDir dir;
    const QString path = dir.filePath(u"large.xlsx"_s);
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("an earlier export");
    old.close();
    const QByteArray before = fileHash(path);

    ExportWriter writer(layout);
    int ticks = 0;
    writer.setTick([&] { ++ticks; });
    // The file size limit cuts the writer's files at 256 KiB. With SIGXFSZ ignored, a write past
    // the limit fails instead of ending the process.
    rlimit saved{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit limited = saved;
    if (fileSizeLimit)
        limited.rlim_cur = rlim_t(fileSizeLimit);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const bool ok = writer.write(path);
    // Limit and handler are restored before any check, so a failed check cannot leave them in
    // force for later tests.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    QVERIFY(ticks > 0); // a window would have repainted meanwhile
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"large.xlsx"_s});
    if (!error.isEmpty()) {
        QVERIFY(!ok);
        QVERIFY2(writer.errorMessage().contains(error), qPrintable(writer.errorMessage()));
        // On failure the earlier export must be left byte for byte as it was.
        QCOMPARE(fileHash(path), before);
        return;
    }
    QVERIFY2(ok, qPrintable(writer.errorMessage()));
    workbook::Book book(workbook::Book::Kind::Xlsx);
    QVERIFY2(book.load(path), qPrintable(book.errorMessage()));
    const workbook::Sheet *sheet = book.getSheet(0);
    const int first = layout.firstDataRow();
    // The first, a middle and the last person are sampled.
    for (int r : {0, 12345, people - 1}) {
        QCOMPARE(sheet->readStr(first + r, 0), u"%1"_s.arg(r, 6, 10, QChar(u'0')));
        QCOMPARE(sheet->readStr(first + r, 1), u"员工%1"_s.arg(r));
        // "%1.25" makes each person's amount r + 0.25.
        QCOMPARE(sheet->readNum(first + r, 2), r + 0.25);
    }
    QCOMPARE(sheet->readStr(first + people, 1), u"总计"_s);
    QCOMPARE(sheet->readNum(first + people, 2), 1799985000.0);
}

VARO_TEST_CORE_MAIN(TestExportCore)
#include "tst_exportcore.moc"
