// The batch engine without widgets: rows of texts in, results, totals and the
// history file out, computed on worker threads.

#include "batchrun.h"
#include "columnregistry.h"
#include "historyfiles.h"
#include "money.h"
#include "taxcalculator.h"
#include "taxrate.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Looks up the result column index through the shared ColumnRegistry, passing 1 as its first
// argument, so the assertions follow the registry's layout instead of fixed column numbers.
int resultColumn(int group, int field)
{
    return ColumnRegistry::instance()->columnIndex(1, group, field);
}

// A stored table as cell texts, with the (role, value) pairs of each cell.
struct StoredTable
{
    // Rows and columns hold the counts read from the stream. Cells are flat in row-major order
    // with rows × columns entries, so cell (r, c) sits at r * columns + c.
    int rows = 0;
    int columns = 0;
    std::vector<HistoryFiles::CellValues> cells;

    // Scans the cell's pairs in order and returns the first value whose role matches, or an
    // invalid QVariant when the cell has none. Row and column must lie inside the table.
    QVariant value(int row, int column, int role) const
    {
        for (const auto &[r, v] : cells[size_t(row * columns + column)]) {
            if (r == role)
                return v;
        }
        return {};
    }
    // A cell with no display value gives an empty string.
    QString text(int row, int column) const { return value(row, column, Qt::DisplayRole).toString(); }
};

// Reads two qint32 counts, then one cell per position in row-major order. For example, 2 rows by 3
// columns reads 6 cells. It returns false at the first cell that fails, and otherwise only when
// the stream status is still Ok.
bool readStoredTable(QDataStream &in, StoredTable *table)
{
    qint32 rows = 0;
    qint32 columns = 0;
    in >> rows >> columns;
    table->rows = rows;
    table->columns = columns;
    // Each count is converted to size_t before multiplying, so the product is not computed in
    // 32-bit int.
    table->cells.resize(size_t(rows) * size_t(columns));
    for (auto &cell : table->cells) {
        if (!HistoryFiles::readCell(in, &cell))
            return false;
    }
    return in.status() == QDataStream::Ok;
}

// A batch history file read without widgets.
struct StoredRun
{
    HistoryFiles::Header header;
    bool standard = false;
    QString extensionTitle;
    StoredTable input;
    StoredTable result;
};

// The file must hold, in this order: the header, the standard flag, a column group, the input
// table and the result table. Any bytes left after the result table make the read fail through the
// atEnd check.
bool readStoredRun(const QString &path, StoredRun *run)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QDataStream in(&file);
    // The stream version must be the one HistoryFiles uses, or the same bytes would decode
    // differently.
    in.setVersion(HistoryFiles::StreamVersion);
    // The group has to be read so the stream advances past it. Only its title is kept.
    ColumnGroup extension;
    if (!HistoryFiles::readHeader(in, &run->header))
        return false;
    in >> run->standard;
    if (!ColumnRegistry::readGroup(in, extension))
        return false;
    run->extensionTitle = extension.title;
    return readStoredTable(in, &run->input) && readStoredTable(in, &run->result) && in.atEnd();
}

// Each row is id, name, monthly wage, the second value passed to setMonthly, bonus, then annuity.
// Row 002 has no wage, and row 004 has no name and large amounts.
const QList<QStringList> kPayroll = {
    {u"001"_s, u"张三"_s, u"8,000.00"_s, u"1,000.29"_s, {}, {}},
    {u"002"_s, u"李四"_s, {}, {}, u"12000"_s, {}},
    {u"003"_s, u"王五"_s, u"3000"_s, u"0"_s, u"10000"_s, u"2000"_s},
    {u"004"_s, {}, u"95000.5"_s, u"3500"_s, u"600000"_s, u"0"_s},
};

// The record the tax engine makes of a row by itself.
Salary computed(const QStringList &row, qint64 exemption)
{
    // Builds the reference record straight from the row texts. row.value returns an empty string
    // past the row's end, so short rows need no padding.
    Salary s;
    s.setMonthly(moneyTextToFen(row.value(2)), moneyTextToFen(row.value(3)), 1);
    s.setBonus(moneyTextToFen(row.value(4)));
    s.setAnnuity(moneyTextToFen(row.value(5)));
    // compute fills the record's totals, items and memo, which the tests compare with the batch
    // output.
    TaxCalculator(exemption).compute(s);
    return s;
}

} // namespace

class TestBatchRun : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void workerSplit_data();
    void workerSplit();
    // Qt runs initTestCase before any test function, whatever the declaration order, so the rate
    // table exists before any tax is computed.
    void initTestCase() { buildRateTable(); }
    void computesLikeTheEngine_data();
    void computesLikeTheEngine();
    void moneyCells_data();
    void moneyCells();
    void totalRowSumsEveryMoneyColumn_data();
    void totalRowSumsEveryMoneyColumn();
    void startReportsEveryRecord();
    void abortRightAfterStart();
    void historyFileHoldsTheRun();
    void deadZonesOfTheRun();
};

void TestBatchRun::computesLikeTheEngine_data()
{
    QTest::addColumn<qint64>("exemption");
    QTest::newRow("3500") << TaxCalculator::StandardExemption;
    QTest::newRow("4800") << TaxCalculator::ForeignExemption;
}

// Runs the whole payroll synchronously, then checks every result row cell by cell against a record
// computed independently for the same texts. It also accumulates the tax sum for the total row.
void TestBatchRun::computesLikeTheEngine()
{
    QFETCH(qint64, exemption);
    BatchRun run(exemption);
    for (const QStringList &row : kPayroll)
        run.appendRow(row);
    run.computeAll();
    QVERIFY(run.isComplete());

    qint64 taxSum = 0;
    for (int i = 0; i < kPayroll.size(); ++i) {
        const Salary s = computed(kPayroll[i], exemption);
        const QStringList texts = run.resultRow(i);
        QCOMPARE(texts.size(), BatchRun::resultColumnCount());
        QCOMPARE(texts[0], kPayroll[i][0]);
        QCOMPARE(texts[1], kPayroll[i][1]);
        QCOMPARE(texts[resultColumn(1, FieldTax)], formatMoney(s.taxTotal));
        QCOMPARE(texts[resultColumn(1, FieldNet)], formatMoney(s.netTotal));
        // Groups 2, 3 and 4 are paired with the monthly, bonus and annuity items. A null item
        // means the row has no such part, and its cells must then be empty.
        const std::pair<int, const TaxItem *> items[] = {{2, s.monthly.get()}, {3, s.bonus.get()}, {4, s.annuity.get()}};
        for (const auto &[group, item] : items) {
            QCOMPARE(texts[resultColumn(group, FieldTaxable)], item ? formatMoney(item->amount) : QString());
            QCOMPARE(texts[resultColumn(group, FieldTax)], item ? formatMoney(item->tax) : QString());
        }
        QCOMPARE(texts[resultColumn(5, FieldMemo)], s.memo);
        // The run's per-row dead zone must match the free function applied to the reference
        // record.
        QCOMPARE(run.bonusDeadZone(i), bonusDeadZone(TaxCalculator(exemption), s));
        taxSum += s.taxTotal;
    }
    QCOMPARE(run.totalRow()[1], u"总计"_s);
    QCOMPARE(run.totalRow()[resultColumn(1, FieldTax)], formatMoney(taxSum));
    // totalTax is in yuan, so the fen sum is converted before the comparison.
    QCOMPARE(run.totalTax(), fenToYuan(taxSum));
}

void TestBatchRun::moneyCells_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("problem"); // MoneyParse
    const int ok = int(MoneyParse::Ok);
    const int nan = int(MoneyParse::NotANumber);
    const int big = int(MoneyParse::OutOfRange);
    QTest::newRow("empty") << u""_s << ok;
    QTest::newRow("grouped") << u"8,000.00"_s << ok;
    QTest::newRow("negative") << u"-5"_s << ok;
    QTest::newRow("blanks around") << u" 12 "_s << ok;
    QTest::newRow("largest amount") << u"9999999999999.99"_s << ok;
    QTest::newRow("letters") << u"abc"_s << nan;
    QTest::newRow("with unit") << u"12元"_s << nan;
    QTest::newRow("one fen over the cap") << u"10000000000000"_s << big;
    QTest::newRow("exponent over the cap") << u"1e20"_s << big;
}

// First checks how checkMoney classifies the text. Then the text is placed in each money column in
// turn, beside a second row that is always bad.
void TestBatchRun::moneyCells()
{
    QFETCH(QString, text);
    QFETCH(int, problem);
    QCOMPARE(int(BatchRun::checkMoney(text)), problem);

    // In each money column of a row: noted when it is a problem, and the
    // record computed as if the cell were 0.
    for (int column = 2; column < 6; ++column) {
        BatchRun run(TaxCalculator::StandardExemption);
        QStringList row{u"1"_s, u"甲"_s, u"6000"_s, u"500"_s, u"1000"_s, u"300"_s};
        row[column] = text;
        run.appendRow(row);
        // This row has two bad cells but counts once, because rowsWithIssues counts rows, not
        // cells. The result is 1 when the text is fine and 2 otherwise.
        run.appendRow({u"2"_s, u"乙"_s, u"abc"_s, u"x"_s}); // two cells, one row
        run.computeAll();
        const auto &issues = run.cellIssues();
        QCOMPARE(run.rowsWithIssues(), problem == int(MoneyParse::Ok) ? 1 : 2);
        if (problem != int(MoneyParse::Ok)) {
            // front() must be the first row's issue, so the issues are listed starting from row 0.
            QCOMPARE(issues.front().row, 0);
            QCOMPARE(issues.front().column, column);
            QCOMPARE(int(issues.front().problem), problem);
            // The problem cell is replaced by 0 to build the reference that the run's record must
            // equal.
            row[column] = u"0"_s;
            QCOMPARE(run.record(0).taxTotal, computed(row, TaxCalculator::StandardExemption).taxTotal);
        }
    }
}

void TestBatchRun::totalRowSumsEveryMoneyColumn_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("gross");
    QTest::addColumn<QString>("grossSum");
    QTest::newRow("two small wages") << 2 << u"5000"_s << u"10,000"_s;
    // 10,000 × 999,999,999,999,999 fen is beyond 64 bits.
    QTest::newRow("largest wages beyond 64 bits") << 10000 << u"9999999999999.99"_s << u"99,999,999,999,999,900"_s;
}

void TestBatchRun::totalRowSumsEveryMoneyColumn()
{
    QFETCH(int, rows);
    QFETCH(QString, gross);
    QFETCH(QString, grossSum);
    BatchRun run(TaxCalculator::StandardExemption);
    for (int i = 0; i < rows; ++i)
        run.appendRow({QString::number(i), {}, gross, u"0"_s});
    run.computeAll();
    const QStringList total = run.totalRow();
    QCOMPARE(total[resultColumn(1, FieldPayable)], grossSum);
    QCOMPARE(total[resultColumn(2, FieldPayable)], grossSum);
    QCOMPARE(total[resultColumn(2, FieldInsurance)], u"0"_s);
    // Nobody has a bonus or an annuity: their columns sum to 0 all the same.
    for (int group : {3, 4}) {
        for (int field : {FieldTaxable, FieldTax, FieldNet})
            QCOMPARE(total[resultColumn(group, field)], u"0"_s);
        // The rate and quick deduction columns stay blank in the total row, while the money
        // columns show 0.
        QVERIFY(total[resultColumn(group, FieldRate)].isEmpty());
    }
    QVERIFY(total[resultColumn(2, FieldQuickDeduction)].isEmpty());
    // Tax plus net is the payable amount, to the fen, however large.
    const MoneySum tax = run.columnSum(resultColumn(1, FieldTax));
    const MoneySum net = run.columnSum(resultColumn(1, FieldNet));
    QCOMPARE(formatMoneySum(tax + net), grossSum);
    QVERIFY(tax > 0);
    // totalTax must equal the tax column sum divided by 100 as a double.
    QCOMPARE(run.totalTax(), double(tax) / 100.0);
}

void TestBatchRun::startReportsEveryRecord()
{
    // Row i has gross 3000 + i yuan and no fourth cell. Row 499 therefore has 3,499 yuan, which is
    // 349,900 fen, and the check below shows its monthly amount is that gross unchanged.
    BatchRun run(TaxCalculator::StandardExemption);
    for (int i = 0; i < 500; ++i)
        run.appendRow({QString::number(i), {}, QString::number(3000 + i)});
    QSignalSpy progress(&run, &BatchRun::progressed);
    QSignalSpy finished(&run, &BatchRun::finished);
    // start returns at once with the work running elsewhere, so isRunning must already be true.
    run.start();
    QVERIFY(run.isRunning());
    // wait runs the event loop, which lets the queued progress and finished signals arrive.
    QVERIFY(finished.wait(10000));
    QVERIFY(run.isComplete());
    QVERIFY(!run.isRunning());
    QCOMPARE(run.computedCount(), 500);
    // The last progress report carries the full count.
    QCOMPARE(progress.last().at(0).toInt(), 500);
    QCOMPARE(finished.size(), 1);
    QCOMPARE(run.record(499).monthly->amount, qint64(349900));
}

void TestBatchRun::abortRightAfterStart()
{
    // 30 workers of 1,000 records: a stop that a worker misses because it
    // has not started yet would let it compute its whole slice.
    BatchRun run(TaxCalculator::StandardExemption);
    for (int i = 0; i < 30000; ++i)
        run.appendRow({QString::number(i), {}, u"9000"_s});
    QSignalSpy finished(&run, &BatchRun::finished);
    run.start();
    run.abort();
    QVERIFY(finished.wait(10000));
    QVERIFY(!run.isComplete());
    // A record's memo stays empty until it is computed, so non-empty memos count the records that
    // were worked on.
    int computed = 0;
    for (int i = 0; i < run.rowCount(); ++i)
        computed += run.record(i).memo.isEmpty() ? 0 : 1;
    // Only what ran before the flag went up; a busy machine may let a few
    // workers begin, never let most of them finish.
    QVERIFY2(computed < run.rowCount() / 2, qPrintable(QString::number(computed)));
}

void TestBatchRun::historyFileHoldsTheRun()
{
    QTemporaryDir dir;
    BatchRun run(TaxCalculator::ForeignExemption);
    for (const QStringList &row : kPayroll)
        run.appendRow(row);
    // The look given to input cell (0, 2) must come back as roles on stored input row 2, below the
    // two header rows.
    run.setCellLook(0, 2, QVariant::fromValue(Qt::Alignment(Qt::AlignRight)), u"from the sheet"_s);
    const QString path = dir.filePath(u"run.bc"_s);
    QVERIFY(!run.writeHistory(path, u"t"_s)); // nothing to store before it is computed
    run.computeAll();
    // The time text is stored verbatim in the header.
    QVERIFY(run.writeHistory(path, u"26-12-13 04:05"_s));

    StoredRun stored;
    QVERIFY(readStoredRun(path, &stored));
    QCOMPARE(stored.header.time, u"26-12-13 04:05"_s);
    QCOMPARE(stored.header.amount1, run.totalTax());
    QCOMPARE(stored.header.amount2, run.totalNet());
    // The run uses ForeignExemption, so the stored standard flag must be false.
    QVERIFY(!stored.standard);
    QCOMPARE(stored.extensionTitle, u"扩展信息"_s);

    // Input: header rows from the catalogue, then the rows as given.
    QCOMPARE(stored.input.rows, 2 + int(kPayroll.size()));
    // The stored input table is one column wider than the run's input.
    QCOMPARE(stored.input.columns, run.inputColumnCount() + 1);
    QCOMPARE(stored.input.text(0, 0), u"基础信息"_s);
    QCOMPARE(stored.input.text(1, 2), u"月应发工资"_s);
    for (int r = 0; r < kPayroll.size(); ++r) {
        for (int c = 0; c < 6; ++c)
            QCOMPARE(stored.input.text(r + 2, c), kPayroll[r].value(c));
    }
    QCOMPARE(stored.input.value(2, 2, Qt::ToolTipRole).toString(), u"from the sheet"_s);
    QCOMPARE(qvariant_cast<Qt::Alignment>(stored.input.value(2, 2, Qt::TextAlignmentRole)), Qt::Alignment(Qt::AlignRight));

    // Result: header rows, one row per record, the total row.
    QCOMPARE(stored.result.rows, 2 + int(kPayroll.size()) + 1);
    // The stored result table is likewise one column wider than a result row.
    QCOMPARE(stored.result.columns, BatchRun::resultColumnCount() + 1);
    QCOMPARE(stored.result.text(0, 2), u"小计"_s);
    for (int r = 0; r < kPayroll.size(); ++r) {
        const QStringList texts = run.resultRow(r);
        for (int c = 0; c < texts.size(); ++c)
            QCOMPARE(stored.result.text(r + 2, c), texts[c]);
    }
    QCOMPARE(stored.result.text(stored.result.rows - 1, 1), u"总计"_s);
}

void TestBatchRun::deadZonesOfTheRun()
{
    // Bonuses just past 18,000 and 54,000 for a full wage; the same bonus
    // beside a low wage keeps clear of its zone, which sits higher.
    BatchRun run(TaxCalculator::ForeignExemption);
    const QList<QStringList> rows{
        {u"1"_s, {}, u"9000"_s, u"0"_s, u"18001"_s},
        {u"2"_s, {}, u"3000"_s, u"0"_s, u"18001"_s},
        {u"3"_s, {}, {}, {}, u"54000.12"_s},
        {u"4"_s, {}, u"9000"_s, u"0"_s, u"18000.11"_s},
        {u"5"_s, {}, u"9000"_s},
    };
    for (const QStringList &row : rows)
        run.appendRow(row);
    run.computeAll();
    // Only row 0 falls into a zone: row 2 has no wage, row 3's bonus stops short of 18,000.12 and
    // row 4 has no bonus.
    QCOMPARE(run.deadZoneCount(), 1);
    QCOMPARE(run.bonusDeadZone(0), std::optional(DeadZone{1800012, 1928345, 1800011, 1746011}));
    for (int row : {1, 2, 3, 4})
        QCOMPARE(run.bonusDeadZone(row), std::optional<DeadZone>());
    // bonusColumn must be the taxable column of group 3, the one the dead zones refer to.
    QCOMPARE(BatchRun::bonusColumn(), resultColumn(3, FieldTaxable));
}

void TestBatchRun::workerSplit_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("workers");
    QTest::addColumn<int>("firstSize");
    QTest::addColumn<int>("lastSize");
    QTest::newRow("1 row") << 1 << 1 << 1 << 1;
    QTest::newRow("5 rows") << 5 << 2 << 2 << 3;
    QTest::newRow("60 rows") << 60 << 30 << 2 << 2;
    QTest::newRow("61 rows") << 61 << 30 << 2 << 3;
    QTest::newRow("1000 rows") << 1000 << 30 << 33 << 43;
}

// A split must start at 0, end at rows, and leave no gap or overlap between neighbours. The data
// shows workers getting at least 2 rows each, at most 30 workers, and the last slice taking the
// remainder. For example, 1000 rows gives 29 slices of 33 and a last one of 1000 − 957 = 43.
void TestBatchRun::workerSplit()
{
    QFETCH(int, rows);
    QFETCH(int, workers);
    QFETCH(int, firstSize);
    QFETCH(int, lastSize);
    const auto slices = BatchRun::slices(rows);
    QCOMPARE(int(slices.size()), workers);
    QCOMPARE(slices.front().first, 0);
    QCOMPARE(slices.front().second - slices.front().first, firstSize);
    QCOMPARE(slices.back().second - slices.back().first, lastSize);
    QCOMPARE(slices.back().second, rows);
    for (size_t k = 1; k < slices.size(); ++k)
        QCOMPARE(slices[k].first, slices[k - 1].second);
}

VARO_TEST_CORE_MAIN(TestBatchRun)
#include "tst_batchrun.moc"
