/*
 * Shows the export layout as a read-only table model: text, alignment and background come from the
 * layout's cells on each paint, and data and total rows take their fonts from the batch tables
 * when a font source is given.
 */
#include "previewmodel.h"

#include "columnformula.h"
#include "ktablewidget.h"
#include "tablesource.h"

#include <QColor>
#include <QFont>

using namespace Qt::StringLiterals;

PreviewModel::PreviewModel(const ExportLayout *layout, const TableSource *fonts, QObject *parent)
    : QAbstractTableModel(parent), m_layout(layout), m_fonts(fonts)
{
}

int PreviewModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_layout->rowCount();
}

int PreviewModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_layout->columnCount();
}

QVariant PreviewModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const int row = index.row();
    const ExportLayout::RowKind kind = m_layout->rowKind(row);
    const bool header = kind == ExportLayout::RowKind::GroupHeader || kind == ExportLayout::RowKind::ColumnHeader;
    switch (role) {
    case Qt::DisplayRole: {
        const PayrollCell cell = m_layout->cell(row, index.column());
        return cell.present ? QVariant(cell.text) : QVariant();
    }
    case Qt::TextAlignmentRole: {
        const PayrollCell cell = m_layout->cell(row, index.column());
        return cell.present ? QVariant(int(cell.alignment)) : QVariant();
    }
    case Qt::FontRole:
        if (kind == ExportLayout::RowKind::Title) {
            // The title row gets a fixed bold 20-point font; header rows return nothing and so
            // keep the view's own font.
            QFont title(u"微软雅黑"_s, 20);
            title.setBold(true);
            return title;
        }
        if (m_fonts && (kind == ExportLayout::RowKind::Data || kind == ExportLayout::RowKind::Total))
            return m_fonts->font(*m_layout->columns()[std::size_t(index.column())], row - m_layout->firstDataRow());
        return {};
    case Qt::BackgroundRole:
        // Grey only where a header cell is present, so the empty part of a header row stays plain.
        return header && m_layout->cell(row, index.column()).present ? QVariant(QColor(232, 232, 232)) : QVariant();
    default:
        return {};
    }
}

QVariant PreviewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return sourceColumnLetters(section);
    return section + 1;
}

Qt::ItemFlags PreviewModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (m_layout->rowKind(index.row()) == ExportLayout::RowKind::Title)
        return Qt::ItemIsEnabled; // shown as it is, never selected
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}
