#include "klistview.h"

void KListView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    // The base repaints the old and new entries; the signal is all we add.
    QListView::currentChanged(current, previous);
    Q_EMIT changedToCurrent(current);
}
