#pragma once
// The batch page's two tables as the export reads them: result row r is
// table row r + 2 (below the two header rows) of either table.

#include "payrollsource.h"

#include <QFont>
#include <QVariant>

class QTableWidget;

class TableSource : public PayrollSource
{
public:
    static constexpr int HeaderRows = 2;

    TableSource(const QTableWidget *input, const QTableWidget *result) : m_tables{input, result} { }

    int rowCount() const override;
    SourceCell cell(const ColumnDef &column, int row) const override;
    // The cell's own font, for the preview; invalid where it has none.
    QVariant font(const ColumnDef &column, int row) const;

private:
    const QTableWidget *m_tables[2];
};
