/*
 * Builds the column catalogue once, in the constructor of a single static instance, and answers
 * lookups and stream round trips on it. Each layout is a list of owned groups. Each group is a
 * list of owned column definitions that point back to their group. addGroup starts a group's first
 * column just past the previous group's last. columnIndex turns a field into a table column
 * through positionInGroup. Its per-group field lists follow the order in which the constructor
 * adds the result columns, so the two must change together.
 */
#include "columnregistry.h"

#include <QDataStream>

using namespace Qt::StringLiterals;

// The returned pointer stays valid while the group lives, since each definition is held by its own
// unique_ptr and the vector moves only those pointers.
ColumnDef *ColumnGroup::addColumn(const QString &columnTitle, quint16 kind, quint16 column,
                                  quint16 width)
{
    auto def = std::make_unique<ColumnDef>();
    def->title = columnTitle;
    def->group = this;
    def->kind = kind;
    def->column = column;
    def->width = width;
    columns.push_back(std::move(def));
    return columns.back().get();
}

ColumnDef *ColumnGroup::columnAt(int i) const
{
    // Any index out of range, including the −1 that columnIndex passes for a field the group
    // lacks, yields null instead of touching the vector.
    return i >= 0 && i < columnCount() ? columns[size_t(i)].get() : nullptr;
}

ColumnRegistry *ColumnRegistry::instance()
{
    // Built on the first call; the constructor is private, so this is the only instance there is.
    static ColumnRegistry registry;
    return &registry;
}

ColumnGroup *ColumnRegistry::addGroup(int layout, const QString &title)
{
    auto &groups = m_layouts[layout];
    // The first column counts on from the layout's last group: in layout 1 the six groups start at
    // 0, 2, 5, 12, 17 and 22.
    qint32 first = 0;
    if (!groups.empty())
        first = groups.back()->firstColumn + groups.back()->columnCount();
    groups.push_back(std::make_unique<ColumnGroup>(title, first));
    return groups.back().get();
}

ColumnRegistry::ColumnRegistry()
{
    // Layout 0: the payroll input table. Input columns sit where the
    // source-column rule puts them.
    ColumnGroup *base = addGroup(0, u"基础信息"_s);
    for (int field : {FieldCode, FieldName, FieldGrossWage, FieldInsurance, FieldBonus, FieldAnnuity})
        base->addColumn(fieldName(field), ColumnDef::Input, quint16(sourceColumn(field)),
                        field == FieldCode ? 40 : 110);
    // The extension group gets no columns here, so its first column is 6, just past the six base
    // columns.
    addGroup(0, u"扩展信息"_s);

    // Layout 1: the result table, numbered consecutively.
    struct Col { int field; quint16 width; };
    const std::vector<Col> taxColumns{
        {FieldTaxable, 110}, {FieldTax, 110}, {FieldNet, 110}, {FieldRate, 40}, {FieldQuickDeduction, 100}};
    const struct {
        QString title;
        std::vector<Col> columns;
    } resultLayout[] = {
        {u"基础信息"_s, {{FieldCode, 40}, {FieldName, 110}}},
        {u"小计"_s, {{FieldPayable, 110}, {FieldTax, 110}, {FieldNet, 110}}},
        {u"月应发工资"_s,
         {{FieldPayable, 110}, {FieldInsurance, 110}, {FieldTaxable, 110}, {FieldTax, 110},
          {FieldNet, 110}, {FieldRate, 40}, {FieldQuickDeduction, 100}}},
        {u"年终奖金"_s, taxColumns},
        {u"企业年金"_s, taxColumns},
        {u"备注"_s, {{FieldMemo, 110}}},
    };
    // next runs across all groups, so each result column's number equals its group's firstColumn
    // plus its place in the group.
    quint16 next = 0;
    for (const auto &g : resultLayout) {
        ColumnGroup *group = addGroup(1, g.title);
        for (const Col &c : g.columns)
            group->addColumn(fieldName(c.field), ColumnDef::Result, next++, c.width);
    }
}

QString ColumnRegistry::fieldName(int field)
{
    switch (field) {
    case FieldCode: return u"编码"_s;
    case FieldName: return u"姓名"_s;
    case FieldGrossWage: return u"月应发工资"_s;
    case FieldInsurance: return u"三险一金"_s;
    case FieldBonus: return u"年终奖金"_s;
    case FieldAnnuity: return u"企业年金"_s;
    case FieldRate: return u"税率"_s;
    case FieldTaxable: return u"应税收入"_s;
    case FieldQuickDeduction: return u"速算扣除数"_s;
    case FieldTax: return u"个人所得税"_s;
    case FieldNet: return u"实发数"_s;
    case FieldPayable: return u"应发数"_s;
    case FieldOtherBonus: return u"非全年一次性奖金"_s;
    case FieldMemo: return u"计算过程"_s;
    case FieldIdCard: return u"身份证"_s;
    // Ids with no name give a null string.
    default: return {};
    }
}

int ColumnRegistry::sourceColumn(int field)
{
    switch (field) {
    case FieldCode: return 0;
    case FieldName: return 1;
    case FieldGrossWage: return 2;
    case FieldInsurance: return 3;
    // Both bonus fields feed the same input column.
    case FieldBonus:
    case FieldOtherBonus: return 4;
    case FieldAnnuity: return 5;
    default: return -1;
    }
}

ColumnGroup *ColumnRegistry::inputGroup(int selector) const
{
    switch (selector) {
    // The constructor adds exactly two groups to layout 0, so both indexes exist; any other
    // selector gives null.
    case BaseGroup: return m_layouts[0][0].get();
    case ExtensionGroup: return m_layouts[0][1].get();
    default: return nullptr;
    }
}

std::vector<ColumnGroup *> ColumnRegistry::resultGroups() const
{
    std::vector<ColumnGroup *> groups;
    // Non-owning pointers in display order, valid as long as the registry, which lives until the
    // program ends.
    for (const auto &g : m_layouts[1])
        groups.push_back(g.get());
    return groups;
}

namespace {

// Position of a field within a group of the result layout (or the base group
// of either layout), −1 if the group has no such field.
int positionInGroup(int groupSelector, int field)
{
    static const std::vector<int> byGroup[] = {
        {FieldCode, FieldName},
        {FieldPayable, FieldTax, FieldNet},
        {FieldPayable, FieldInsurance, FieldTaxable, FieldTax, FieldNet, FieldRate, FieldQuickDeduction},
        {FieldTaxable, FieldTax, FieldNet, FieldRate, FieldQuickDeduction},
        {FieldTaxable, FieldTax, FieldNet, FieldRate, FieldQuickDeduction},
        {FieldMemo},
    };
    // The table has one row per result group, six in all, so selectors outside 0 to 5 find
    // nothing.
    if (groupSelector < 0 || groupSelector > 5)
        return -1;
    const auto &fields = byGroup[groupSelector];
    for (size_t i = 0; i < fields.size(); ++i) {
        if (fields[i] == field)
            return int(i);
    }
    return -1;
}

} // namespace

// Example: layout 1, group 2, FieldTax gives position 3, and that group's fourth column was
// numbered 8 by the constructor, so 8 is returned; layout 0, base group, FieldName gives position
// 1 and its source column 1.
int ColumnRegistry::columnIndex(int layout, int groupSelector, int field) const
{
    const ColumnGroup *group = nullptr;
    int position = -1;
    if (layout == 0) {
        group = inputGroup(groupSelector);
        // Only the base group's code and name columns are looked up by field.
        position = groupSelector == BaseGroup ? positionInGroup(0, field) : -1;
    } else if (layout == 1 && groupSelector >= 0 && groupSelector < int(m_layouts[1].size())) {
        group = m_layouts[1][size_t(groupSelector)].get();
        position = positionInGroup(groupSelector, field);
    }
    const ColumnDef *def = group ? group->columnAt(position) : nullptr;
    return def ? def->column : -1;
}

void ColumnRegistry::writeGroup(QDataStream &out, const ColumnGroup &group)
{
    // The count goes out as qint32 and the column fields as quint16, the exact types readGroup
    // reads back.
    out << group.title << group.firstColumn << qint32(group.columnCount());
    for (const auto &c : group.columns)
        out << c->title << c->kind << c->column << c->width;
}

bool ColumnRegistry::readGroup(QDataStream &in, ColumnGroup &group)
{
    // Cleared first, so every failure path below leaves the group with no columns.
    group.columns.clear();

    QString title;
    qint32 first = 0;
    qint32 count = 0;
    in >> title >> first >> count;
    // A header that reads fine but claims a negative or oversize count or first column is marked
    // ReadCorruptData, so callers see a failed stream either way.
    if (in.status() != QDataStream::Ok || count < 0 || count > MaxStoredColumns || first < 0
        || first > MaxStoredColumns) {
        if (in.status() == QDataStream::Ok)
            in.setStatus(QDataStream::ReadCorruptData);
        return false;
    }

    // Columns are read one by one: a count that the data does not back up
    // costs nothing beyond what is really there.
    std::vector<std::unique_ptr<ColumnDef>> columns;
    for (qint32 i = 0; i < count; ++i) {
        auto def = std::make_unique<ColumnDef>();
        in >> def->title >> def->kind >> def->column >> def->width;
        if (in.status() != QDataStream::Ok)
            return false;
        def->group = &group;
        columns.push_back(std::move(def));
    }
    // Title and first column are set only after every column has been read, which keeps them
    // unchanged on failure.
    group.title = title;
    group.firstColumn = first;
    group.columns = std::move(columns);
    return true;
}
