#pragma once
// The import's sheet grid as the source table of a column formula: item
// texts, and item types telling numbers (1001) from text and dates.

#include "columnformula.h"

class QTableWidget;

class TableWidgetSource : public SourceTable
{
public:
    explicit TableWidgetSource(const QTableWidget &table) : m_table(table) {}
    int columnCount() const override;
    std::optional<SourceCell> cell(int row, int column) const override;

private:
    const QTableWidget &m_table;
};

// calculateCell over a table widget's items.
CellResult calculateCell(const QList<FormulaToken> &formula, const QTableWidget &source, int row,
                         RowValues &rowValues, const QString &title);
