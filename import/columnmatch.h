#pragma once
// The automatic match of the mapping page: a source column title names a
// base column of the payroll either by the column's own title or by one of
// the titles payrolls commonly use for it.

#include <QString>
#include <QStringList>

class SheetGrid;

// The base column (0 编码 … 5 企业年金) a source title names, −1 for none.
// Exact, case-sensitive comparison without trimming.
int matchColumnTitle(const QString &title);

// The rules of the base columns after matching the titles in a grid's title
// row (1-based; 0 or beyond the grid changes nothing): each matched base
// column gets the source column's letters, the rightmost match winning.
// `rules` holds the current rules of the first `baseCount` columns.
QStringList matchTitles(const SheetGrid &grid, int titleRow, QStringList rules);
