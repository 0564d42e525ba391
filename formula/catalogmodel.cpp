/*
 * Lists the four top-level catalogue entries as a flat model, each name paired with the resource
 * icon at the same row.
 */
#include "catalogmodel.h"

using namespace Qt::StringLiterals;

namespace {
constexpr int CatalogRows = 4;
}

CatalogModel::CatalogModel(QObject *parent)
    : QAbstractListModel(parent)
    , m_names{u"数据来源"_s, u"常数"_s, u"运算符"_s, u"函数"_s}
    , m_icons{QIcon(u":/contentWidget/database"_s), QIcon(u":/contentWidget/constant"_s),
              QIcon(u":/contentWidget/math"_s), QIcon(u":/contentWidget/function"_s)}
{
}

int CatalogModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : CatalogRows;
}

QVariant CatalogModel::data(const QModelIndex &index, int role) const
{
    // Rows outside 0..3 give nothing; m_names and m_icons must both hold CatalogRows entries, as
    // the constructor fills them.
    if (!index.isValid() || index.row() < 0 || index.row() >= CatalogRows)
        return {};
    if (role == Qt::DisplayRole)
        return m_names.at(index.row());
    if (role == Qt::DecorationRole)
        return m_icons.at(index.row());
    return {};
}
