#pragma once
// Named import sets in "importset.ini": for a table kind N, group
// "importSetN" holds the last chosen set and the import mode, and one child
// group per saved set holds its sheet, row range and one group per rule
// column ("0000", "0001", …) with the column's title, width and rule.

#include "sheetgrid.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

struct ImportRule
{
    QString title;
    int width = 0;
    QString formula; // "" where the column has no rule

    bool operator==(const ImportRule &) const = default;
};

struct ImportSet
{
    int sheetNO = 0;
    RowRange range;
    QList<ImportRule> rules;

    // The widths of the rules that map a column, in order: what the extension
    // columns an import creates get.
    QList<int> mappedWidths() const
    {
        QList<int> widths;
        for (const ImportRule &rule : rules) {
            if (!rule.formula.trimmed().isEmpty())
                widths.append(rule.width);
        }
        return widths;
    }
};

class ImportSetStore
{
public:
    // The name of the set the application ships for its standard payroll.
    static inline const QString StandardSetName = QStringLiteral("标准工资表导入设定");

    ImportSetStore(QString path, int tableKind);

    // "importset.ini" in the settings folder (see AppPaths).
    static QString defaultPath();

    QString path() const { return m_path; }
    // The saved sets in the order the settings file lists them.
    QStringList setNames() const;
    // The index-th saved set (1-based); nothing for 0 or an index beyond the list.
    std::optional<ImportSet> load(int index) const;
    // The saved set of that name; nothing when there is none.
    std::optional<ImportSet> load(const QString &name) const { return load(int(setNames().indexOf(name)) + 1); }
    int lastSet() const;
    int importMode() const;
    // Writes lastSet and importMode, and the set under its name unless the
    // name is blank. Keys it does not write are left as they were. False when
    // the file could not be written.
    bool save(int lastSet, int importMode, const QString &name, const ImportSet &set) const;
    // Writes the standard set when the kind has no saved set yet, so that a
    // fresh installation offers it.
    void ensureStandardSet() const;

    // The set that maps the standard payroll workbook of examples/.
    static ImportSet standardSet();

private:
    QString group() const;

    QString m_path;
    int m_tableKind;
};
