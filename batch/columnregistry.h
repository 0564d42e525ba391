#pragma once
// The column catalogue: the one place that fixes the columns of every payroll
// table (title, width, position), grouped under titled header spans. Layout 0
// is the payroll input table, layout 1 the result table. Columns are also
// named by small field ids, which the import, the export and the history use.

#include <QString>
#include <QtGlobal>
#include <memory>
#include <vector>

class QDataStream;
class ColumnGroup;

// Field ids; their names are the column titles.
enum Field : int {
    FieldCode = 0,           // 编码
    FieldName = 1,           // 姓名
    FieldGrossWage = 2,      // 月应发工资
    FieldInsurance = 3,      // 三险一金
    FieldBonus = 4,          // 年终奖金
    FieldAnnuity = 5,        // 企业年金
    FieldRate = 6,           // 税率
    FieldTaxable = 7,        // 应税收入
    FieldQuickDeduction = 8, // 速算扣除数
    FieldTax = 9,            // 个人所得税
    FieldNet = 10,           // 实发数
    FieldPayable = 11,       // 应发数
    FieldOtherBonus = 14,    // 非全年一次性奖金
    FieldMemo = 16,          // 计算过程
    FieldIdCard = 17,        // 身份证
};

struct ColumnDef
{
    enum Kind : quint16 { Input = 0, Result = 1 };

    QString title;
    ColumnGroup *group = nullptr; // owner
    quint16 kind = Input;
    quint16 column = 0; // 0-based table column
    quint16 width = 0;  // pixels
};

class ColumnGroup
{
public:
    explicit ColumnGroup(QString title = {}, qint32 firstColumn = 0)
        : title(std::move(title)), firstColumn(firstColumn) {}
    ColumnGroup(const ColumnGroup &) = delete;
    ColumnGroup &operator=(const ColumnGroup &) = delete;

    ColumnDef *addColumn(const QString &title, quint16 kind, quint16 column, quint16 width);
    int columnCount() const { return int(columns.size()); }
    ColumnDef *columnAt(int i) const;

    QString title;
    qint32 firstColumn;
    std::vector<std::unique_ptr<ColumnDef>> columns;
};

class ColumnRegistry
{
public:
    // Group selectors of layout 0.
    enum InputSelector { BaseGroup = 0, ExtensionGroup = 6 };
    // The largest column count a stored group may claim: Excel's column limit.
    static constexpr qint32 MaxStoredColumns = 16384;

    static ColumnRegistry *instance();

    static QString fieldName(int field);
    // Input-table column fed by an input field, −1 for any other field.
    static int sourceColumn(int field);

    ColumnGroup *inputGroup(int selector) const;
    std::vector<ColumnGroup *> resultGroups() const;
    // Table column of a field in a group of a layout; −1 if there is none.
    int columnIndex(int layout, int groupSelector, int field) const;

    static void writeGroup(QDataStream &out, const ColumnGroup &group);
    // Replaces the group's columns with those read. On a damaged stream the
    // group is left with no columns, its title and first column unchanged,
    // the stream's status is set and false is returned.
    static bool readGroup(QDataStream &in, ColumnGroup &group);

private:
    ColumnRegistry();
    ColumnGroup *addGroup(int layout, const QString &title);

    std::vector<std::unique_ptr<ColumnGroup>> m_layouts[2];
};
