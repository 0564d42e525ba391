/*
 * Presents a QTableWidget as a SourceTable by passing each item's text and type straight through;
 * a position without an item reads as absent. The widget overload of calculateCell wraps the table
 * in a temporary adapter.
 */
#include "tablewidgetsource.h"

#include <QTableWidget>

int TableWidgetSource::columnCount() const
{
    return m_table.columnCount();
}

std::optional<SourceCell> TableWidgetSource::cell(int row, int column) const
{
    const QTableWidgetItem *item = m_table.item(row, column);
    if (!item)
        return std::nullopt;
    return SourceCell{item->text(), item->type()};
}

CellResult calculateCell(const QList<FormulaToken> &formula, const QTableWidget &source, int row,
                         RowValues &rowValues, const QString &title)
{
    return calculateCell(formula, TableWidgetSource(source), row, rowValues, title);
}
