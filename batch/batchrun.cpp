/*
 * Holds one payroll run from input texts to history file. appendRow keeps every input text in a
 * flat rows × columns array and parses the four money columns into a Salary record, noting cells
 * that are not amounts. start() or computeAll() hands each CalcTaxThread a slice of record
 * pointers, a shared abort flag and an atomic counter. When every worker has ended, sumUp adds the
 * money columns into 128-bit sums and looks for bonus dead zones. resultRow, totalRow and
 * writeHistory then read the finished records by the result column table, which is built once from
 * the catalogue.
 */
#include "batchrun.h"
#include "calctaxthread.h"
#include "columnregistry.h"
#include "historyfiles.h"

#include "taxcalculator.h"
#include "taxrate.h"

#include <QBuffer>
#include <QDataStream>
#include <QTimer>

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// Group numbers passed to the catalogue for layout 1. GroupCount sizes the column table.
enum ResultGroup { Base = 0, Subtotal = 1, Monthly = 2, Bonus = 3, Annuity = 4, Remark = 5, GroupCount = 6 };
// Covers the field ids 0 through FieldIdCard, so the table has a slot for each of them.
constexpr int FieldCount = FieldIdCard + 1;

// The result layout never changes: its column of each (group, field), read
// from the catalogue once.
struct ResultColumns
{
    // The catalogue's result column for each group and field, as returned by columnIndex(1, g, f).
    int column[GroupCount][FieldCount];
    int count = 0;
    QStringList titles;
    std::vector<std::pair<int, QString>> groups;

    int operator()(int group, int field) const { return column[group][field]; }
};

const ResultColumns &resultColumns()
{
    // A function-local static is initialised once, and that initialisation is thread-safe. Each
    // later call only reads it.
    static const ResultColumns columns = [] {
        ResultColumns c;
        const ColumnRegistry *registry = ColumnRegistry::instance();
        for (int g = 0; g < GroupCount; ++g) {
            for (int f = 0; f < FieldCount; ++f)
                c.column[g][f] = registry->columnIndex(1, g, f);
        }
        for (const ColumnGroup *g : registry->resultGroups()) {
            c.groups.emplace_back(g->firstColumn, g->title);
            for (const auto &def : g->columns)
                c.titles << def->title;
        }
        // One title per result column, so every list built from count has a slot for each column.
        c.count = int(c.titles.size());
        return c;
    }();
    return columns;
}

QVariant alignmentValue(Qt::Alignment alignment)
{
    return QVariant::fromValue(alignment);
}

} // namespace

// Copies the titles and group headers of the base and extension input groups, then serialises the
// extension group as it is now. The history file stores those bytes, so later catalogue changes do
// not reach this run.
BatchRun::BatchRun(qint64 exemption, QObject *parent)
    : QObject(parent), m_exemption(exemption)
{
    buildRateTable();
    const ColumnRegistry *registry = ColumnRegistry::instance();
    for (int selector : {ColumnRegistry::BaseGroup, ColumnRegistry::ExtensionGroup}) {
        const ColumnGroup *g = registry->inputGroup(selector);
        if (g->columnCount() > 0)
            m_input.groups.emplace_back(g->firstColumn, g->title);
        for (const auto &def : g->columns)
            m_input.titles << def->title;
    }
    QBuffer buffer(&m_extensionGroup);
    buffer.open(QIODevice::WriteOnly);
    QDataStream out(&buffer);
    out.setVersion(HistoryFiles::StreamVersion);
    ColumnRegistry::writeGroup(out, *registry->inputGroup(ColumnRegistry::ExtensionGroup));
    // Builds the static result table here, on the creating thread, before any const reader on
    // another thread needs it.
    resultColumns();
}

BatchRun::~BatchRun()
{
    // Workers read the flag before each record, so each wait() returns after at most the record
    // that worker is on.
    abort();
    for (auto &worker : m_workers)
        worker->wait();
}

void BatchRun::appendRow(const QStringList &cells)
{
    // Appending could reallocate m_records under the pointers the workers were given.
    if (!m_workers.empty())
        return; // the workers hold pointers into the records
    const int columns = inputColumnCount();
    const int row = rowCount();
    // Short rows are padded with null texts and extra texts are dropped, which keeps m_cells at
    // exactly rows × columns.
    for (int c = 0; c < columns; ++c)
        m_cells.push_back(c < cells.size() ? cells[c] : QString());

    qint64 fen[4] = {};
    const std::array<int, 4> money = moneyColumns();
    for (int i = 0; i < 4; ++i) {
        const int column = money[size_t(i)];
        const MoneyParse result = parseMoney(m_cells[size_t(row) * size_t(columns) + size_t(column)], &fen[i]);
        // Only these two results become issues; an empty cell is not one. Issues land in row order
        // because rows are appended in order.
        if (result == MoneyParse::NotANumber || result == MoneyParse::OutOfRange)
            m_issues.push_back({row, column, result});
    }
    Salary &salary = m_records.emplace_back();
    salary.setMonthly(fen[0], fen[1], 1);
    salary.setBonus(fen[2]);
    salary.setAnnuity(fen[3]);
}

void BatchRun::setCellLook(int row, int column, const QVariant &alignment, const QString &toolTip)
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= inputColumnCount())
        return;
    // The same row × columns + column key that writeInputTable looks up.
    m_looks.insert(qint64(row) * inputColumnCount() + column, {alignment, toolTip});
}

QString BatchRun::inputText(int row, int column) const
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= inputColumnCount())
        return {};
    return m_cells[size_t(row) * size_t(inputColumnCount()) + size_t(column)];
}

// Counts distinct rows by comparing each issue with the previous one, which works because m_issues
// is in row order. Issues in rows 3, 3 and 7 give 2.
int BatchRun::rowsWithIssues() const
{
    int rows = 0;
    int last = -1;
    for (const CellIssue &issue : m_issues) {
        if (issue.row != last)
            ++rows;
        last = issue.row;
    }
    return rows;
}

MoneyParse BatchRun::checkMoney(const QString &text)
{
    qint64 fen = 0;
    const MoneyParse result = parseMoney(text, &fen);
    // An empty money cell is acceptable here, though parseMoney reports it separately.
    return result == MoneyParse::Empty ? MoneyParse::Ok : result;
}

std::vector<std::pair<int, int>> BatchRun::slices(int rows)
{
    // For 7 rows: n = clamp(3, 1, 30) = 3 and size = 2, giving [0,2), [2,4), [4,7). For 0 rows
    // there is one empty slice [0,0). For 100 rows: 30 slices of 3, the last being [87,100).
    const int n = std::clamp(rows / 2, 1, MaxWorkers);
    const int size = rows / n;
    std::vector<std::pair<int, int>> result;
    for (int k = 0; k < n; ++k)
        result.emplace_back(k * size, k == n - 1 ? rows : (k + 1) * size);
    return result;
}

void BatchRun::createWorkers(bool report)
{
    // Workers get raw pointers into m_records. appendRow refuses new rows from now on, so the
    // vector is never reallocated under them.
    for (const auto &[first, last] : slices(rowCount())) {
        std::vector<Salary *> slice;
        slice.reserve(size_t(last - first));
        for (int i = first; i < last; ++i)
            slice.push_back(&m_records[size_t(i)]);
        auto worker = std::make_unique<CalcTaxThread>(m_exemption);
        worker->setRecords(slice);
        worker->setAbortFlag(&m_aborted);
        connect(worker.get(), &CalcTaxThread::taxCalculated, this,
                [this] { m_computed.fetch_add(1, std::memory_order_relaxed); }, Qt::DirectConnection);
        // computeAll passes false: it waits for the workers itself, and workerFinished would stop
        // a progress timer that computeAll never creates.
        if (report)
            connect(worker.get(), &QThread::finished, this, &BatchRun::workerFinished);
        m_workers.push_back(std::move(worker));
    }
}

void BatchRun::start()
{
    // m_workers is never cleared, so a second start() or computeAll() does nothing.
    if (!m_workers.empty())
        return; // a run is computed once
    createWorkers(true);
    m_progressTimer = new QTimer(this);
    // The timer lives on the run's thread, so progressed() is emitted there every ProgressInterval
    // ms.
    connect(m_progressTimer, &QTimer::timeout, this, [this] { Q_EMIT progressed(computedCount()); });
    m_progressTimer->start(ProgressInterval);
    for (auto &worker : m_workers)
        worker->start(QThread::InheritPriority);
}

void BatchRun::computeAll()
{
    if (!m_workers.empty())
        return;
    createWorkers(false);
    for (auto &worker : m_workers)
        worker->start(QThread::InheritPriority);
    for (auto &worker : m_workers)
        worker->wait();
    // A run that saw an abort gets no sums and stays incomplete, so writeHistory refuses it.
    m_complete = !m_aborted;
    if (m_complete)
        sumUp();
}

void BatchRun::abort()
{
    m_aborted = true;
}

void BatchRun::workerFinished()
{
    // Counted rather than asked: a worker emits finished() just before
    // isFinished() turns true.
    if (++m_finishedWorkers < m_workers.size())
        return;
    // Joins every worker before sumUp reads the records they wrote.
    for (auto &worker : m_workers)
        worker->wait();
    m_progressTimer->stop();
    m_complete = !m_aborted;
    if (m_complete)
        sumUp();
    // A final report, so the page sees the last count even if no timer tick came after the last
    // record.
    Q_EMIT progressed(computedCount());
    Q_EMIT finished();
}

int BatchRun::resultColumnCount()
{
    return resultColumns().count;
}

Qt::Alignment BatchRun::resultAlignment(int column)
{
    // The memo is left-aligned text; every other result column is right-aligned.
    if (column == memoColumn())
        return Qt::AlignLeft | Qt::AlignVCenter;
    return Qt::AlignRight | Qt::AlignVCenter;
}

std::optional<DeadZone> BatchRun::bonusDeadZone(int row) const
{
    const auto it = m_deadZones.constFind(row);
    // m_deadZones is filled only by sumUp, so before completion every row gives nullopt.
    return it == m_deadZones.constEnd() ? std::nullopt : std::optional<DeadZone>(*it);
}

int BatchRun::bonusColumn()
{
    return resultColumns()(Bonus, FieldTaxable);
}

int BatchRun::memoColumn()
{
    return resultColumns()(Remark, FieldMemo);
}

std::array<int, 4> BatchRun::moneyColumns()
{
    return {ColumnRegistry::sourceColumn(FieldGrossWage), ColumnRegistry::sourceColumn(FieldInsurance),
            ColumnRegistry::sourceColumn(FieldBonus), ColumnRegistry::sourceColumn(FieldAnnuity)};
}

QStringList BatchRun::resultRow(int row) const
{
    const ResultColumns &col = resultColumns();
    QStringList texts(col.count);
    const Salary &s = record(row);
    // Rate and quick deduction cells stay empty for an item without a bracket.
    auto rate = [&](int group, const TaxItem *item) {
        if (!item->bracket)
            return;
        texts[col(group, FieldRate)] = QString::number(item->bracket->ratePercent) + u'%';
        texts[col(group, FieldQuickDeduction)] = formatMoney(item->bracket->quickDeduction);
    };
    auto taxItem = [&](int group, const TaxItem *item) {
        texts[col(group, FieldTaxable)] = formatMoney(item->amount);
        texts[col(group, FieldTax)] = formatMoney(item->tax);
        texts[col(group, FieldNet)] = formatMoney(item->afterTax);
        rate(group, item);
    };

    // Code and name are copied from the input texts, not from the record.
    for (int field : {FieldCode, FieldName})
        texts[col(Base, field)] = inputText(row, ColumnRegistry::sourceColumn(field));
    texts[col(Subtotal, FieldPayable)] = formatMoney(s.payableTotal);
    texts[col(Subtotal, FieldTax)] = formatMoney(s.taxTotal);
    texts[col(Subtotal, FieldNet)] = formatMoney(s.netTotal);
    // A record without a monthly item leaves its whole monthly group empty; bonus and annuity work
    // the same way.
    if (const TaxItem *m = s.monthly.get()) {
        texts[col(Monthly, FieldPayable)] = formatMoney(s.grossWage);
        texts[col(Monthly, FieldInsurance)] = formatMoney(s.insurance);
        taxItem(Monthly, m);
    }
    if (const TaxItem *b = s.bonus.get())
        taxItem(Bonus, b);
    if (const TaxItem *a = s.annuity.get())
        taxItem(Annuity, a);
    texts[col(Remark, FieldMemo)] = s.memo;
    return texts;
}

QString formatMoneySum(MoneySum fen)
{
    // Sums that fit in 64 bits get formatMoney's own text.
    if (fen >= std::numeric_limits<qint64>::min() && fen <= std::numeric_limits<qint64>::max())
        return formatMoney(qint64(fen));
    // Beyond 64 bits: the same text built from the digits of the magnitude.
    unsigned __int128 v = fen < 0 ? 0 - static_cast<unsigned __int128>(fen) : static_cast<unsigned __int128>(fen);
    QString digits;
    for (; v; v /= 10)
        digits.prepend(QChar(u'0' + int(v % 10)));
    QString text = fen < 0 ? u"-"_s : QString();
    // Here the magnitude exceeds 2^63, so there are well over two digits: the last two are fen and
    // the rest are yuan.
    const qsizetype whole = digits.size() - 2;
    for (qsizetype i = 0; i < whole; ++i) {
        // Puts a comma before each group of three yuan digits counted from the right. With 7 yuan
        // digits, commas go before i = 1 and i = 4, as in 1,234,567.
        if (i > 0 && (whole - i) % 3 == 0)
            text += u',';
        text += digits[i];
    }
    QString cents = digits.right(2);
    // Trailing zeros of the fen are dropped: "50" becomes ".5", and "00" adds no decimal part.
    while (cents.endsWith(u'0'))
        cents.chop(1);
    if (!cents.isEmpty())
        text += u'.' + cents;
    return text;
}

void BatchRun::sumUp()
{
    const ResultColumns &col = resultColumns();
    m_sums.assign(size_t(col.count), 0);
    auto addItem = [&](int group, const TaxItem *item) {
        m_sums[size_t(col(group, FieldTaxable))] += item->amount;
        m_sums[size_t(col(group, FieldTax))] += item->tax;
        m_sums[size_t(col(group, FieldNet))] += item->afterTax;
    };
    m_deadZones.clear();
    // Uses the run's exemption, so the dead zones match the workers' figures.
    const TaxCalculator calculator(m_exemption); // as the workers had it
    for (const Salary &s : m_records) {
        if (const std::optional<DeadZone> zone = ::bonusDeadZone(calculator, s))
            m_deadZones.insert(int(&s - m_records.data()), *zone);
        m_sums[size_t(col(Subtotal, FieldPayable))] += s.payableTotal;
        m_sums[size_t(col(Subtotal, FieldTax))] += s.taxTotal;
        m_sums[size_t(col(Subtotal, FieldNet))] += s.netTotal;
        if (const TaxItem *m = s.monthly.get()) {
            m_sums[size_t(col(Monthly, FieldPayable))] += s.grossWage;
            m_sums[size_t(col(Monthly, FieldInsurance))] += s.insurance;
            addItem(Monthly, m);
        }
        if (const TaxItem *b = s.bonus.get())
            addItem(Bonus, b);
        if (const TaxItem *a = s.annuity.get())
            addItem(Annuity, a);
    }
}

MoneySum BatchRun::columnSum(int column) const
{
    // Out-of-range columns, and every column before sumUp has run (m_sums empty), give 0.
    return column >= 0 && size_t(column) < m_sums.size() ? m_sums[size_t(column)] : 0;
}

QStringList BatchRun::totalRow() const
{
    const ResultColumns &col = resultColumns();
    QStringList texts(col.count);
    texts[col(Base, FieldName)] = u"总计"_s;
    // Only these money columns are summed; rate and quick deduction cells stay empty in the total
    // row.
    const std::pair<int, int> money[] = {
        {Subtotal, FieldPayable}, {Subtotal, FieldTax}, {Subtotal, FieldNet},
        {Monthly, FieldPayable}, {Monthly, FieldInsurance}, {Monthly, FieldTaxable}, {Monthly, FieldTax}, {Monthly, FieldNet},
        {Bonus, FieldTaxable}, {Bonus, FieldTax}, {Bonus, FieldNet},
        {Annuity, FieldTaxable}, {Annuity, FieldTax}, {Annuity, FieldNet},
    };
    for (const auto &[group, field] : money)
        texts[col(group, field)] = formatMoneySum(columnSum(col(group, field)));
    return texts;
}

double BatchRun::totalTax() const
{
    // Fen to yuan, as the history header stores it.
    return double(columnSum(resultColumns()(Subtotal, FieldTax))) / 100.0;
}

double BatchRun::totalNet() const
{
    return double(columnSum(resultColumns()(Subtotal, FieldNet))) / 100.0;
}

void BatchRun::writeHeaderRows(QDataStream &out, const Layout &layout)
{
    // Row 0: each group's title over its first column; row 1: the column
    // titles; then the spare column, empty.
    const QVariant centred = alignmentValue(Qt::AlignCenter);
    const int columns = int(layout.titles.size());
    auto group = layout.groups.cbegin();
    // Each header row writes columns + 1 cells, the last one being the spare column. Groups must
    // be in ascending first-column order, since only the next unwritten group is compared.
    for (int c = 0; c <= columns; ++c) {
        if (group != layout.groups.cend() && group->first == c) {
            HistoryFiles::writeCell(out, group->second, centred);
            ++group;
        } else {
            HistoryFiles::writeCell(out, {});
        }
    }
    for (int c = 0; c <= columns; ++c)
        HistoryFiles::writeCell(out, c < columns ? layout.titles[c] : QString(), c < columns ? centred : QVariant());
}

void BatchRun::writeInputTable(QDataStream &out) const
{
    const int columns = inputColumnCount();
    // Two header rows on top of the data, plus the spare column.
    out << qint32(rowCount() + 2) << qint32(columns + 1);
    writeHeaderRows(out, m_input);
    for (int r = 0; r < rowCount(); ++r) {
        for (int c = 0; c < columns; ++c) {
            const qint64 key = qint64(r) * columns + c;
            const auto look = m_looks.constFind(key);
            if (look == m_looks.cend())
                HistoryFiles::writeCell(out, m_cells[size_t(key)]);
            else
                HistoryFiles::writeCell(out, m_cells[size_t(key)], look->alignment, look->toolTip);
        }
        HistoryFiles::writeCell(out, {});
    }
}

void BatchRun::writeResultTable(QDataStream &out) const
{
    const ResultColumns &col = resultColumns();
    // Two header rows, the data rows and the total row, plus the spare column.
    out << qint32(rowCount() + 3) << qint32(col.count + 1);
    writeHeaderRows(out, {col.titles, col.groups});
    // The memo is stored once, as the text; the page shows it as the tool
    // tip as well when it loads the file.
    auto writeRow = [&](const QStringList &texts, bool total) {
        for (int c = 0; c < col.count; ++c) {
            const QString &text = texts[c];
            if (text.isEmpty())
                HistoryFiles::writeCell(out, {});
            else if (total && c == col(Base, FieldName))
                HistoryFiles::writeCell(out, text, alignmentValue(Qt::AlignCenter));
            else
                HistoryFiles::writeCell(out, text, alignmentValue(resultAlignment(c)));
        }
        HistoryFiles::writeCell(out, {});
    };
    for (int r = 0; r < rowCount(); ++r)
        writeRow(resultRow(r), false);
    writeRow(totalRow(), true);
}

bool BatchRun::writeHistory(const QString &path, const QString &time) const
{
    // An incomplete or aborted run writes no file and returns false.
    if (!m_complete)
        return false;
    return HistoryFiles::write(path, [&](QDataStream &out) {
        // The reader must meet this order: time, tax and net totals in yuan, whether the standard
        // exemption was used, the extension group's stored bytes, then the input table and the
        // result table.
        out << time << totalTax() << totalNet() << (m_exemption == TaxCalculator::StandardExemption);
        out.writeRawData(m_extensionGroup.constData(), int(m_extensionGroup.size()));
        writeInputTable(out);
        writeResultTable(out);
    });
}
