/*
 * Turns the mapping page's rules into a checked table, then writes that table into a payroll
 * target. fromRules keeps only columns with a formula; checkRows compiles each formula once,
 * evaluates it for every row of the range and flags money cells that do not parse;
 * mapTargetColumns places each checked column on a base or extension column, and importRows
 * appends the rows. importRows reads only the CheckedTable, so checkRows must run first, and both
 * need the same MappedColumns so their column indexes line up.
 */
#include "checkedrows.h"

#include "columnregistry.h"
#include "expressionevaluator.h"
#include "money.h"
#include "sheetgrid.h"

#include <QElapsedTimer>

using namespace Qt::StringLiterals;

// Blank formulas are dropped, so a checked column's index can differ from its mapping-page index,
// and baseColumns keeps each kept base column's field id. Example: baseCount 3, rules 0 and 2 set,
// rule 1 blank → baseColumns {0, 2}.
MappedColumns MappedColumns::fromRules(const QList<ImportRule> &rules, int baseCount)
{
    MappedColumns m;
    for (int i = 0; i < rules.size(); ++i) {
        const QString rule = rules[i].formula.trimmed();
        if (rule.isEmpty())
            continue;
        m.formulas.append(rule);
        m.titles.append(rules[i].title);
        if (i < baseCount)
            m.baseColumns.append(i);
    }
    return m;
}

// A negative row count becomes zero rows; cells are stored row by row, rows × columns of them.
CheckedTable::CheckedTable(QStringList titles, int rows)
    : m_titles(std::move(titles))
    , m_rows(std::max(rows, 0))
    , m_cells(size_t(m_rows) * size_t(m_titles.size()))
{
}

// The two cases differ: an out-of-range amount cannot be used at all, while a non-number is
// counted as 0.
QString badMoneyToolTip(const QString &columnTitle, const QString &text, bool outOfRange)
{
    if (outOfRange)
        return u"【%1】的金额“%2”超出可计算的范围，计算时不能使用。"_s.arg(columnTitle, text);
    return u"【%1】的内容“%2”不是数字，计算时将按 0 计算。"_s.arg(columnTitle, text);
}

namespace {

// Only field ids from gross wage through annuity hold amounts; code and name do not.
bool isMoneyField(int field)
{
    return field >= FieldGrossWage && field <= FieldAnnuity;
}

} // namespace

CheckedTable checkRows(const SheetGrid &grid, const RowRange &range, const MappedColumns &mapped,
                       const std::function<void(double)> &progress)
{
    // first is 1-based, as the grid row first - 1 + i below shows; a range with last before first
    // gives zero rows.
    const auto [first, last] = range.rowsIn(grid.rowCount());
    const int rows = std::max(last - first + 1, 0);
    CheckedTable table(mapped.titles, rows);

    ExpressionEvaluator::instance().reset();
    QList<QList<FormulaToken>> compiled;
    for (const QString &formula : mapped.formulas)
        compiled.append(compileFormula(formula));
    QList<bool> money;
    // Only base columns can be money columns; extension columns never get the amount check.
    for (int c = 0; c < mapped.titles.size(); ++c)
        money.append(c < mapped.baseColumns.size() && isMoneyField(mapped.baseColumns[c]));

    QElapsedTimer sinceReport;
    sinceReport.start();
    int bad = 0;
    for (int i = 0; i < rows; ++i) {
        // Progress is reported at most about every 50 ms; rows is at least 1 inside the loop, so
        // the division is sound.
        if (progress && sinceReport.elapsed() >= 50) {
            sinceReport.restart();
            progress(double(i + 1) / rows);
        }
        // values starts empty for each row and is passed to every cell's calculation in column
        // order.
        RowValues values;
        for (int c = 0; c < compiled.size(); ++c) {
            const CellResult r = calculateCell(compiled[c], grid, first - 1 + i, values, mapped.titles[c]);
            CheckedCell &cell = table.at(i, c);
            cell.text = r.text;
            cell.type = r.type;
            cell.toolTip = r.toolTip;
            if (money[c]) {
                qint64 fen = 0;
                const MoneyParse parsed = parseMoney(r.text, &fen);
                if (parsed == MoneyParse::NotANumber || parsed == MoneyParse::OutOfRange) {
                    cell.badMoney = true;
                    const QString why = badMoneyToolTip(mapped.titles[c], r.text, parsed == MoneyParse::OutOfRange);
                    // The amount warning goes after any tool tip the calculation gave, on its own
                    // line.
                    cell.toolTip = cell.toolTip.isEmpty() ? why : cell.toolTip + u'\n' + why;
                    ++bad;
                }
            }
        }
    }
    // countBadMoney adds, and the fresh table starts at zero.
    table.countBadMoney(bad);
    if (progress)
        progress(1.0);
    return table;
}

std::vector<int> mapTargetColumns(const MappedColumns &mapped, ImportTarget &target, const QList<int> &widths)
{
    const int base = target.baseColumnCount();
    const QStringList known = target.extensionTitles();
    std::vector<int> map;
    std::vector<bool> used(size_t(known.size()), false);
    for (int g = 0; g < mapped.titles.size(); ++g) {
        if (g < mapped.baseColumns.size()) {
            map.push_back(mapped.baseColumns[g]);
            continue;
        }
        int column = -1;
        for (int k = 0; k < known.size(); ++k) {
            // used keeps two checked columns with the same title from landing in one extension
            // column. Example: existing extension titles {A}, base 6, checked extension titles A,
            // A → the first maps to column 6, the second gets a new column.
            if (!used[size_t(k)] && known[k] == mapped.titles[g]) {
                used[size_t(k)] = true;
                column = base + k;
                break;
            }
        }
        if (column < 0)
            column = target.addExtensionColumn(mapped.titles[g], g < widths.size() ? widths[g] : 110);
        map.push_back(column);
    }
    return map;
}

ImportOutcome importRows(const CheckedTable &checked, const MappedColumns &mapped, ImportTarget &target,
                         ImportMode mode, const QList<int> &widths, const std::function<void(double)> &progress)
{
    // Overwrite clears before mapping, so every extension column is then created anew; Append
    // reuses matching ones.
    if (mode == ImportMode::Overwrite)
        target.clear();
    const std::vector<int> map = mapTargetColumns(mapped, target, widths);
    // -1 when that field has no rule; with neither code nor name mapped, every row is skipped.
    const int codeColumn = int(mapped.baseColumns.indexOf(FieldCode));
    const int nameColumn = int(mapped.baseColumns.indexOf(FieldName));

    ImportOutcome outcome;
    QElapsedTimer sinceReport;
    sinceReport.start();
    const int rows = checked.rowCount();
    for (int h = 0; h < rows; ++h) {
        if (progress && sinceReport.elapsed() >= 50) {
            sinceReport.restart();
            progress(double(h + 1) / rows);
        }
        const QString code = codeColumn >= 0 ? checked.at(h, codeColumn).text : QString();
        const QString name = nameColumn >= 0 ? checked.at(h, nameColumn).text : QString();
        // Any other cells of a row without code and name are discarded.
        if (code.isEmpty() && name.isEmpty()) {
            ++outcome.skipped;
            continue;
        }
        target.appendRow();
        // map holds one table column per checked column, since both follow mapped.titles.
        for (int m = 0; m < checked.columnCount(); ++m)
            target.setCell(map[size_t(m)], checked.at(h, m));
        ++outcome.imported;
    }
    if (progress)
        progress(1.0);
    return outcome;
}
