/*
 * Matches a source sheet's column titles to payroll fields, first by the exact field name, then by
 * a fixed list of synonyms, and writes the matched source column's letters into that field's rule.
 */
#include "columnmatch.h"

#include "columnformula.h"
#include "columnregistry.h"
#include "sheetgrid.h"

using namespace Qt::StringLiterals;

int matchColumnTitle(const QString &title)
{
    // Exact field names are tried before synonyms; both comparisons are exact and case-sensitive,
    // so "Name" matches nothing.
    for (int field = FieldCode; field <= FieldAnnuity; ++field) {
        if (title == ColumnRegistry::fieldName(field))
            return field;
    }
    static const struct {
        int column;
        QStringList titles;
    } synonyms[] = {
        {0, {u"员工编码"_s, u"员工代码"_s, u"职工编码"_s, u"职工代码"_s, u"员工ID"_s, u"职工ID"_s, u"序号"_s,
             u"employee id"_s, u"employe id"_s, u"employee code"_s, u"employe code"_s}},
        {1, {u"员工姓名"_s, u"职工姓名"_s, u"职工名称"_s, u"员工名称"_s, u"人名"_s, u"名称"_s, u"employe name"_s,
             u"employee name"_s, u"name"_s}},
        {2, {u"应发工资"_s, u"月工资"_s, u"月收入"_s}},
        {3, {u"五险一金"_s, u"保险公积金"_s, u"社会保险"_s, u"社保公积金"_s}},
        {4, {u"年终奖"_s, u"年终一次性奖金"_s, u"奖金金额"_s, u"月奖金"_s, u"季度奖金"_s, u"季奖金"_s, u"季奖"_s,
             u"半年奖"_s}},
        {5, {u"年金"_s}},
    };
    for (const auto &s : synonyms) {
        if (s.titles.contains(title))
            return s.column;
    }
    return -1;
}

QStringList matchTitles(const SheetGrid &grid, int titleRow, QStringList rules)
{
    // titleRow is 1-based; zero or a row past the sheet leaves the rules unchanged.
    if (titleRow <= 0 || grid.rowCount() < titleRow)
        return rules;
    for (int c = 0; c < grid.columnCount(); ++c) {
        const int d = matchColumnTitle(grid.text(titleRow - 1, c));
        // When two source columns match one field, the later column wins; fields beyond the rule
        // list are ignored.
        if (d >= 0 && d < rules.size())
            rules[d] = sourceColumnLetters(c);
    }
    return rules;
}
