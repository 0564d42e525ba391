/*
 * Holds a payroll in memory, one table per kind, grown as cells are set; cell() answers anything
 * out of range with an absent cell.
 */
#include "payrollsource.h"

void GridSource::setRowCount(int rows)
{
    m_rows = std::max(rows, 0);
    for (auto &table : m_cells)
        table.resize(std::size_t(m_rows));
}

void GridSource::setCell(quint16 kind, int row, int column, const QString &text, Qt::Alignment alignment)
{
    // Cells are dropped unless setRowCount() already made room for the row; kinds above Result are
    // ignored.
    if (kind > ColumnDef::Result || row < 0 || row >= m_rows || column < 0)
        return;
    auto &cells = m_cells[kind][std::size_t(row)];
    if (cells.size() <= std::size_t(column))
        cells.resize(std::size_t(column) + 1);
    cells[std::size_t(column)] = {true, text, alignment};
}

SourceCell GridSource::cell(const ColumnDef &column, int row) const
{
    if (column.kind > ColumnDef::Result || row < 0 || row >= m_rows)
        return {};
    const auto &cells = m_cells[column.kind][std::size_t(row)];
    return column.column < cells.size() ? cells[column.column] : SourceCell{};
}
