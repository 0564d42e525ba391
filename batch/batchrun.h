#pragma once
// One batch run of a payroll, without widgets (input rows → Salary records →
// workers → result rows and total row → history file). The batch page fills a
// run from its input table, starts it, and shows what it gives back; a test or
// a command-line tool drives the same object with plain texts.
//
// Use:
//   BatchRun run(TaxCalculator::StandardExemption); // takes the input layout
//   run.appendRow({code, name, gross, insurance, bonus, annuity, extra...});
//   run.computeAll();            // or start() and wait for finished()
//   run.resultRow(i), run.totalRow(), run.totalTax(), run.cellIssues()
//   run.writeHistory(path, HistoryFiles::timeText(now));
//
// Rows are numbered from 0 (the first data row, row 2 of the page's tables).
// Columns are those of the column catalogue: input columns of layout 0 (base
// group, then the extension group as it was when the run was created) and the
// 23 result columns of layout 1.
//
// Threads: create, fill and read a run on one thread (the page's). Between
// start() and finished() only the workers touch the records; abort() may be
// called at any time. Once computed, the const readers (results, history) may
// run on another thread as long as the run lives and nobody changes it.

#include "amountsearch.h"
#include "money.h"
#include "salary.h"

#include <QHash>
#include <QObject>
#include <QStringList>
#include <QVariant>

#include <array>
#include <atomic>
#include <memory>
#include <utility>
#include <vector>

class CalcTaxThread;
class QTimer;
class QDataStream;

// The sum of a money column over a whole payroll, in fen.
using MoneySum = __int128;
// Its yuan text, as formatMoney gives for smaller amounts.
QString formatMoneySum(MoneySum fen);

class BatchRun : public QObject
{
    Q_OBJECT

public:
    static constexpr int MaxWorkers = 30;

    // A money cell of the input that is not a readable amount; it counts as 0.
    struct CellIssue
    {
        int row = 0;
        int column = 0;
        MoneyParse problem = MoneyParse::NotANumber; // NotANumber or OutOfRange
    };

    // `exemption`: 350000 or 480000 fen. The run copies the catalogue's input
    // layout now; later changes to the catalogue do not reach it.
    explicit BatchRun(qint64 exemption, QObject *parent = nullptr);
    ~BatchRun() override; // aborts and joins any workers still running

    qint64 exemption() const { return m_exemption; }

    // --- Input ---
    // Input columns (base + extension), without the table's spare column.
    int inputColumnCount() const { return int(m_input.titles.size()); }
    // Appends a data row: texts by input column; a null text is an absent
    // cell, texts beyond inputColumnCount() are ignored. The money columns are
    // read here into the row's Salary record. Rows come before start() or
    // computeAll(); later ones are ignored.
    void appendRow(const QStringList &cells);
    // An input cell's alignment and tool tip, kept with it in the history file.
    void setCellLook(int row, int column, const QVariant &alignment, const QString &toolTip);
    int rowCount() const { return int(m_records.size()); }
    QString inputText(int row, int column) const;
    // Money cells whose text is not an amount, in row order.
    const std::vector<CellIssue> &cellIssues() const { return m_issues; }
    // How many rows have at least one such cell.
    int rowsWithIssues() const;
    // What is wrong with the text of a money cell: Ok (an empty text
    // included), NotANumber or OutOfRange.
    static MoneyParse checkMoney(const QString &text);

    // --- Computing ---
    // Record ranges [first, last) of the workers for `rows` records: half as
    // many workers as rows, at least 1 and at most 30, the last one taking
    // what the even split leaves.
    static std::vector<std::pair<int, int>> slices(int rows);
    // Starts the workers and returns at once; progressed() comes every
    // ProgressInterval ms while they compute, finished() once every worker
    // has ended.
    void start();
    static constexpr int ProgressInterval = 50;
    // Records computed so far (safe from any thread).
    int computedCount() const { return m_computed.load(std::memory_order_relaxed); }
    // Computes every record on the workers and returns when all are done
    // (for callers without an event loop of their own).
    void computeAll();
    // Tells the workers to stop before their next record; a stopped run is
    // never complete. Safe from any thread.
    void abort();
    bool isRunning() const { return !m_workers.empty() && !m_complete && !m_aborted; }
    // Every record computed.
    bool isComplete() const { return m_complete; }

    // --- Results, once complete ---
    const Salary &record(int row) const { return m_records[size_t(row)]; }
    static int resultColumnCount();
    // The texts of a result row by result column; empty where the record has
    // nothing to show.
    QStringList resultRow(int row) const;
    // How a result cell's text is aligned.
    static Qt::Alignment resultAlignment(int column);
    // The total row: "总计" under 姓名 and the sum of every money column,
    // 0 included (rates and quick deductions are not summed).
    QStringList totalRow() const;
    MoneySum columnSum(int column) const;
    // Totals of all records in yuan, as the history stores them.
    double totalTax() const;
    double totalNet() const;
    // The dead zone holding a row's bonus, if it lies in one, and how many
    // bonuses of the run do; the bonus's 应税收入 column is where it shows.
    std::optional<DeadZone> bonusDeadZone(int row) const;
    int deadZoneCount() const { return int(m_deadZones.size()); }
    static int bonusColumn();
    // The result column of the memo (计算过程).
    static int memoColumn();
    // The input columns read as amounts: gross wage, insurance, bonus, annuity.
    static std::array<int, 4> moneyColumns();

    // --- History ---
    // Writes the run's history file ("*.bc"): `time` is the text the history
    // list shows. Safe from another thread once the run is complete.
    bool writeHistory(const QString &path, const QString &time) const;

Q_SIGNALS:
    // How many records are computed. The workers' reports are counted where
    // they happen and passed on now and then: a queued call per record would
    // flood the window thread with a hundred thousand events at the end.
    void progressed(int computed);
    // Every worker has ended; isComplete() says whether the run got through.
    void finished();

private:
    // Both layouts, copied from the catalogue: column titles, and each
    // group's first column and title for the header rows.
    struct Layout
    {
        QStringList titles;
        std::vector<std::pair<int, QString>> groups;
    };

    void createWorkers(bool report);
    void workerFinished();
    void sumUp();
    void writeInputTable(QDataStream &out) const;
    void writeResultTable(QDataStream &out) const;
    static void writeHeaderRows(QDataStream &out, const Layout &layout);

    qint64 m_exemption;
    Layout m_input; // copied from the catalogue
    QByteArray m_extensionGroup; // as the history file stores it

    std::vector<QString> m_cells;        // rows × input columns
    struct CellLook { QVariant alignment; QString toolTip; };
    QHash<qint64, CellLook> m_looks;     // by row × columns + column
    std::vector<CellIssue> m_issues;
    std::vector<Salary> m_records;

    std::vector<std::unique_ptr<CalcTaxThread>> m_workers;
    size_t m_finishedWorkers = 0;
    std::atomic<int> m_computed = 0;
    QTimer *m_progressTimer = nullptr;
    // Up before any worker exists if abort() comes first; every worker
    // reads it before each record.
    std::atomic<bool> m_aborted = false;
    bool m_complete = false;

    // Sums by result column, in 128 bits: a payroll of any length at the
    // largest amounts cannot overflow them.
    std::vector<MoneySum> m_sums;
    QHash<int, DeadZone> m_deadZones; // by row
};
