#pragma once
// Whole table widgets in and out of history files, in the stored-table form
// of historyfiles.h.

#include "historyfiles.h"

class QTableWidget;

namespace HistoryFiles {

// A table stored as row count, column count and every cell as a table item.
void writeTable(QDataStream &out, const QTableWidget *table);
// Reads a stored table into `table` only when the whole of it is sound; a
// damaged or truncated one leaves the table unchanged. maxRows/maxColumns cap
// what a file may claim.
bool readTable(QDataStream &in, QTableWidget *table, int maxRows, int maxColumns);

} // namespace HistoryFiles
