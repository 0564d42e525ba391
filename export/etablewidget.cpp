/*
 * Keeps a process-wide set of live lists so that a drag payload, which names its source list only
 * by that list's address as a 64-bit number, can be matched to a list that still exists. mimeData
 * packs the dragging list's identity, a row count and each distinct source row. dropMimeData reads
 * them back, refuses a payload from an unknown list, from itself or with bad contents, and hands
 * the rows to takeRows, which appends clones of cells 0 and 1 and hides the source rows. Cell 0 of
 * each row also stores its ColumnDef's address in ColumnRole, which columnAt only compares against
 * a caller's list of known columns.
 */
#include "etablewidget.h"

#include "columnregistry.h"

#include <QDataStream>
#include <QIODevice>
#include <QMimeData>
#include <QSet>

namespace {

// The lists alive in this process, so that a drop only ever reaches one.
QSet<ETableWidget *> &liveTables()
{
    // A function-local static, so the set exists before the first list registers itself and is
    // shared by every list.
    static QSet<ETableWidget *> tables;
    return tables;
}

quint64 identityOf(const ETableWidget *table)
{
    // The address is the identity; find only compares it with registered lists, so an unregistered
    // number finds nothing.
    return quint64(quintptr(table));
}

} // namespace

ETableWidget::ETableWidget(QWidget *parent) : QTableWidget(parent)
{
    liveTables().insert(this);
}

ETableWidget::~ETableWidget()
{
    liveTables().remove(this);
}

ETableWidget *ETableWidget::find(quint64 identity)
{
    for (ETableWidget *table : std::as_const(liveTables())) {
        if (identityOf(table) == identity)
            return table;
    }
    return nullptr;
}

void ETableWidget::addColumnRow(const ColumnDef *column)
{
    if (columnCount() < 2)
        setColumnCount(2);
    const int row = rowCount();
    insertRow(row);
    auto *group = new QTableWidgetItem(column->group ? column->group->title : QString());
    group->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The column is stored as a number, not a pointer, so columnAt can compare it without ever
    // dereferencing it.
    group->setData(ColumnRole, QVariant::fromValue(quint64(quintptr(column))));
    setItem(row, 0, group);
    setItem(row, 1, new QTableWidgetItem(column->title));
}

const ColumnDef *ETableWidget::columnAt(int row, const std::vector<const ColumnDef *> &known) const
{
    const QTableWidgetItem *cell = item(row, 0);
    if (!cell)
        return nullptr;
    bool ok = false;
    const quint64 identity = cell->data(ColumnRole).toULongLong(&ok);
    if (!ok)
        return nullptr;
    // Only a pointer present in `known` is returned, so a stored number for a column the caller
    // does not list yields null.
    for (const ColumnDef *column : known) {
        if (quint64(quintptr(column)) == identity)
            return column;
    }
    return nullptr;
}

void ETableWidget::takeRows(ETableWidget *source, const std::vector<int> &rows)
{
    for (int row : rows) {
        if (row < 0 || row >= source->rowCount() || source->isRowHidden(row))
            continue;
        const int to = rowCount();
        insertRow(to);
        for (int c = 0; c < 2; ++c) {
            // A missing source cell leaves the new cell empty rather than failing the row.
            if (const QTableWidgetItem *cell = source->item(row, c))
                setItem(to, c, cell->clone());
        }
        // Hidden, not removed, so the source's row numbers stay valid for the remaining entries of
        // `rows`, and the skip above stops a second take.
        source->setRowHidden(row, true);
    }
}

QStringList ETableWidget::mimeTypes() const
{
    return {MimeType};
}

QMimeData *ETableWidget::mimeData(const QList<QTableWidgetItem *> &items) const
{
    auto *data = new QMimeData;
    if (items.isEmpty())
        return data;
    std::vector<qint32> rows;
    // Several items share a row (group and title cells). Only the first item of each row is kept,
    // in item order: items on rows 4, 4, 2 give rows [4, 2].
    QSet<int> seen;
    for (const QTableWidgetItem *item : items) {
        const int row = item ? item->row() : -1;
        if (row >= 0 && !seen.contains(row)) {
            seen.insert(row);
            rows.push_back(row);
        }
    }
    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    // Payload layout: 8-byte identity, 4-byte count, then 4 bytes per row.
    out << identityOf(this) << quint32(rows.size());
    for (qint32 row : rows)
        out << row;
    data->setData(MimeType, payload);
    return data;
}

bool ETableWidget::dropMimeData(int, int, const QMimeData *data, Qt::DropAction)
{
    if (!data || !data->hasFormat(MimeType))
        return false;
    const QByteArray payload = data->data(MimeType);
    QDataStream in(payload);
    quint64 identity = 0;
    quint32 count = 0;
    in >> identity >> count;
    // A source that is no longer alive, or this list itself, refuses the drop below.
    ETableWidget *source = find(identity);
    // A count beyond what the payload holds is damage, not a reason to reserve.
    if (in.status() != QDataStream::Ok || !source || source == this || count > quint32(payload.size() / 4))
        return false;
    std::vector<int> rows;
    for (quint32 i = 0; i < count; ++i) {
        qint32 row = 0;
        in >> row;
        // A short payload fails before takeRows runs, so a drop takes all of its rows or none.
        if (in.status() != QDataStream::Ok)
            return false;
        rows.push_back(row);
    }
    takeRows(source, rows);
    return true;
}
