/*
 * Reads the two batch tables through the PayrollSource interface, shifting each result row down by
 * HeaderRows; the result table alone sets the row count.
 */
#include "tablesource.h"

#include <QTableWidget>

int TableSource::rowCount() const
{
    return m_tables[ColumnDef::Result] ? std::max(m_tables[ColumnDef::Result]->rowCount() - HeaderRows, 0) : 0;
}

SourceCell TableSource::cell(const ColumnDef &column, int row) const
{
    // A kind beyond Result, a missing table or an empty item slot gives an absent cell.
    const QTableWidget *table = column.kind <= ColumnDef::Result ? m_tables[column.kind] : nullptr;
    const QTableWidgetItem *item = table ? table->item(row + HeaderRows, column.column) : nullptr;
    if (!item)
        return {};
    return {true, item->text(), Qt::Alignment(item->textAlignment())};
}

QVariant TableSource::font(const ColumnDef &column, int row) const
{
    const QTableWidget *table = column.kind <= ColumnDef::Result ? m_tables[column.kind] : nullptr;
    const QTableWidgetItem *item = table ? table->item(row + HeaderRows, column.column) : nullptr;
    return item ? item->data(Qt::FontRole) : QVariant();
}
