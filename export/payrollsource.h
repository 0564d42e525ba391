#pragma once
// What the export reads: the cells of the computed payroll, column by column
// of the catalogue. The wizard reads the batch page's two tables through it;
// a command-line run or a test gives a GridSource of its own.

#include "columnregistry.h"

#include <QString>
#include <Qt>

#include <vector>

struct SourceCell
{
    bool present = false; // false: the table has no cell there
    QString text;
    Qt::Alignment alignment;
};

class PayrollSource
{
public:
    virtual ~PayrollSource() = default;
    // Rows of the result: one per person, then the total row.
    virtual int rowCount() const = 0;
    // The cell of a column in result row `row` (0 is the first person).
    // Input columns have no total row, so their last row is absent.
    virtual SourceCell cell(const ColumnDef &column, int row) const = 0;
};

// A payroll held in memory: the input and the result table's data rows by
// their catalogue columns.
class GridSource : public PayrollSource
{
public:
    explicit GridSource(int rows = 0) { setRowCount(rows); }

    void setRowCount(int rows);
    void setCell(quint16 kind, int row, int column, const QString &text,
                 Qt::Alignment alignment = Qt::AlignRight | Qt::AlignVCenter);

    int rowCount() const override { return m_rows; }
    SourceCell cell(const ColumnDef &column, int row) const override;

private:
    int m_rows = 0;
    std::vector<std::vector<SourceCell>> m_cells[2]; // by kind, row, column
};
