#pragma once
// The rows an import brings in: every mapped column's rule calculated for
// every source row of the range (the data check page shows them), then the
// column map onto the payroll table and the rows appended to it or written
// over it (the ready page runs it; a command-line tool can run the same).
//
// sheet grid + range + rules → MappedColumns → CheckedTable → ImportTarget

#include "importset.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class SheetGrid;

// The columns that received a rule, in the mapping page's order; the mapped
// base columns come first with their field ids (0 编码, 1 姓名, …).
struct MappedColumns
{
    QStringList titles;
    QStringList formulas;
    QList<int> baseColumns;

    // From the rules of every column of the mapping page, the first
    // `baseCount` of them being the base columns.
    static MappedColumns fromRules(const QList<ImportRule> &rules, int baseCount);
    bool hasKeyColumn() const { return baseColumns.contains(0) || baseColumns.contains(1); }
};

struct CheckedCell
{
    QString text;
    int type = 1002;
    QString toolTip;
    // A money cell whose text is not an amount: the batch page would take it as 0.
    bool badMoney = false;
};

class CheckedTable
{
public:
    CheckedTable() = default;
    CheckedTable(QStringList titles, int rows);

    int rowCount() const { return m_rows; }
    int columnCount() const { return int(m_titles.size()); }
    QStringList titles() const { return m_titles; }
    const CheckedCell &at(int row, int column) const { return m_cells[index(row, column)]; }
    CheckedCell &at(int row, int column) { return m_cells[index(row, column)]; }
    // Money cells that are not amounts.
    int badMoneyCells() const { return m_badMoney; }
    void countBadMoney(int n) { m_badMoney += n; }

private:
    size_t index(int row, int column) const { return size_t(row) * m_titles.size() + size_t(column); }

    QStringList m_titles;
    int m_rows = 0;
    std::vector<CheckedCell> m_cells;
    int m_badMoney = 0;
};

// Calculates the checked rows: the evaluator is reset once, every formula
// compiled once, then each source row of the range gets its cells left to
// right. `progress` gets the share done (0 to 1) now and then.
CheckedTable checkRows(const SheetGrid &grid, const RowRange &range, const MappedColumns &mapped,
                       const std::function<void(double)> &progress = {});

// The tool tip of a money cell that is not an amount.
QString badMoneyToolTip(const QString &columnTitle, const QString &text, bool outOfRange);

// Where the import writes: the payroll table with its base columns and its
// extension columns (the batch page's input table, or a plain table for a
// command-line run).
class ImportTarget
{
public:
    virtual ~ImportTarget() = default;
    virtual int baseColumnCount() const = 0;
    // Titles of the extension columns, in table order after the base columns.
    virtual QStringList extensionTitles() const = 0;
    // Empties the data rows and removes the extension columns.
    virtual void clear() = 0;
    // Adds an extension column at the end; returns its table column.
    virtual int addExtensionColumn(const QString &title, int width) = 0;
    // Starts a new data row at the end.
    virtual void appendRow() = 0;
    // A cell of the row appended last.
    virtual void setCell(int column, const CheckedCell &cell) = 0;
};

enum class ImportMode { Overwrite = 0, Append = 1 };

// Table column of each checked column: the base column of its field, or the
// extension column of the same title not yet used by an earlier column, or
// a new extension column (widths from `widths`, one per checked column).
std::vector<int> mapTargetColumns(const MappedColumns &mapped, ImportTarget &target, const QList<int> &widths);

struct ImportOutcome
{
    int imported = 0;
    int skipped = 0; // rows without code and name
};

// Runs the import: overwrite empties the target first; rows whose code and
// name are both empty are skipped. `progress` gets the share done.
ImportOutcome importRows(const CheckedTable &checked, const MappedColumns &mapped, ImportTarget &target,
                         ImportMode mode, const QList<int> &widths,
                         const std::function<void(double)> &progress = {});
