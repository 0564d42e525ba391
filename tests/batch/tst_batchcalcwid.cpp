// The batch page driven as a user does: a payroll in the input table, 计算,
// the result table with its total row, cancelling, refusals and the history.

#include "batchcalcwid.h"
#include "batchrun.h"
#include "columnregistry.h"
#include "historytable.h"
#include "historylist.h"
#include "ktablewidget.h"
#include "money.h"
#include "salary.h"
#include "taxcalculator.h"
#include "taxrate.h"
#include "testsupport.h"
#include "promptrecorder.h"
#include "userprompt.h"

#include <QApplication>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// One payroll line as cell texts in input-column order. A null text leaves the cell with no item,
// which the page may treat differently from an empty text.
struct Row
{
    QString code, name, gross, insurance, bonus, annuity;
};

void fillInput(BatchCalcWid &page, const QList<Row> &rows)
{
    KTableWidget *input = page.inputTable();
    // The table is sized to the header rows plus one row per Row, so an empty list leaves only the
    // headers.
    input->setRows(BatchCalcWid::HeaderRows + int(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        const QString cells[] = {rows[i].code, rows[i].name, rows[i].gross, rows[i].insurance, rows[i].bonus, rows[i].annuity};
        for (int c = 0; c < 6; ++c) {
            if (!cells[c].isNull())
                input->setItem(BatchCalcWid::HeaderRows + i, c, new QTableWidgetItem(cells[c]));
        }
    }
    // inputChanged is called as an import would, so the page recomputes its data state from the
    // table.
    page.inputChanged();
}

QList<Row> generatedRows(int n)
{
    QList<Row> rows;
    for (int i = 0; i < n; ++i)
        rows.append({QString::number(i), u"员工%1"_s.arg(i), QString::number(3000 + i * 37.5, 'f', 2),
                     u"500"_s, i % 3 ? QString() : u"12000"_s, QString()});
    return rows;
}

QString cell(const QTableWidget *table, int row, int column)
{
    const QTableWidgetItem *item = table->item(row, column);
    // A missing item reads as a null string, so cells the page never filled compare equal to an
    // empty expectation.
    return item ? item->text() : QString();
}

int resultColumn(int group, int field)
{
    // Columns are looked up through the shared registry rather than written as fixed numbers.
    return ColumnRegistry::instance()->columnIndex(1, group, field);
}

} // namespace

class TestBatchCalcWid : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Clearing the history folder lets each case count history rows and .bc files from zero.
    void init() { QDir(HistoryFiles::directory()).removeRecursively(); }
    void refusals();
    void runAgreesWithEngine();
    void secondRunLeavesNothingStale();
    void unreadableAmountsAreMarked();
    void showingKeepsWindowPainting();
    void cancelStopsEverything_data();
    void cancelStopsEverything();
    void historyRoundTrip();
    void deadZoneMarks();
    void memoStoredOnce();
    void openMissingHistoryFile();
    void openDamagedHistoryFile_data();
    void openDamagedHistoryFile();
};

void TestBatchCalcWid::refusals()
{
    Prompts prompts;
    BatchCalcWid page;
    QTest::mouseClick(page.findChild<QPushButton *>(u"calcButton"_s), Qt::LeftButton);
    QTest::mouseClick(page.findChild<QPushButton *>(u"exportButton"_s), Qt::LeftButton);
    fillInput(page, generatedRows(2));
    QCOMPARE(page.dataState(), int(BatchCalcWid::Imported));
    // This export is tried with data imported but not calculated, so the three warnings arrive in
    // the order checked below.
    QTest::mouseClick(page.findChild<QPushButton *>(u"exportButton"_s), Qt::LeftButton);
    // An empty payroll goes back to NoData without a prompt.
    fillInput(page, {});
    QCOMPARE(page.dataState(), int(BatchCalcWid::NoData));

    QStringList texts;
    for (const auto &m : prompts.shown) {
        QCOMPARE(m.icon, QMessageBox::Warning);
        QCOMPARE(m.title, u"信息提示"_s);
        texts << m.text;
    }
    // The first expected text ends in a space, and the comparison is exact.
    QCOMPARE(texts, QStringList({u"计算前，请先导入员工工资数据。 "_s, u"要导出数据，请先导入并计算工资数据。"_s,
                                 u"导出数据前，请先计算工资数据。"_s}));
}

void TestBatchCalcWid::runAgreesWithEngine()
{
    Prompts prompts;
    BatchCalcWid page;
    // The foreign exemption is chosen here to match the TaxCalculator built below, so each row can
    // be recomputed independently.
    page.findChild<QRadioButton *>(u"foreignExemption"_s)->setChecked(true);
    QList<Row> rows{
        {u"001"_s, u"张三"_s, u"8,000.00"_s, u"1,000.29"_s, QString(), QString()},
        {u"002"_s, u"李四"_s, QString(), QString(), u"12000"_s, QString()},  // bonus only
        {u"003"_s, u"王五"_s, u"3000"_s, u"0"_s, u"10000"_s, u"2000"_s},
        {u"004"_s, u"赵六"_s, u"not a number"_s, u""_s, u"-5"_s, u"100000"_s},
        {u"005"_s, QString(), u"95000.5"_s, u"3500"_s, u"600000"_s, u"0"_s},
    };
    fillInput(page, rows);
    QTest::mouseClick(page.findChild<QPushButton *>(u"calcButton"_s), Qt::LeftButton);
    // Calculation finishes asynchronously, so the state is polled.
    QTRY_COMPARE(page.dataState(), int(BatchCalcWid::Calculated));
    QVERIFY(!page.progressDialog());
    QCOMPARE(prompts.shown.size(), 1);
    QCOMPARE(prompts.shown[0].title, u"计算提示"_s);
    // Only the row with a non-number gross is counted as unreadable; the empty insurance and the
    // "-5" bonus are not.
    QCOMPARE(prompts.shown[0].text, u"已完成 5 笔个税计算，其中 1 行有无法识别的金额，已按 0 计算。"_s);

    const QTableWidget *result = page.resultTable();
    // The table has 2 header rows, 5 data rows and 1 total row.
    QCOMPARE(result->rowCount(), 2 + 5 + 1);
    const TaxCalculator calc(TaxCalculator::ForeignExemption);
    qint64 taxSum = 0;
    qint64 netSum = 0;
    qint64 bonusTaxSum = 0;
    for (int i = 0; i < rows.size(); ++i) {
        const int r = 2 + i;
        Salary s;
        s.setMonthly(moneyTextToFen(rows[i].gross), moneyTextToFen(rows[i].insurance), 1);
        s.setBonus(moneyTextToFen(rows[i].bonus));
        s.setAnnuity(moneyTextToFen(rows[i].annuity));
        calc.compute(s);
        taxSum += s.taxTotal;
        netSum += s.netTotal;
        // A row without a bonus item adds nothing to the bonus total.
        bonusTaxSum += s.bonus ? s.bonus->tax : 0;
        QCOMPARE(cell(result, r, 0), rows[i].code);
        QCOMPARE(cell(result, r, 1), rows[i].name.isNull() ? QString() : rows[i].name);
        QCOMPARE(cell(result, r, resultColumn(1, FieldPayable)), formatMoney(s.payableTotal));
        QCOMPARE(cell(result, r, resultColumn(1, FieldTax)), formatMoney(s.taxTotal));
        QCOMPARE(cell(result, r, resultColumn(1, FieldNet)), formatMoney(s.netTotal));
        // Groups 2, 3 and 4 hold the monthly, bonus and annuity items; where an item is absent,
        // every cell of its group must be empty.
        const std::pair<int, const TaxItem *> items[] = {{2, s.monthly.get()}, {3, s.bonus.get()}, {4, s.annuity.get()}};
        for (const auto &[group, item] : items) {
            QCOMPARE(cell(result, r, resultColumn(group, FieldTaxable)), item ? formatMoney(item->amount) : QString());
            QCOMPARE(cell(result, r, resultColumn(group, FieldTax)), item ? formatMoney(item->tax) : QString());
            QCOMPARE(cell(result, r, resultColumn(group, FieldNet)), item ? formatMoney(item->afterTax) : QString());
            // The rate shows as the bracket's percent with a "%" sign, and is empty when the item
            // has no bracket.
            const QString rate = item && item->bracket ? QString::number(item->bracket->ratePercent) + u'%' : QString();
            QCOMPARE(cell(result, r, resultColumn(group, FieldRate)), rate);
        }
        QCOMPARE(cell(result, r, resultColumn(2, FieldInsurance)), s.monthly ? formatMoney(s.insurance) : QString());
        QCOMPARE(cell(result, r, resultColumn(5, FieldMemo)), s.memo);
        QCOMPARE(result->item(r, resultColumn(5, FieldMemo))->toolTip(), s.memo);
    }
    // The bonus-only row leaves the monthly group empty.
    QVERIFY(cell(result, 3, resultColumn(2, FieldPayable)).isEmpty());

    // The total row is the last row.
    const int total = result->rowCount() - 1;
    QCOMPARE(cell(result, total, 1), u"总计"_s);
    QVERIFY(result->item(total, 1)->font().bold());
    QCOMPARE(cell(result, total, resultColumn(1, FieldTax)), formatMoney(taxSum));
    QCOMPARE(cell(result, total, resultColumn(1, FieldNet)), formatMoney(netSum));
    QCOMPARE(cell(result, total, resultColumn(3, FieldTax)), formatMoney(bonusTaxSum));
    // The rate column has no total.
    QVERIFY(cell(result, total, resultColumn(2, FieldRate)).isEmpty());
    // totalTax is given in yuan, converted from the fen sum.
    QCOMPARE(page.totalTax(), fenToYuan(taxSum));
    // The run is saved to the history after it is shown, so the list is polled.
    QTRY_COMPARE(page.historyList()->rowCount(), 1);
}

void TestBatchCalcWid::secondRunLeavesNothingStale()
{
    // A wage of 4,000 is taxed at 3% under 3,500 and not at all under 4,800.
    const QList<Row> rows{
        {u"001"_s, u"张三"_s, u"4000"_s, u"0"_s, QString(), QString()},
        {u"002"_s, u"李四"_s, u"4500"_s, u"0"_s, u"300"_s, QString()},
    };
    auto texts = [](const QTableWidget *t) {
        QStringList all;
        for (int r = 0; r < t->rowCount(); ++r)
            for (int c = 0; c < t->columnCount(); ++c)
                all << cell(t, r, c);
        return all;
    };
    Prompts prompts;
    BatchCalcWid twice;
    fillInput(twice, rows);
    twice.calc();
    QTRY_COMPARE(twice.dataState(), int(BatchCalcWid::Calculated));
    QCOMPARE(cell(twice.resultTable(), 2, resultColumn(2, FieldRate)), u"3%"_s);
    // Here the option is switched and the same page calculates again; its tables must then equal
    // those of a page that had the option from the start.
    twice.findChild<QRadioButton *>(u"foreignExemption"_s)->setChecked(true);
    twice.calc();
    QTRY_VERIFY(!twice.isCalculating());

    BatchCalcWid once;
    once.findChild<QRadioButton *>(u"foreignExemption"_s)->setChecked(true);
    fillInput(once, rows);
    once.calc();
    QTRY_COMPARE(once.dataState(), int(BatchCalcWid::Calculated));

    // The first run's 3% rate and its quick deduction must not linger in a row that is no longer
    // taxed.
    QVERIFY(cell(twice.resultTable(), 2, resultColumn(2, FieldRate)).isEmpty());
    QVERIFY(cell(twice.resultTable(), 2, resultColumn(2, FieldQuickDeduction)).isEmpty());
    QCOMPARE(texts(twice.resultTable()), texts(once.resultTable()));
}

void TestBatchCalcWid::unreadableAmountsAreMarked()
{
    Prompts prompts;
    BatchCalcWid page;
    fillInput(page, {
        {u"001"_s, u"张三"_s, u"abc"_s, u"0"_s, QString(), QString()},
        {u"002"_s, u"李四"_s, u"5000"_s, u"0"_s, u"12元"_s, u"1e20"_s},
        {u"003"_s, u"王五"_s, u"5000"_s, u"0"_s, QString(), QString()},
        {u"004"_s, u"赵六"_s, u"10000000000000"_s, u"0"_s, QString(), QString()},
    });
    // This tool tip was on the cell before the run and must come back once the cell reads
    // correctly.
    page.inputTable()->item(5, 2)->setToolTip(u"from the sheet"_s);
    page.calc();
    QTRY_COMPARE(page.dataState(), int(BatchCalcWid::Calculated));
    // Rows 001, 002 and 004 carry unreadable amounts, giving three of the four.
    QCOMPARE(prompts.shown.last().text, u"已完成 4 笔个税计算，其中 3 行有无法识别的金额，已按 0 计算。"_s);

    const QString notANumber = u"无法识别的金额：不是数字，已按 0 计算。"_s;
    const QString tooLarge = u"金额超出上限 9,999,999,999,999.99 元，已按 0 计算。"_s;
    const struct { int row, column; QString tip; } marked[] = {
        {2, 2, notANumber}, {3, 4, notANumber}, {3, 5, tooLarge}, {5, 2, tooLarge}};
    const KTableWidget *input = page.inputTable();
    for (const auto &m : marked) {
        QCOMPARE(input->item(m.row, m.column)->foreground().color(), QColor(Qt::red));
        QCOMPARE(input->item(m.row, m.column)->toolTip(), m.tip);
    }
    // Row 4 (003) reads correctly and gets no colour at all.
    QVERIFY(!input->item(4, 2)->data(Qt::ForegroundRole).isValid());
    // An amount over the cap is not taken as 0 without a word, and the
    // records were computed with 0 in the marked cells.
    QCOMPARE(cell(page.resultTable(), 5, resultColumn(2, FieldPayable)), QString());
    // Row 3 (002) keeps its good gross of 5,000 even though its other cells were taken as 0.
    QCOMPARE(cell(page.resultTable(), 3, resultColumn(1, FieldPayable)), u"5,000"_s);

    // The history file keeps the payroll as it was, the marks come back on
    // loading; a second run gives the cells back their own tool tips first.
    QTRY_VERIFY(!page.isSaving());
    BatchCalcWid loaded;
    QTRY_COMPARE(loaded.historyList()->rowCount(), 1);
    loaded.openHistory(0, 0);
    // Loading the saved payroll puts the marks back on the same cells.
    for (const auto &m : marked)
        QCOMPARE(loaded.inputTable()->item(m.row, m.column)->toolTip(), m.tip);
    // After the cell is corrected and the run repeated, the cell gets back its own tool tip and
    // loses the red colour, while cells still unreadable keep their mark.
    page.inputTable()->item(5, 2)->setText(u"6000"_s);
    page.calc();
    QTRY_VERIFY(!page.isCalculating());
    QCOMPARE(input->item(5, 2)->toolTip(), u"from the sheet"_s);
    QVERIFY(!input->item(5, 2)->data(Qt::ForegroundRole).isValid());
    QCOMPARE(input->item(2, 2)->toolTip(), notANumber);
}

void TestBatchCalcWid::showingKeepsWindowPainting()
{
    // Notes each text the progress label is painted with, and whether the
    // total row was there yet.
    struct PaintLog : QObject
    {
        const QTableWidget *result = nullptr;
        QStringList texts;
        bool paintedBeforeTotal = false;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::Paint) {
                const QString text = static_cast<QLabel *>(watched)->text();
                texts << text;
                // A paint of the "done, now showing" text while the total row is still missing
                // shows the label is repainted while the result table is being filled.
                if (text == u"计算已完成，正在显示..."
                    && cell(result, result->rowCount() - 1, 1) != u"总计")
                    paintedBeforeTotal = true;
            }
            // Returning false lets the label paint as usual.
            return false;
        }
    };
    Prompts prompts;
    BatchCalcWid page;
    page.resize(1000, 600);
    page.show();
    // One row more than three fill steps forces the result table to be filled over at least four
    // steps.
    fillInput(page, generatedRows(3 * BatchCalcWid::FillRowsPerStep + 1));
    page.calc();
    PaintLog log;
    log.result = page.resultTable();
    // The progress dialog already exists right after calc, so the filter is in place before the
    // run ends.
    auto *label = page.progressDialog()->findChild<QLabel *>();
    QVERIFY(label);
    label->installEventFilter(&log);
    QTRY_COMPARE(page.dataState(), int(BatchCalcWid::Calculated));
    // All painted texts are joined into the failure message.
    QVERIFY2(log.paintedBeforeTotal, qPrintable(log.texts.join(u'|')));
    QCOMPARE(cell(page.resultTable(), page.resultTable()->rowCount() - 1, 1), u"总计"_s);
    QTRY_VERIFY(!page.isSaving());
    QCOMPARE(page.historyList()->rowCount(), 1);
}

void TestBatchCalcWid::cancelStopsEverything_data()
{
    QTest::addColumn<int>("waitMs");
    // The first row cancels before any computing has been waited for; the second cancels after a
    // short wait.
    QTest::newRow("right after 计算") << 0;
    QTest::newRow("while computing") << 5;
}

void TestBatchCalcWid::cancelStopsEverything()
{
    QFETCH(int, waitMs);
    Prompts prompts;
    BatchCalcWid page;
    // 30,000 rows keep the run busy long enough for the stop button to arrive while it is still
    // going.
    fillInput(page, generatedRows(30000));
    page.calc();
    QVERIFY(page.isCalculating());
    QProgressDialog *progress = page.progressDialog();
    QVERIFY(progress && progress->isVisible());
    QCOMPARE(progress->minimumWidth(), 500);
    if (waitMs > 0)
        QTest::qWait(waitMs);
    QTest::mouseClick(progress->findChild<QPushButton *>(), Qt::LeftButton); // 停止
    // Stopping takes effect at once: right after the click the page is no longer calculating and
    // the dialog is gone.
    QVERIFY(!page.isCalculating());
    QVERIFY(!page.progressDialog());
    QTest::qWait(20); // reports still queued must not matter
    // A cancelled run goes back to the imported state and leaves no prompt, no history row and no
    // .bc file.
    QCOMPARE(page.dataState(), int(BatchCalcWid::Imported));
    QVERIFY(prompts.shown.isEmpty());
    QCOMPARE(page.historyList()->rowCount(), 0);
    QVERIFY(QDir(HistoryFiles::directory()).entryList({u"*.bc"_s}).isEmpty());
}

void TestBatchCalcWid::historyRoundTrip()
{
    Prompts prompts;
    ColumnGroup *ext = ColumnRegistry::instance()->inputGroup(ColumnRegistry::ExtensionGroup);
    QStringList inputTexts;
    QStringList resultTexts;
    {
        BatchCalcWid page;
        page.findChild<QRadioButton *>(u"foreignExemption"_s)->setChecked(true);
        fillInput(page, generatedRows(7));
        page.calc();
        QTRY_COMPARE(page.dataState(), int(BatchCalcWid::Calculated));
        // The texts of both tables are captured before the page is destroyed, so they can be
        // compared with what the next page loads.
        for (const QTableWidget *t : {static_cast<QTableWidget *>(page.inputTable()), static_cast<QTableWidget *>(page.resultTable())}) {
            QStringList &texts = t == page.inputTable() ? inputTexts : resultTexts;
            for (int r = 0; r < t->rowCount(); ++r)
                for (int c = 0; c < t->columnCount(); ++c)
                    texts << cell(t, r, c);
        }
    }
    // The next start lists the run and opens it.
    BatchCalcWid page;
    QTRY_COMPARE(page.historyList()->rowCount(), 1);
    page.openHistory(0, 0);
    QCOMPARE(page.dataState(), int(BatchCalcWid::Calculated));
    QVERIFY(page.findChild<QRadioButton *>(u"foreignExemption"_s)->isChecked());
    // The input table has 2 header rows and 7 data rows; the result table has one more row for the
    // total.
    QCOMPARE(page.inputTable()->rowCount(), 9);
    QCOMPARE(page.resultTable()->rowCount(), 10);
    QStringList loadedInput;
    QStringList loadedResult;
    for (int r = 0; r < page.inputTable()->rowCount(); ++r)
        for (int c = 0; c < page.inputTable()->columnCount(); ++c)
            loadedInput << cell(page.inputTable(), r, c);
    for (int r = 0; r < page.resultTable()->rowCount(); ++r)
        for (int c = 0; c < page.resultTable()->columnCount(); ++c)
            loadedResult << cell(page.resultTable(), r, c);
    QCOMPARE(loadedInput, inputTexts);
    QCOMPARE(loadedResult, resultTexts);
    QVERIFY(page.resultTable()->item(9, 1)->font().bold());
    // Loading leaves the extension group starting at column 6, after the six base input columns.
    QCOMPARE(ext->firstColumn, 6);

    bool exported = false;
    // The export action is replaced so no dialog opens, then reset to empty so later cases are
    // unaffected.
    BatchCalcWid::setExportAction([&](BatchCalcWid *) { exported = true; });
    page.exportResult();
    BatchCalcWid::setExportAction({});
    QVERIFY(exported);
}

void TestBatchCalcWid::deadZoneMarks()
{
    Prompts prompts;
    QList<Row> rows{
        {u"001"_s, u"一"_s, u"8000"_s, u"0"_s, u"18001"_s, QString()},   // just past 18,000
        {u"002"_s, u"二"_s, u"8000"_s, u"0"_s, u"18000"_s, QString()},   // on the edge: fine
        {u"003"_s, u"三"_s, u"3000"_s, u"0"_s, u"18001"_s, QString()},   // unused exemption: fine
        {u"004"_s, u"四"_s, u"3000"_s, u"0"_s, u"18501"_s, QString()},   // its zone, moved up
        {u"005"_s, u"五"_s, u"8000"_s, u"0"_s, QString(), QString()},    // no bonus
        {u"006"_s, u"六"_s, u"20000"_s, u"0"_s, u"60000"_s, QString()},  // the second zone
    };
    // The tips line up by index with the rows; an empty tip means the bonus must carry no mark.
    const QList<QString> tips{
        u"年终奖金落在多缴税区间 18,000.12～19,283.45 元，税后比发 18,000.11 元少 1,154.21 元，宜改发 18,000.11 元。"_s,
        QString(), QString(),
        u"年终奖金落在多缴税区间 18,500.12～19,783.45 元，税后比发 18,500.11 元少 1,154.21 元，宜改发 18,500.11 元。"_s,
        QString(),
        u"年终奖金落在多缴税区间 54,000.12～60,187.61 元，税后比发 54,000.11 元少 150.1 元，宜改发 54,000.11 元。"_s,
    };
    const int bonusColumn = resultColumn(3, FieldTaxable);
    BatchCalcWid page;
    fillInput(page, rows);
    page.calc();
    QTRY_COMPARE(page.dataState(), int(BatchCalcWid::Calculated));
    QCOMPARE(prompts.shown.size(), 1);
    // No rows were unreadable, so the main text has no such note and the dead-zone count goes in
    // the informative text.
    QCOMPARE(prompts.shown[0].text, u"已完成 6 笔个税计算。"_s);
    QCOMPARE(prompts.shown[0].informativeText,
             u"其中 3 笔年终奖金落在多缴税区间，已在计算结果表中标出，鼠标停在单元格上可看到区间和宜发的奖金。"_s);
    const QTableWidget *result = page.resultTable();
    for (int i = 0; i < rows.size(); ++i) {
        const QTableWidgetItem *bonus = result->item(2 + i, bonusColumn);
        // A bonus item exists exactly for the rows whose bonus text is not null.
        QCOMPARE(bonus != nullptr, !rows[i].bonus.isNull());
        if (!bonus)
            continue;
        QCOMPARE(bonus->toolTip(), tips[i]);
        // A background is set only together with a dead-zone tip.
        QCOMPARE(bonus->data(Qt::BackgroundRole).isValid(), !tips[i].isEmpty());
    }
    // The other cells of the bonus group stay as they were.
    QVERIFY(!result->item(2, resultColumn(3, FieldTax))->data(Qt::BackgroundRole).isValid());
    QCOMPARE(result->columnCount(), 23 + 1); // the result columns and the spare one, as ever
}

void TestBatchCalcWid::memoStoredOnce()
{
    Prompts prompts;
    const int memoColumn = resultColumn(5, FieldMemo);
    // This name sorts before any run saved now, so the sorted listing puts the new run last.
    const QString oldFile = QDir(HistoryFiles::directory()).filePath(u"000101000000.bc"_s);
    QStringList memos;
    {
        BatchCalcWid page;
        fillInput(page, generatedRows(3));
        page.calc();
        QTRY_COMPARE(page.dataState(), int(BatchCalcWid::Calculated));
        QTRY_VERIFY(!page.isSaving());
        for (int r = 2; r < 5; ++r)
            memos << cell(page.resultTable(), r, memoColumn);
        // The same run as files were written before: the tables as they
        // stand, the memo in each cell's text and tool tip.
        QVERIFY(HistoryFiles::write(oldFile, [&](QDataStream &out) {
            out << u"old"_s << page.totalTax() << page.totalNet() << true;
            ColumnRegistry::writeGroup(out, *ColumnRegistry::instance()->inputGroup(ColumnRegistry::ExtensionGroup));
            HistoryFiles::writeTable(out, page.inputTable());
            HistoryFiles::writeTable(out, page.resultTable());
        }));
    }
    QStringList files = QDir(HistoryFiles::directory()).entryList({u"*.bc"_s}, QDir::Files, QDir::Name);
    QCOMPARE(files.size(), 2);
    const QString newFile = QDir(HistoryFiles::directory()).filePath(files.last());

    // QDataStream writes a QString as a 4-byte length followed by big-endian UTF-16. mid(4) drops
    // the length so only the characters are counted. The lambda returns -1 if the file cannot be
    // opened.
    auto storedCopies = [](const QString &path, const QString &text) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return -1;
        QByteArray utf16;
        QDataStream out(&utf16, QIODevice::WriteOnly);
        out << text; // big-endian, as the file holds it
        return int(file.readAll().count(utf16.mid(4)));
    };
    for (const QString &memo : memos) {
        // The older layout holds each memo twice, as text and as tool tip; the new file holds it
        // once.
        QCOMPARE(storedCopies(oldFile, memo), 2);
        QCOMPARE(storedCopies(newFile, memo), 1);
    }

    // Both layouts must load to the same memo text and tool tip.
    for (const QString &path : {oldFile, newFile}) {
        BatchCalcWid page;
        page.load(path);
        QCOMPARE(page.dataState(), int(BatchCalcWid::Calculated));
        for (int i = 0; i < memos.size(); ++i) {
            const QTableWidgetItem *memo = page.resultTable()->item(2 + i, memoColumn);
            QVERIFY(memo);
            QCOMPARE(memo->text(), memos[i]);
            QCOMPARE(memo->toolTip(), memos[i]);
        }
    }
}

void TestBatchCalcWid::openMissingHistoryFile()
{
    Prompts prompts;
    BatchCalcWid page;
    fillInput(page, generatedRows(2));
    page.calc();
    QTRY_COMPARE(page.historyList()->rowCount(), 1);
    // The completion prompt from the run is cleared so only the prompt from opening is counted.
    prompts.shown.clear();
    QVERIFY(QFile::remove(page.historyList()->pathAt(0)));
    page.openHistory(0, 0);
    QCOMPARE(prompts.shown.size(), 1);
    QCOMPARE(prompts.shown[0].icon, QMessageBox::Warning);
    QCOMPARE(prompts.shown[0].text, u"这次计算的历史文件已不存在，已从计算历史中移除。"_s);
    QCOMPARE(page.historyList()->rowCount(), 0);
    // The current payroll stays: 2 header rows plus 2 data rows.
    QCOMPARE(page.inputTable()->rowCount(), 4);
}

void TestBatchCalcWid::openDamagedHistoryFile_data()
{
    QTest::addColumn<int>("column"); // of the one extension column
    QTest::addColumn<int>("kind");
    // Column 6 is the first column past the six base columns. 600 lies far beyond the table, 2
    // falls inside the base group, and the last row gives the column the wrong kind.
    QTest::newRow("sound") << 6 << int(ColumnDef::Input);
    QTest::newRow("index far beyond the table") << 600 << int(ColumnDef::Input);
    QTest::newRow("index inside the base group") << 2 << int(ColumnDef::Input);
    QTest::newRow("a result column") << 6 << int(ColumnDef::Result);
}

void TestBatchCalcWid::openDamagedHistoryFile()
{
    QFETCH(int, column);
    QFETCH(int, kind);
    Prompts prompts;
    const QString path = QDir(HistoryFiles::directory()).filePath(u"260101000000.bc"_s);
    // The group starts at column 6, matching the sound data row.
    ColumnGroup extension(u"扩展信息"_s, 6);
    extension.addColumn(u"部门"_s, quint16(kind), quint16(column), 80);
    QTableWidget input(3, 8);
    QTableWidget result(4, BatchRun::resultColumnCount() + 1);
    input.setItem(2, 6, new QTableWidgetItem(u"财务部"_s));
    QVERIFY(HistoryFiles::write(path, [&](QDataStream &out) {
        // The header is a label, the two totals and a flag, in the same order as the older layout
        // written in memoStoredOnce.
        out << u"26-01-01 00:00"_s << 1.0 << 2.0 << true;
        ColumnRegistry::writeGroup(out, extension);
        HistoryFiles::writeTable(out, &input);
        HistoryFiles::writeTable(out, &result);
    }));

    BatchCalcWid page;
    QTRY_COMPARE(page.historyList()->rowCount(), 1);
    page.openHistory(0, 0);
    ColumnGroup *catalogued = ColumnRegistry::instance()->inputGroup(ColumnRegistry::ExtensionGroup);
    // The data tag chooses the case, since the sound file is the only one that must load.
    const bool sound = QByteArray(QTest::currentDataTag()) == "sound";
    if (sound) {
        QVERIFY(prompts.shown.isEmpty());
        QCOMPARE(page.dataState(), int(BatchCalcWid::Calculated));
        QCOMPARE(catalogued->columnCount(), 1);
        QCOMPARE(cell(page.inputTable(), 2, 6), u"财务部"_s);
        // Back to the catalogue as the other tests expect it.
        catalogued->columns.clear();
        return;
    }
    QCOMPARE(prompts.shown.size(), 1);
    QCOMPARE(prompts.shown[0].text, u"这次计算的历史文件已损坏，无法打开。"_s);
    QCOMPARE(page.dataState(), int(BatchCalcWid::NoData));
    // A refused file leaves the catalogued extension group empty and the input table at seven
    // columns.
    QCOMPARE(catalogued->columnCount(), 0);
    QCOMPARE(page.inputTable()->columnCount(), 7);
    // Unlike a missing file, a damaged file keeps its entry in the history list.
    QCOMPARE(page.historyList()->rowCount(), 1);
}

VARO_TEST_MAIN(TestBatchCalcWid)
#include "tst_batchcalcwid.moc"
