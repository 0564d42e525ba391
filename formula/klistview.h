#pragma once
// A list view that reports every change of its current entry, so that the
// formula dialog can chain its three catalogue levels.

#include <QListView>

class KListView : public QListView
{
    Q_OBJECT

public:
    using QListView::QListView;

Q_SIGNALS:
    void changedToCurrent(const QModelIndex &current);

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
};
