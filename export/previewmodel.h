#pragma once
// The ready page's preview: the ExportLayout as a table, read from the
// payroll as the view paints it, so a payroll of any size shows at once.

#include "exportlayout.h"

#include <QAbstractTableModel>

class TableSource;

class PreviewModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    // fonts may be null; both must outlive the model.
    PreviewModel(const ExportLayout *layout, const TableSource *fonts, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    const ExportLayout *m_layout;
    const TableSource *m_fonts;
};
