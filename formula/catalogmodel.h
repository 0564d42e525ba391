#pragma once
// The top level of the formula dialog's catalogue: data sources, constants,
// operators and functions, each with its icon.

#include <QAbstractListModel>
#include <QIcon>
#include <QStringList>

class CatalogModel : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit CatalogModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    QStringList m_names;
    QList<QIcon> m_icons;
};
