#pragma once
// Export templates: named lists of the columns to export. Four are built in;
// the user's own are kept in the settings file "exportset.ini" under the
// group "exportSet" + the export kind, with the template last used:
//
//   exportSet0/lastSet                 index of the template of the last export
//   exportSet0/NAME/exportScope        the export scope saved with it
//   exportSet0/NAME/0000/type          0 input column, 1 result column
//   exportSet0/NAME/0000/column        its column in that table
//
// Saved templates follow the built-in ones, in the order the settings list
// their groups.

#include "columnregistry.h"

#include <QString>
#include <QStringList>

#include <vector>

using ColumnList = std::vector<const ColumnDef *>;

class ExportTemplates
{
public:
    enum BuiltIn { SourceOnly = 0, ResultsOnly = 1, AllPay = 2, Custom = 3, FirstSaved = 4 };
    static constexpr int DefaultScope = 1;

    explicit ExportTemplates(QString settingsPath = QStringLiteral("exportset.ini"), int exportKind = 0);

    QString settingsPath() const { return m_path; }
    // "仅原始表", "仅原始表计算结果", "全部薪酬列", "我要自定义导出列".
    static QStringList builtInNames();
    // The built-in names followed by the saved templates' names.
    QStringList names() const;
    // The template of the last export; AllPay when none is stored.
    int lastSet() const;

    // The columns of template `index`; empty for Custom and for an index
    // that names no template. A saved template sets *scope to its stored
    // scope; columns it names that the tables no longer have are skipped.
    ColumnList columns(int index, int *scope = nullptr) const;

    // Remembers `current` as the last template and, for a non-empty name,
    // stores the columns under that name. Earlier entries of that name
    // beyond the new list stay as they were. False if the file could not
    // be written.
    bool save(int current, const QString &name, const ColumnList &columns, int scope = DefaultScope) const;

    // The columns of the input table (base group, then extension group) and
    // of the result table, in column order.
    static ColumnList inputColumns();
    static ColumnList resultColumns();

private:
    QString group() const { return QStringLiteral("exportSet%1").arg(m_kind); }

    QString m_path;
    int m_kind;
};
