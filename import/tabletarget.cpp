/*
 * Writes imported rows into the batch page's table through the ImportTarget calls. clear() resets
 * the table to its header rows and base columns plus a spare column. addExtensionColumn() inserts
 * each extension column after the previous one and records it in the extension group. appendRow()
 * picks the next data row, setCell() fills it, and finish() trims the rows made ahead and
 * completes the group's header cells.
 */
#include "tabletarget.h"

#include "columnformula.h"
#include "columnregistry.h"
#include "ktablewidget.h"

#include <QHeaderView>

using namespace Qt::StringLiterals;

namespace {

// Enabled only, so a header cell can be neither selected nor edited. The table owns the item once
// it is set.
QTableWidgetItem *headerCell(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    item->setTextAlignment(Qt::AlignCenter);
    item->setFlags(Qt::ItemIsEnabled);
    return item;
}

} // namespace

// m_used starts at the table's current row count, so appendRow continues after rows already
// present until clear() is called.
TableTarget::TableTarget(KTableWidget *table)
    : m_table(table)
    , m_base(ColumnRegistry::instance()->inputGroup(ColumnRegistry::BaseGroup))
    , m_extension(ColumnRegistry::instance()->inputGroup(ColumnRegistry::ExtensionGroup))
    , m_used(table->rowCount())
{
}

int TableTarget::baseColumnCount() const
{
    return m_base->columnCount();
}

QStringList TableTarget::extensionTitles() const
{
    QStringList titles;
    for (const auto &c : m_extension->columns)
        titles << c->title;
    return titles;
}

// Only the catalogue's extension list is cleared here. Cutting the column count back to the base
// columns plus one removes their table columns.
void TableTarget::clear()
{
    m_extension->columns.clear();
    m_table->setRows(HeaderRows);
    m_used = HeaderRows;
    // The spare column after the last payroll column stays: the batch page
    // and its history files count on it.
    m_table->setColumnCount(m_base->columnCount() + 1);
    m_table->setHorizontalHeaderItem(m_base->columnCount(), new QTableWidgetItem(QString()));
}

// The new column goes right after the last extension column, which pushes the spare column one to
// the right. The width is clamped to 20..400, so 500 becomes 400 in both the catalogue and the
// table.
int TableTarget::addExtensionColumn(const QString &title, int width)
{
    const int column = m_extension->firstColumn + m_extension->columnCount();
    m_table->insertColumn(column);
    m_table->setHorizontalHeaderItem(column, new QTableWidgetItem(sourceColumnLetters(column)));
    m_extension->addColumn(title, ColumnDef::Input, quint16(column), quint16(std::clamp(width, 20, 400)));
    m_table->setItem(1, column, headerCell(title));
    m_table->setColumnWidth(column, std::clamp(width, 20, 400));
    m_table->horizontalHeader()->setSectionResizeMode(column, QHeaderView::Interactive);
    return column;
}

// With 100 rows used and the table full, it grows to max(200, 164) = 200 rows; with 10 used, it
// grows to 74. setCell writes to m_row, so appendRow must come before each row's cells.
void TableTarget::appendRow()
{
    // Rows are made ahead in large steps: every change of the row count
    // costs a pass over the frozen header rows.
    if (m_used >= m_table->rowCount())
        m_table->setRows(std::max(m_used * 2, m_used + 64));
    m_row = m_used++;
}

QTableWidgetItem *checkedCellItem(const CheckedCell &cell)
{
    auto *item = new QTableWidgetItem(cell.text, cell.type);
    if (cell.type == NumberCell)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (!cell.toolTip.isEmpty())
        item->setToolTip(cell.toolTip);
    if (cell.badMoney)
        item->setForeground(BadMoneyColour);
    return item;
}

void TableTarget::setCell(int column, const CheckedCell &cell)
{
    m_table->setItem(m_row, column, checkedCellItem(cell));
}

// Header cells already present are kept and only missing ones are made. The group title spans row
// 0 across the extension columns when there are two or more.
void TableTarget::finish()
{
    if (m_table->rowCount() != m_used)
        m_table->setRows(m_used);
    if (m_extension->columnCount() == 0)
        return;
    const int first = m_extension->firstColumn;
    if (!m_table->item(0, first))
        m_table->setItem(0, first, headerCell(m_extension->title));
    if (m_extension->columnCount() > 1)
        m_table->setCellSpan(0, first, 1, m_extension->columnCount());
    for (const auto &c : m_extension->columns) {
        if (!m_table->item(1, c->column))
            m_table->setItem(1, c->column, headerCell(c->title));
    }
}
