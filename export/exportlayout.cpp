/*
 * Lays out the export sheet in front of a PayrollSource. The constructor groups neighbouring
 * columns that share a group into runs. The row accessors place the title, group header and column
 * header rows, and cell and columnSpan answer one cell at a time, passing data and total rows to
 * the source shifted to start at 0. The two static helpers decide which columns are written as
 * numbers and whether a money text has a number's shape.
 */
#include "exportlayout.h"

#include "money.h"

using namespace Qt::StringLiterals;

ExportLayout::ExportLayout(ColumnList columns, const QString &title, const PayrollSource *source)
    : m_columns(std::move(columns)), m_title(title), m_source(source), m_runAt(m_columns.size(), -1)
{
    for (int c = 0; c < columnCount(); ++c) {
        const ColumnGroup *group = m_columns[std::size_t(c)]->group;
        // A column with the same group as its left neighbour extends that run: groups A, A, B, A
        // give runs (0, 2), (2, 1), (3, 1) and m_runAt [0, -1, 1, 2], since the last A is not next
        // to the first two.
        if (c > 0 && m_columns[std::size_t(c - 1)]->group == group) {
            ++m_runs.back().count;
            continue;
        }
        m_runAt[std::size_t(c)] = int(m_runs.size());
        // Neighbouring columns without a group also compare equal and form one run, whose title is
        // empty.
        m_runs.push_back({c, 1, group ? group->title : QString()});
    }
}

ExportLayout::RowKind ExportLayout::rowKind(int row) const
{
    if (row < 0 || row >= rowCount())
        return RowKind::Blank;
    if (row == titleRow())
        return RowKind::Title;
    if (row == groupHeaderRow())
        return RowKind::GroupHeader;
    if (row == columnHeaderRow())
        return RowKind::ColumnHeader;
    // Every row from firstDataRow on is data, and the sheet's last row is always the total.
    if (row >= firstDataRow())
        return row == totalRow() ? RowKind::Total : RowKind::Data;
    // Rows before the headers other than the title, such as rows 0 and 2 when there is a title.
    return RowKind::Blank;
}

SourceCell ExportLayout::cell(int row, int column) const
{
    if (column < 0 || column >= columnCount())
        return {};
    switch (rowKind(row)) {
    case RowKind::Title:
        return column == 0 ? SourceCell{true, m_title, Qt::AlignCenter} : SourceCell{};
    case RowKind::GroupHeader: {
        // Only a run's first column carries the title; the others are absent so the span covers
        // them.
        const int run = m_runAt[std::size_t(column)];
        return run < 0 ? SourceCell{} : SourceCell{true, m_runs[std::size_t(run)].title, Qt::AlignCenter};
    }
    case RowKind::ColumnHeader:
        return {true, m_columns[std::size_t(column)]->title, Qt::AlignCenter};
    case RowKind::Data:
    case RowKind::Total:
        // Shifted so the source counts its own rows from 0: with a title, sheet row 5 is source
        // row 0.
        return m_source->cell(*m_columns[std::size_t(column)], row - firstDataRow());
    case RowKind::Blank:
        break;
    }
    return {};
}

int ExportLayout::columnSpan(int row, int column) const
{
    if (column < 0 || column >= columnCount())
        return 1;
    if (row == titleRow() && column == 0)
        return columnCount();
    if (row == groupHeaderRow() && m_runAt[std::size_t(column)] >= 0)
        return m_runs[std::size_t(m_runAt[std::size_t(column)])].count;
    return 1;
}

bool ExportLayout::isMoneyColumn(const ColumnDef &column)
{
    const ColumnRegistry *registry = ColumnRegistry::instance();
    // An input column is money only in the base group at or after the gross wage's source column;
    // every other input column is text.
    if (column.kind == ColumnDef::Input)
        return column.group == registry->inputGroup(ColumnRegistry::BaseGroup)
               && int(column.column) >= ColumnRegistry::sourceColumn(FieldGrossWage);
    // Result columns are judged by title: those titled as code, name, rate or memo are text, and
    // every other title is money.
    for (int field : {FieldCode, FieldName, FieldRate, FieldMemo}) {
        if (column.title == ColumnRegistry::fieldName(field))
            return false;
    }
    return true;
}

bool ExportLayout::moneyValue(const QString &text, double *value)
{
    const QStringView t = QStringView(text).trimmed();
    qsizetype i = 0;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+'))
        ++i;
    // Integer part: plain digits, or groups of three after the first group.
    const qsizetype start = i;
    qsizetype group = 0;   // digits since the last separator
    bool grouped = false;
    for (; i < t.size() && t[i] != u'.'; ++i) {
        if (t[i] == u',') {
            // A comma is refused after no digits, after a group other than three once grouping has
            // begun, or after a first group longer than three: "12,345" passes, while "1234,567"
            // and "12,34,567" fail.
            if (group == 0 || (grouped && group != 3) || (!grouped && group > 3))
                return false;
            grouped = true;
            group = 0;
        } else if (t[i] >= u'0' && t[i] <= u'9') {
            ++group;
        } else {
            return false;
        }
    }
    // Refuses an empty integer part, a trailing comma and a short last group, so "-", ".5" and
    // "1,23" all fail.
    if (i == start || group == 0 || (grouped && group != 3))
        return false;
    if (i < t.size()) {
        const qsizetype decimals = t.size() - i - 1;
        // A point needs one or two decimals after it: "8000." and "1.234" fail.
        if (decimals < 1 || decimals > 2)
            return false;
        for (qsizetype k = i + 1; k < t.size(); ++k) {
            if (t[k] < u'0' || t[k] > u'9')
                return false;
        }
    }
    qint64 fen = 0;
    // The shape checks only admit the form; the amount comes from parseMoney as hundredths, so a
    // result of 1234560 becomes the value 12345.6.
    if (parseMoney(t, &fen) != MoneyParse::Ok)
        return false;
    *value = double(fen) / 100.0;
    return true;
}
