/*
 * PayrollRows is an ImportTarget held in memory. Its base titles come from ColumnRegistry, the
 * import appends extension titles, and each row grows only as far as its highest written column.
 * importWorkbook loads the file, checks the sheet index, builds the column mapping from the set's
 * rules and requires the key columns. It then runs checkRows and importRows into the given rows
 * and reports failure through the optional error string.
 */
#include "payrollimport.h"

#include "columnregistry.h"
#include "sheetgrid.h"

using namespace Qt::StringLiterals;

PayrollRows::PayrollRows()
{
    for (int field = FieldCode; field <= FieldAnnuity; ++field)
        m_baseTitles.append(ColumnRegistry::fieldName(field));
}

void PayrollRows::clear()
{
    m_rows.clear();
    m_extensionTitles.clear();
}

int PayrollRows::addExtensionColumn(const QString &title, int)
{
    m_extensionTitles.append(title);
    // The returned index is a table column: with six base titles, the first extension column is
    // column 6. The width is ignored.
    return int(m_baseTitles.size() + m_extensionTitles.size()) - 1;
}

void PayrollRows::appendRow()
{
    m_rows.emplace_back();
}

void PayrollRows::setCell(int column, const CheckedCell &cell)
{
    // Writes into the last row, so appendRow must have been called first.
    auto &row = m_rows.back();
    // Column 8 on a row of 3 cells grows it to 9, and the cells skipped over stay default.
    if (row.size() <= size_t(column))
        row.resize(size_t(column) + 1);
    row[size_t(column)] = cell;
}

const CheckedCell &PayrollRows::cell(int row, int column) const
{
    static const CheckedCell empty;
    const auto &r = m_rows[size_t(row)];
    // A column beyond what the row holds returns a shared default cell.
    return size_t(column) < r.size() ? r[size_t(column)] : empty;
}

bool importWorkbook(const QString &path, const ImportSet &set, PayrollRows &rows, ImportMode mode,
                    QString *error, WorkbookImport *result)
{
    LoadedWorkbook book = loadWorkbook(path);
    if (book.status != LoadedWorkbook::Ok) {
        if (error)
            *error = book.detail;
        return false;
    }
    if (set.sheetNO < 0 || size_t(set.sheetNO) >= book.sheets.size()) {
        if (error)
            *error = u"工作簿没有第 %1 个工作表。"_s.arg(set.sheetNO + 1);
        return false;
    }
    const MappedColumns mapped = MappedColumns::fromRules(set.rules, rows.baseColumnCount());
    if (!mapped.hasKeyColumn()) {
        if (error)
            *error = u"没有【编码】和【姓名】列，不能执行导入！"_s;
        return false;
    }
    const CheckedTable checked = checkRows(*book.sheets[size_t(set.sheetNO)], set.range, mapped);
    const ImportOutcome outcome = importRows(checked, mapped, rows, mode, set.mappedWidths());
    // The outcome and the count of bad money cells are reported only when a result pointer is
    // given.
    if (result)
        *result = {outcome, checked.badMoneyCells()};
    return true;
}
