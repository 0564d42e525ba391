// varo-batch as a script runs it: a copy of the program in a bin folder of
// its own, a fresh home, the standard example payroll; what it writes is read
// back with the workbook reader, what it says is read from its output.

#include "book.h"
#include "testsupport.h"
#include "version.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QtTest>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// What one run left behind: status stays -1 when the program did not finish normally in time, out
// keeps standard output as bytes and err holds standard error as text.
struct Result
{
    int status = -1;
    QByteArray out;
    QString err;
};

// The cells of the first sheet as "row,column=value" lines (numbers and
// texts), and its merged areas.
QStringList cellsOf(const QString &path)
{
    // A load failure becomes a single line carrying the reader's message, so a failed comparison
    // shows why.
    auto book = workbook::createBook(path);
    if (!book->load(path))
        return {u"cannot read: "_s + book->errorMessage()};
    QStringList lines;
    const workbook::Sheet *sheet = book->getSheet(0);
    // The sheet name comes first, so tests can check cells.first().
    lines << u"sheet "_s + sheet->name();
    for (int r = 0; r <= sheet->lastRow(); ++r) {
        for (int c = 0; c <= sheet->lastCol(); ++c) {
            switch (sheet->cellType(r, c)) {
            case workbook::CellType::Number:
                // Up to 15 significant digits, so 193031.2 prints as it is and 9845 without
                // decimals.
                lines << u"%1,%2=%3"_s.arg(r).arg(c).arg(sheet->readNum(r, c), 0, 'g', 15);
                break;
            case workbook::CellType::String:
                lines << u"%1,%2=%3"_s.arg(r).arg(c).arg(sheet->readStr(r, c));
                break;
            // Cells of any other type are left out.
            default:
                break;
            }
        }
    }
    // Merged areas follow all cells, as first row and column, then last row and column.
    for (const auto &m : sheet->merges())
        lines << u"merge %1,%2-%3,%4"_s.arg(m.rowFirst).arg(m.colFirst).arg(m.rowLast).arg(m.colLast);
    return lines;
}

QString cellText(const QString &path, int row, int column)
{
    auto book = workbook::createBook(path);
    // An unreadable book gives an empty string, which matches no value the tests look for.
    if (!book->load(path))
        return {};
    const workbook::Sheet *sheet = book->getSheet(0);
    // Numbers use the same format as cellsOf, so both give the same text for a cell.
    if (sheet->cellType(row, column) == workbook::CellType::Number)
        return QString::number(sheet->readNum(row, column), 'g', 15);
    return sheet->readStr(row, column);
}

} // namespace

// Runs a copy of the built program as a separate process, each test in an emptied work folder and
// an emptied configuration folder, and checks its summary, its error text and the workbooks it
// writes.
class TestVaroBatch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void helpAndVersion();
    void standardExample_data();
    void standardExample();
    void overrides_data();
    void overrides();
    void savedImportSet();
    void history();
    void errors_data();
    void errors();
    void readOnlyOutputFolderKeepsTheFile();

private:
    // With unprivileged set, the program runs through setpriv as user and group 65534.
    Result run(const QStringList &arguments, bool unprivileged = false) const;
    QString example(const QString &suffix) const;

    // Holds bin/ with the copied program and work/ for the runs.
    QTemporaryDir m_dir;
    QString m_program;
    // The working directory of every run, where relative output names land.
    QString m_work;
};

void TestVaroBatch::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // A bin folder without help/ beside it: the copy behaves as an installed
    // program and keeps its settings in the fresh home's configuration folder.
    QDir().mkpath(m_dir.filePath(u"bin"_s));
    m_program = m_dir.filePath(u"bin/varo-batch"_s);
    // The copy is made from the path in VARO_BATCH; if it fails, every test that runs the program
    // would fail.
    QVERIFY(QFile::copy(QStringLiteral(VARO_BATCH), m_program));
    m_work = m_dir.filePath(u"work"_s);
}

// Runs before every test, so output files and saved settings from one test, such as an import set,
// never reach the next.
void TestVaroBatch::init()
{
    QDir(m_work).removeRecursively();
    QDir().mkpath(m_work);
    QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)).removeRecursively();
}

QString TestVaroBatch::example(const QString &suffix) const
{
    // VARO_EXAMPLES names the folder holding the standard payroll as both xlsx and xls.
    return QStringLiteral(VARO_EXAMPLES) + u"/标准工资表."_s + suffix;
}

Result TestVaroBatch::run(const QStringList &arguments, bool unprivileged) const
{
    QProcess process;
    // Relative paths in the arguments resolve against m_work.
    process.setWorkingDirectory(m_work);
    if (unprivileged) {
        // Root may write into any folder; the program runs as nobody instead.
        process.start(u"setpriv"_s, QStringList{u"--reuid=65534"_s, u"--regid=65534"_s, u"--clear-groups"_s, m_program}
                                        + arguments);
    } else {
        process.start(m_program, arguments);
    }
    Result result;
    // A run that takes longer than two minutes or crashes returns status -1, which no test
    // accepts.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return result;
    result.status = process.exitCode();
    // Standard output stays as bytes for the JSON parser and for the exact --version comparison.
    result.out = process.readAllStandardOutput();
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

void TestVaroBatch::helpAndVersion()
{
    const Result help = run({u"--help"_s});
    QCOMPARE(help.status, 0);
    QVERIFY(QString::fromUtf8(help.out).startsWith(u"用法：varo-batch [选项] 输入文件 输出文件"_s));
    QVERIFY(QString::fromUtf8(help.out).contains(u"--exemption 3500|4800"_s));
    const Result version = run({u"--version"_s});
    QCOMPARE(version.status, 0);
    // The version line is exactly the program name, VARO_VERSION and a newline.
    QCOMPARE(version.out, QByteArray("varo-batch " VARO_VERSION "\n"));
}

void TestVaroBatch::standardExample_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("output");
    QTest::newRow("xlsx to xlsx") << u"xlsx"_s << u"结果.xlsx"_s;
    QTest::newRow("xls to xls") << u"xls"_s << u"结果.xls"_s;
}

// The standard example with its built-in set on a fresh installation: every
// row computed, the totals the engine gives, the settings files left alone.
void TestVaroBatch::standardExample()
{
    QFETCH(QString, input);
    QFETCH(QString, output);
    // --json puts the summary on standard output as one JSON object; the output name is relative,
    // so the file lands in m_work.
    const Result r = run({u"--json"_s, example(input), output});
    QVERIFY2(r.status == 0, qPrintable(r.err));
    // A clean run writes nothing to standard error.
    QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
    const QJsonObject s = QJsonDocument::fromJson(r.out).object();
    QCOMPARE(s[u"rowsRead"_s].toInt(), 30);
    QCOMPARE(s[u"rowsComputed"_s].toInt(), 30);
    QCOMPARE(s[u"rowsSkipped"_s].toArray().size(), 0);
    QCOMPARE(s[u"cellsNotNumbers"_s].toArray().size(), 0);
    QCOMPARE(s[u"template"_s].toString(), u"全部薪酬列"_s);
    // Tax and net pay summed over the 30 rows.
    QCOMPARE(s[u"totalTax"_s].toDouble(), 193031.2);
    QCOMPARE(s[u"totalNet"_s].toDouble(), 957296.05);
    // Only the presence of each step's time is checked, not its value.
    for (const QString &step : {u"read"_s, u"import"_s, u"calculate"_s, u"write"_s})
        QVERIFY2(s[u"seconds"_s].toObject().contains(step), qPrintable(step));

    const QString written = QDir(m_work).filePath(output);
    const QStringList cells = cellsOf(written);
    QCOMPARE(cells.first(), u"sheet kelm"_s);
    QVERIFY(cells.contains(u"1,0=结果"_s));     // the title: OUTPUT's base name
    QVERIFY(cells.contains(u"5,1=王伟"_s));
    QVERIFY(cells.contains(u"5,8=9845"_s));     // 王伟's tax on the month's wage
    // Thirty people on rows 5 to 34 put the total row at 35.
    QVERIFY(cells.contains(u"35,1=总计"_s));
    QVERIFY(cells.contains(u"35,3=193031.2"_s));
    QVERIFY(cells.contains(u"5,23=总经理室"_s)); // extension columns follow the results
    QVERIFY(QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
                .entryList({u"*.ini"_s}, QDir::Files).isEmpty());
    QVERIFY(!QFileInfo::exists(QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
                                   .filePath(u"varo/importset.ini"_s)));
}

void TestVaroBatch::overrides_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QStringList>("cells"); // "row,column=value" that must be there

    // --first 5 --last 7 reads rows 5, 6 and 7, so three rows are computed and the total moves up
    // to row 8, that is 5 + 3.
    QTest::newRow("first and last") << QStringList{u"--first"_s, u"5"_s, u"--last"_s, u"7"_s} << 3
                                    << QStringList{u"5,1=刘洋"_s, u"8,1=总计"_s};
    // 11 and 2 are swapped to read rows 2 to 11, ten rows.
    QTest::newRow("last above first is swapped") << QStringList{u"--first"_s, u"11"_s, u"--last"_s, u"2"_s} << 10
                                                 << QStringList{u"5,1=王伟"_s};
    // --title-row 0 still gives 30 rows with 王伟 at row 5.
    QTest::newRow("title row") << QStringList{u"--title-row"_s, u"0"_s} << 30 << QStringList{u"5,1=王伟"_s};
    QTest::newRow("sheet by number") << QStringList{u"--sheet"_s, u"1"_s} << 30 << QStringList{u"5,1=王伟"_s};
    // 王伟 at 4,800: (45,500 - 4,800) × 30% - 2,755 = 9,455.
    QTest::newRow("exemption 4800") << QStringList{u"--exemption"_s, u"4800"_s} << 30
                                    << QStringList{u"5,8=9455"_s};
    // Template 0 writes the input columns: 编码 at column 0, 企业年金 at column 5 and 王伟's 50000 in
    // column 2.
    QTest::newRow("template by index") << QStringList{u"--template"_s, u"0"_s} << 30
                                       << QStringList{u"4,0=编码"_s, u"4,5=企业年金"_s, u"5,2=50000"_s};
    QTest::newRow("template by name") << QStringList{u"--template"_s, u"仅原始表计算结果"_s} << 30
                                      << QStringList{u"4,22=计算过程"_s, u"35,1=总计"_s};
    QTest::newRow("title") << QStringList{u"--title"_s, u"2012年1月工资"_s} << 30
                           << QStringList{u"1,0=2012年1月工资"_s};
}

void TestVaroBatch::overrides()
{
    QFETCH(QStringList, options);
    QFETCH(int, rows);
    QFETCH(QStringList, cells);
    const Result r = run(options + QStringList{u"--json"_s, example(u"xlsx"_s), u"out.xlsx"_s});
    QVERIFY2(r.status == 0, qPrintable(r.err));
    QCOMPARE(QJsonDocument::fromJson(r.out).object()[u"rowsComputed"_s].toInt(), rows);
    const QStringList written = cellsOf(QDir(m_work).filePath(u"out.xlsx"_s));
    for (const QString &cell : cells)
        QVERIFY2(written.contains(cell), qPrintable(cell + u" not in\n"_s + written.mid(0, 80).join(u'\n')));
}

// A set saved by the application: wages taken from 基本工资 alone, and
// every third row's code and name left empty by the range.
void TestVaroBatch::savedImportSet()
{
    // Written where the installed copy looks: the varo folder under the fresh home's configuration
    // location.
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u"/varo"_s;
    QDir().mkpath(config);
    {
        QSettings ini(config + u"/importset.ini"_s, QSettings::IniFormat);
        // Group importSet0/<name> holds the row range and, per column, keys under a four-digit
        // number (0000, 0001, ...) for title, width and formula; formulas are source column
        // letters.
        ini.beginGroup(u"importSet0/只取基本工资"_s);
        ini.setValue(u"sheetNO"_s, 0);
        ini.setValue(u"firstRowNO"_s, 1); // the title row is read too: no amount there
        ini.setValue(u"lastRowNO"_s, 4);
        ini.setValue(u"titleRowNO"_s, 1);
        const QStringList titles{u"编码"_s, u"姓名"_s, u"月应发工资"_s};
        // 月应发工资 is read from column D, whose title cell reads 基本工资.
        const QStringList formulas{u"A"_s, u"B"_s, u"D"_s};
        for (int i = 0; i < titles.size(); ++i) {
            ini.setValue(u"%1/title"_s.arg(i, 4, 10, QChar(u'0')), titles[i]);
            ini.setValue(u"%1/width"_s.arg(i, 4, 10, QChar(u'0')), 100);
            ini.setValue(u"%1/formula"_s.arg(i, 4, 10, QChar(u'0')), formulas[i]);
        }
    }
    // The file's bytes before the run, compared after it to show the program only read the set.
    const QByteArray before = [&] {
        QFile f(config + u"/importset.ini"_s);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    const Result r = run({u"--json"_s, u"--import-set"_s, u"只取基本工资"_s, example(u"xls"_s), u"out.xls"_s});
    QVERIFY2(r.status == 0, qPrintable(r.err));
    const QJsonObject s = QJsonDocument::fromJson(r.out).object();
    // The title row is counted too, so rows 1 to 4 give 4 rows read.
    QCOMPARE(s[u"rowsRead"_s].toInt(), 4);
    const QJsonArray bad = s[u"cellsNotNumbers"_s].toArray();
    QCOMPARE(bad.size(), 1);
    // The title row's 基本工资 in the wage column is reported as not a number, with row 1 and the
    // output column's title.
    QCOMPARE(bad[0].toObject()[u"row"_s].toInt(), 1);
    QCOMPARE(bad[0].toObject()[u"column"_s].toString(), u"月应发工资"_s);
    QCOMPARE(bad[0].toObject()[u"text"_s].toString(), u"基本工资"_s);
    // 王伟: 38,000 - 3,500 = 34,500 at 25 % less 1,005 = 7,620.
    QCOMPARE(cellText(QDir(m_work).filePath(u"out.xls"_s), 6, 8), u"7620"_s);
    QFile after(config + u"/importset.ini"_s);
    QVERIFY(after.open(QIODevice::ReadOnly));
    // Byte for byte the same: the run did not rewrite importset.ini.
    QCOMPARE(after.readAll(), before);
}

void TestVaroBatch::history()
{
    const Result r = run({u"--json"_s, u"--history"_s, example(u"xlsx"_s), u"out.xlsx"_s});
    QVERIFY2(r.status == 0, qPrintable(r.err));
    // historyFile in the summary names the file written under kelm/log in the home folder, with
    // the .bc suffix and some content.
    const QString file = QJsonDocument::fromJson(r.out).object()[u"historyFile"_s].toString();
    QVERIFY(file.startsWith(QDir::homePath() + u"/kelm/log/"_s));
    QVERIFY(file.endsWith(u".bc"_s));
    QVERIFY(QFileInfo(file).size() > 0);
    // Without the option nothing goes into the history.
    QDir(QDir::homePath() + u"/kelm"_s).removeRecursively();
    // Without --history a --quiet run still succeeds.
    QCOMPARE(run({u"--quiet"_s, example(u"xlsx"_s), u"out2.xlsx"_s}).status, 0);
    // No .bc file appears in the recreated or missing log folder.
    QVERIFY(QDir(QDir::homePath() + u"/kelm/log"_s).entryList({u"*.bc"_s}).isEmpty());
}

void TestVaroBatch::errors_data()
{
    QTest::addColumn<QStringList>("arguments"); // INPUT and OUTPUT as "IN" and "OUT"
    QTest::addColumn<QString>("message");

    const QString in = u"IN"_s;
    const QString out = u"OUT"_s;
    QTest::newRow("no files") << QStringList{} << u"需要输入文件和输出文件两个参数"_s;
    QTest::newRow("unknown option") << QStringList{u"--speed"_s, in, out} << u"未知选项：speed"_s;
    // --sheet as the last argument has no value, which the program reports as a command-line
    // error.
    QTest::newRow("option without value") << QStringList{in, out, u"--sheet"_s} << u"命令行有误"_s;
    QTest::newRow("exemption") << QStringList{u"--exemption"_s, u"5000"_s, in, out}
                               << u"--exemption 只能是 3500 或 4800，不能是“5000”。"_s;
    QTest::newRow("first row 0") << QStringList{u"--first"_s, u"0"_s, in, out} << u"--first 的值“0”"_s;
    QTest::newRow("last row not a number") << QStringList{u"--last"_s, u"x"_s, in, out} << u"--last 的值“x”"_s;
    QTest::newRow("unknown set") << QStringList{u"--import-set"_s, u"别人的设定"_s, in, out}
                                 << u"没有名为“别人的设定”的导入设定。"_s;
    QTest::newRow("unknown template") << QStringList{u"--template"_s, u"9"_s, in, out}
                                      << u"没有序号或名称为“9”的导出模板。"_s;
    // Template 3 exists but has no columns the command line can use.
    QTest::newRow("template without columns") << QStringList{u"--template"_s, u"3"_s, in, out}
                                              << u"命令行不能使用"_s;
    QTest::newRow("missing input") << QStringList{u"nowhere.xlsx"_s, out} << u"无法读取输入文件“nowhere.xlsx”"_s;
    // A missing file and an unreadable file get the same message, naming the file.
    QTest::newRow("damaged input") << QStringList{u"damaged.xlsx"_s, out} << u"无法读取输入文件“damaged.xlsx”"_s;
    QTest::newRow("sheet the book lacks") << QStringList{u"--sheet"_s, u"2"_s, in, out}
                                          << u"输入文件没有工作表“2”。"_s;
    QTest::newRow("sheet name the book lacks") << QStringList{u"--sheet"_s, u"Sheet9"_s, in, out}
                                               << u"输入文件没有工作表“Sheet9”。"_s;
    // The missing folder is not created, so nothing is written.
    QTest::newRow("output folder missing") << QStringList{in, u"missing/out.xlsx"_s} << u"输出文件夹"_s;
}

// Each refusal: status 2, one line on standard error, nothing written.
void TestVaroBatch::errors()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    QFile damaged(QDir(m_work).filePath(u"damaged.xlsx"_s));
    QVERIFY(damaged.open(QIODevice::WriteOnly));
    // Four leading bytes and 300 repeated bytes that cannot be read as a workbook.
    damaged.write(QByteArray("PK\x03\x04", 4) + QByteArray(300, '\xa5'));
    damaged.close();
    // replaceInStrings works inside each argument and is case sensitive, so only IN and OUT
    // change, to the example's full path and out.xlsx.
    arguments.replaceInStrings(u"IN"_s, example(u"xlsx"_s));
    arguments.replaceInStrings(u"OUT"_s, u"out.xlsx"_s);

    const Result r = run(arguments);
    QCOMPARE(r.status, 2);
    QVERIFY2(r.err.startsWith(u"varo-batch: "_s) && r.err.contains(message), qPrintable(r.err));
    // Exactly one line of error text, ending in a newline.
    QCOMPARE(r.err.count(u'\n'), 1);
    QVERIFY(r.out.isEmpty());
    // No out.xlsx is left behind after a refusal.
    QVERIFY(!QFileInfo::exists(QDir(m_work).filePath(u"out.xlsx"_s)));
}

void TestVaroBatch::readOnlyOutputFolderKeepsTheFile()
{
    // Root may write into any folder, so as root the program runs as user 65534 through setpriv;
    // without setpriv the refusal cannot be shown and the test is skipped.
    const bool root = geteuid() == 0;
    if (root && QStandardPaths::findExecutable(u"setpriv"_s).isEmpty())
        QSKIP("running as root without setpriv: every folder is writable");
    const QString folder = QDir(m_work).filePath(u"locked"_s);
    QDir().mkpath(folder);
    const QString path = folder + u"/out.xlsx"_s;
    QFile existing(path);
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.write("an earlier result");
    existing.close();
    // Everyone may read and enter; nobody but root may write.
    const auto readOnly = QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
                          | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
    // Walks up from the locked folder to m_dir, letting others read and enter each folder so user
    // 65534 can reach the output path.
    for (QString dir = folder; dir.startsWith(m_dir.path()) || dir == m_dir.path(); dir = QFileInfo(dir).path())
        QFile::setPermissions(dir, QFile::permissions(dir) | QFileDevice::ReadOther | QFileDevice::ExeOther);
    // The bin folder and the copy get the same rights so user 65534 can run it.
    for (const QString &path : {m_dir.filePath(u"bin"_s), m_program})
        QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ReadOther | QFileDevice::ExeOther);
    // Write is taken from the owner too, so even the owner, when not root, cannot create files
    // there.
    QVERIFY(QFile::setPermissions(folder, readOnly));

    // root decides whether the run drops privileges.
    const Result r = run({example(u"xlsx"_s), path}, root);
    // Write goes back to the owner right after the run so the temporary folder can be removed
    // later.
    QFile::setPermissions(folder, readOnly | QFileDevice::WriteOwner);
    QCOMPARE(r.status, 2);
    QVERIFY2(r.err.startsWith(u"varo-batch: 无法写出输出文件"_s), qPrintable(r.err));
    QVERIFY(existing.open(QIODevice::ReadOnly));
    QCOMPARE(existing.readAll(), QByteArray("an earlier result"));
    // Only out.xlsx, hidden files included: no temporary or partial file was left beside it.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{u"out.xlsx"_s});
}

VARO_TEST_CORE_MAIN(TestVaroBatch)
#include "tst_varobatch.moc"
