#pragma once
// The whole import without widgets, for command-line tools and tests:
// load a workbook, take a sheet, apply an import set (range and rules), and
// append the rows to a plain payroll table that the batch engine reads.
//
//   PayrollRows rows;
//   QString error;
//   ImportSet set = *ImportSetStore(path, 0).load(1);
//   if (!importWorkbook(u"工资表.xlsx"_s, set, rows, ImportMode::Overwrite, &error)) ...

#include "checkedrows.h"

#include <QStringList>

#include <vector>

// A payroll table as plain rows: the base columns (编码 … 企业年金) and the
// extension columns after them, cells indexed by table column.
class PayrollRows : public ImportTarget
{
public:
    PayrollRows();

    int baseColumnCount() const override { return int(m_baseTitles.size()); }
    QStringList extensionTitles() const override { return m_extensionTitles; }
    void clear() override;
    int addExtensionColumn(const QString &title, int width) override;
    void appendRow() override;
    void setCell(int column, const CheckedCell &cell) override;

    QStringList columnTitles() const { return m_baseTitles + m_extensionTitles; }
    int rowCount() const { return int(m_rows.size()); }
    // The cell of a data row (0-based) and table column; empty where none was set.
    const CheckedCell &cell(int row, int column) const;

private:
    QStringList m_baseTitles;
    QStringList m_extensionTitles;
    std::vector<std::vector<CheckedCell>> m_rows;
};

struct WorkbookImport
{
    ImportOutcome outcome;
    int badMoneyCells = 0;
};

// Loads the workbook, checks the rows of the set's sheet and range under its
// rules and imports them into `rows`. False with a message in *error for a
// file that cannot be read, a sheet the book lacks or rules without 编码 and 姓名.
bool importWorkbook(const QString &path, const ImportSet &set, PayrollRows &rows, ImportMode mode,
                    QString *error, WorkbookImport *result = nullptr);
