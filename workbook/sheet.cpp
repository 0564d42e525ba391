/*
 * Holds one worksheet and answers lookups on it. The readers append cells, merges, column widths
 * and row heights in file order, and finish() then sorts them, drops duplicates and builds the
 * indexes that the read methods search: row spans over the sorted cells, merges ordered by first
 * row with a running reach, and non-overlapping column runs. Cell lookups find nothing until
 * finish() has built the row spans. Each typed read goes through findCell and returns a neutral
 * value when the cell is missing or holds another type.
 */
#include "sheet.h"

#include "book.h"

#include <algorithm>
#include <queue>

using namespace Qt::StringLiterals;

namespace workbook {

QString errorText(ErrorType error)
{
    switch (error) {
    case ErrorType::Null:
        return u"#NULL!"_s;
    case ErrorType::Div0:
        return u"#DIV/0!"_s;
    case ErrorType::Value:
        return u"#VALUE!"_s;
    case ErrorType::Ref:
        return u"#REF!"_s;
    case ErrorType::Name:
        return u"#NAME?"_s;
    case ErrorType::Num:
        return u"#NUM!"_s;
    case ErrorType::NA:
        return u"#N/A"_s;
    }
    // Reached for a value that matches no case, such as an ErrorType cast from a stored byte in
    // readError.
    return u"#N/A"_s;
}

void Sheet::finish()
{
    // Row-major order; findCell and the row spans built below depend on it.
    const auto before = [](const Cell &a, const Cell &b) {
        return a.row != b.row ? a.row < b.row : a.col < b.col;
    };
    // Files nearly always list cells in order; sort only when one does not.
    if (!std::is_sorted(m_cells.begin(), m_cells.end(), before))
        std::stable_sort(m_cells.begin(), m_cells.end(), before);
    // Of several cells at one place the last one written counts.
    std::size_t out = 0;
    // stable_sort keeps cells at one place in the order they were added, so copying each later
    // duplicate over the kept one leaves the last written. For example, writes to (2,3) of 5 and
    // then 7 leave one cell holding 7.
    for (std::size_t i = 0; i < m_cells.size(); ++i) {
        if (out > 0 && m_cells[out - 1].row == m_cells[i].row && m_cells[out - 1].col == m_cells[i].col)
            m_cells[out - 1] = m_cells[i];
        else
            m_cells[out++] = m_cells[i];
    }
    m_cells.resize(out);
    m_cells.shrink_to_fit();

    // Each row height is a one-row Extent, so sorting by first and keeping the last of equal rows
    // lets rowHeight match exactly.
    const auto byRow = [](const Extent &a, const Extent &b) { return a.first < b.first; };
    std::stable_sort(m_rowHeights.begin(), m_rowHeights.end(), byRow);
    out = 0;
    for (std::size_t i = 0; i < m_rowHeights.size(); ++i) {
        if (out > 0 && m_rowHeights[out - 1].first == m_rowHeights[i].first)
            m_rowHeights[out - 1] = m_rowHeights[i];
        else
            m_rowHeights[out++] = m_rowHeights[i];
    }
    m_rowHeights.resize(out);
    resolveColWidths();

    // One span per row that holds cells: [begin, end) indexes into the sorted m_cells, extended
    // while consecutive cells share the row.
    m_rows.clear();
    m_lastRow = -1;
    m_lastCol = -1;
    for (std::size_t i = 0; i < m_cells.size(); ++i) {
        const Cell &c = m_cells[i];
        if (m_rows.empty() || m_rows.back().row != c.row)
            m_rows.push_back({c.row, quint32(i), quint32(i)});
        m_rows.back().end = quint32(i + 1);
        m_lastRow = std::max(m_lastRow, int(c.row));
        m_lastCol = std::max(m_lastCol, int(c.col));
    }

    // Merges stay in file order for merges(). getMerge instead searches this index list, sorted by
    // first row.
    m_mergeOrder.resize(m_merges.size());
    for (std::size_t i = 0; i < m_merges.size(); ++i)
        m_mergeOrder[i] = int(i);
    std::stable_sort(m_mergeOrder.begin(), m_mergeOrder.end(),
                     [this](int a, int b) { return m_merges[a].rowFirst < m_merges[b].rowFirst; });
    // m_mergeReach[i] is the lowest row that any of the first i+1 sorted merges reaches. For
    // example, merges over rows 0–5 and 2–3 give reaches 5 and 5, so a walk upwards stops only
    // once the reach falls below the row.
    m_mergeReach.resize(m_merges.size());
    int reach = -1;
    for (std::size_t i = 0; i < m_mergeOrder.size(); ++i) {
        reach = std::max(reach, m_merges[m_mergeOrder[i]].rowLast);
        m_mergeReach[i] = reach;
    }
}

const Sheet::Cell *Sheet::findCell(int row, int col) const
{
    // Cells cannot lie at a negative place, and before finish() there are no row spans.
    if (row < 0 || col < 0 || m_rows.empty())
        return nullptr;
    // Tries the row found last time, then the next one, since callers read row by row. Otherwise
    // it binary-searches.
    std::size_t r = m_lastRowSpan;
    if (r >= m_rows.size() || m_rows[r].row != quint32(row)) {
        if (r + 1 < m_rows.size() && m_rows[r + 1].row == quint32(row)) {
            ++r;
        } else {
            const auto it = std::lower_bound(m_rows.begin(), m_rows.end(), quint32(row),
                                             [](const RowSpan &s, quint32 v) { return s.row < v; });
            if (it == m_rows.end() || it->row != quint32(row))
                return nullptr;
            r = std::size_t(it - m_rows.begin());
        }
        m_lastRowSpan = r;
    }
    // Within a row the cells are sorted by column, so a second binary search finds the column.
    const auto first = m_cells.begin() + m_rows[r].begin;
    const auto last = m_cells.begin() + m_rows[r].end;
    const auto it = std::lower_bound(first, last, quint16(col),
                                     [](const Cell &c, quint16 v) { return c.col < v; });
    if (it == last || it->col != col)
        return nullptr;
    return &*it;
}

// Column records may overlap, and later ones win, as they do in the
// application that wrote them. They become sorted runs that do not overlap,
// so that a file with a million of them costs a binary search per column
// rather than a walk over all of them.
void Sheet::resolveColWidths()
{
    // Each record's start and the column after its end are the only places where the covering
    // record can change, so the sweep visits just these boundaries.
    std::vector<int> points;
    points.reserve(m_colWidths.size() * 2);
    for (const Extent &e : m_colWidths) {
        points.push_back(e.first);
        points.push_back(e.last + 1);
    }
    std::sort(points.begin(), points.end());
    points.erase(std::unique(points.begin(), points.end()), points.end());
    // Record indexes sorted by start column, so that they enter the heap in sweep order. A higher
    // index is a later record and wins.
    std::vector<std::size_t> byFirst(m_colWidths.size());
    for (std::size_t i = 0; i < byFirst.size(); ++i)
        byFirst[i] = i;
    std::stable_sort(byFirst.begin(), byFirst.end(),
                     [this](std::size_t a, std::size_t b) { return m_colWidths[a].first < m_colWidths[b].first; });
    std::priority_queue<std::size_t> covering; // the latest record on top; ended ones leave when they surface
    std::size_t next = 0;
    std::vector<Extent> runs;
    // For example, record 0 covering columns 0–9 and a later record 1 covering 3–4 give points 0,
    // 3, 5 and 10, and then runs 0–2 from record 0, 3–4 from record 1 and 5–9 from record 0 again.
    for (std::size_t k = 0; k + 1 < points.size(); ++k) {
        const int at = points[k];
        while (next < byFirst.size() && m_colWidths[byFirst[next]].first <= at)
            covering.push(byFirst[next++]);
        // Records that ended left of this point are popped only when they reach the top, because a
        // buried one never decides a width.
        while (!covering.empty() && m_colWidths[covering.top()].last < at)
            covering.pop();
        if (covering.empty())
            continue;
        const double width = m_colWidths[covering.top()].size;
        const int end = points[k + 1] - 1;
        // Adjacent runs of equal width join into one, which keeps the list short for colWidth.
        if (!runs.empty() && runs.back().last + 1 == at && runs.back().size == width)
            runs.back().last = end;
        else
            runs.push_back({at, end, width});
    }
    m_colWidths = std::move(runs);
}

double Sheet::colWidth(int col) const
{
    // Finds the first run starting past col. Only the run before it can cover col. With runs 0–2,
    // 3–4 and 5–9, col 4 lands in 3–4, while col 12 lies past 5–9 and gets the default width.
    const auto it = std::upper_bound(m_colWidths.begin(), m_colWidths.end(), col,
                                     [](int v, const Extent &e) { return v < e.first; });
    if (it != m_colWidths.begin() && col <= std::prev(it)->last)
        return std::prev(it)->size;
    return m_defaultColWidth;
}

double Sheet::rowHeight(int row) const
{
    // Row heights are single rows, so only an exact first match counts.
    const auto it = std::lower_bound(m_rowHeights.begin(), m_rowHeights.end(), row,
                                     [](const Extent &e, int v) { return e.first < v; });
    if (it != m_rowHeights.end() && it->first == row)
        return it->size;
    return m_defaultRowHeight;
}

Format *Sheet::cellFormat(int row, int col) const
{
    const Cell *c = findCell(row, col);
    // A stored format index of NoFormat marks a cell without a format. It is not passed on to the
    // book.
    if (!c || c->xf == NoFormat)
        return nullptr;
    return m_book->format(int(c->xf));
}

CellType Sheet::cellType(int row, int col) const
{
    const Cell *c = findCell(row, col);
    return c ? CellType(c->type) : CellType::Empty;
}

double Sheet::readNum(int row, int col) const
{
    const Cell *c = findCell(row, col);
    return c && c->type == quint8(CellType::Number) ? c->num : 0.0;
}

QString Sheet::readStr(int row, int col) const
{
    const Cell *c = findCell(row, col);
    return c && c->type == quint8(CellType::String) ? m_book->string(c->str) : QString();
}

bool Sheet::readBool(int row, int col) const
{
    const Cell *c = findCell(row, col);
    return c && c->type == quint8(CellType::Boolean) && c->small != 0;
}

ErrorType Sheet::readError(int row, int col) const
{
    const Cell *c = findCell(row, col);
    // An error cell's small field holds the ErrorType value.
    return c && c->type == quint8(CellType::Error) ? ErrorType(c->small) : ErrorType::Null;
}

bool Sheet::getMerge(int row, int col, int *rowFirst, int *rowLast, int *colFirst, int *colLast) const
{
    // Areas starting at or above the row, walked upwards while one of them can
    // still reach down to it.
    auto it = std::upper_bound(m_mergeOrder.begin(), m_mergeOrder.end(), row,
                               [this](int v, int i) { return v < m_merges[i].rowFirst; });
    // Starts from the last merge whose first row is at or above row and walks towards lower first
    // rows.
    for (std::size_t i = std::size_t(it - m_mergeOrder.begin()); i-- > 0;) {
        // No earlier merge in this order reaches down to row, because the running reach only grows
        // along the order.
        if (m_mergeReach[i] < row)
            break;
        const Merge &m = m_merges[m_mergeOrder[i]];
        // The merge already starts at or above row, so only its last row and its columns remain to
        // check.
        if (row <= m.rowLast && col >= m.colFirst && col <= m.colLast) {
            if (rowFirst)
                *rowFirst = m.rowFirst;
            if (rowLast)
                *rowLast = m.rowLast;
            if (colFirst)
                *colFirst = m.colFirst;
            if (colLast)
                *colLast = m.colLast;
            return true;
        }
    }
    return false;
}

} // namespace workbook
