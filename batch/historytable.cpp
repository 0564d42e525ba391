#include "historytable.h"

#include <QTableWidget>

#include <memory>
#include <vector>

namespace HistoryFiles {

void writeTable(QDataStream &out, const QTableWidget *table)
{
    out << qint32(table->rowCount()) << qint32(table->columnCount());
    // Fonts are not stored: the reader takes only plain values, and the
    // pages know which cells are bold.
    const QTableWidgetItem empty;
    for (int r = 0; r < table->rowCount(); ++r) {
        for (int c = 0; c < table->columnCount(); ++c) {
            const QTableWidgetItem *item = table->item(r, c);
            if (item && item->data(Qt::FontRole).isValid()) {
                QTableWidgetItem plain(*item);
                plain.setData(Qt::FontRole, QVariant());
                out << plain;
            } else {
                out << (item ? *item : empty);
            }
        }
    }
}

bool readTable(QDataStream &in, QTableWidget *table, int maxRows, int maxColumns)
{
    qint32 rows = 0;
    qint32 columns = 0;
    in >> rows >> columns;
    if (in.status() != QDataStream::Ok || rows < 0 || columns < 0 || rows > maxRows
        || columns > maxColumns || qint64(rows) * columns > MaxStoredCells) {
        return false;
    }
    // Every cell is read before anything is shown, so a damaged file leaves
    // the table as it was, and a count the data does not back up costs only
    // what is really there.
    std::vector<std::unique_ptr<QTableWidgetItem>> cells;
    CellValues values;
    for (qint64 i = 0; i < qint64(rows) * columns; ++i) {
        if (!readCell(in, &values))
            return false;
        auto item = std::make_unique<QTableWidgetItem>();
        for (const auto &[role, value] : values)
            item->setData(role, value);
        cells.push_back(std::move(item));
    }
    table->clearContents();
    table->setRowCount(rows);
    table->setColumnCount(columns);
    for (qint32 r = 0; r < rows; ++r) {
        for (qint32 c = 0; c < columns; ++c)
            table->setItem(r, c, cells[size_t(r) * size_t(columns) + size_t(c)].release());
    }
    return true;
}

} // namespace HistoryFiles
