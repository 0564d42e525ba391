#pragma once
// The sheet an export writes, row by row, before anything is written: the
// preview shows it and the writer writes it.
//
//   row 1            the title over all columns (only with a title; rows 0
//                    and 2 stay empty)
//   h (3 or 0)       group titles, one over each run of neighbouring columns
//                    of the same group
//   h + 1            column titles
//   h + 2 …          one row per result row, the last being the total row
//
// Data cells are read from the source when asked for, so a payroll of any
// size costs nothing here.

#include "exporttemplates.h"
#include "payrollsource.h"

#include <QString>

#include <vector>

class ExportLayout
{
public:
    enum class RowKind { Blank, Title, GroupHeader, ColumnHeader, Data, Total };

    struct Run
    {
        int first = 0; // preview column of its first column
        int count = 0;
        QString title;
    };

    // The source must outlive the layout.
    ExportLayout(ColumnList columns, const QString &title, const PayrollSource *source);

    int rowCount() const { return firstDataRow() + m_source->rowCount(); }
    int columnCount() const { return int(m_columns.size()); }
    const ColumnList &columns() const { return m_columns; }
    QString title() const { return m_title; }

    bool hasTitle() const { return !m_title.isEmpty(); }
    int titleRow() const { return hasTitle() ? 1 : -1; }
    int groupHeaderRow() const { return hasTitle() ? 3 : 0; }
    int columnHeaderRow() const { return groupHeaderRow() + 1; }
    int firstDataRow() const { return groupHeaderRow() + 2; }
    int totalRow() const { return rowCount() - 1; }
    RowKind rowKind(int row) const;

    const std::vector<Run> &groupRuns() const { return m_runs; }

    // The preview's cell: the title and each run's title only in their first
    // column, data as the source has it (absent where the source has none).
    SourceCell cell(int row, int column) const;
    // Columns a cell spans: the title all, a group title its run, others 1.
    int columnSpan(int row, int column) const;

    // Money columns are written as numbers: every column but the code, the
    // name, the rates, the memo and the extension columns.
    static bool isMoneyColumn(const ColumnDef &column);
    // The value of a money text as the tables show it ("12,345.6", "-0.01",
    // "8000.00"): an optional sign, digits with or without correct thousands
    // separators, at most two decimals. False for anything else, which is
    // then written as the text it is.
    static bool moneyValue(const QString &text, double *value);

private:
    ColumnList m_columns;
    QString m_title;
    const PayrollSource *m_source;
    std::vector<Run> m_runs;
    std::vector<int> m_runAt; // index into m_runs of the run starting at a column, −1 elsewhere
};
