#pragma once
// The batch page's input table as the place an import writes to: data rows
// from row 2, the base columns, then the extension columns, which are kept
// in the column catalogue's extension group with their header cells.

#include "checkedrows.h"

#include <QColor>

class ColumnGroup;
class KTableWidget;
class QTableWidgetItem;

// A checked cell as a table item: numbers aligned right, the reason a money
// text is not an amount in its tool tip and the text in red.
QTableWidgetItem *checkedCellItem(const CheckedCell &cell);
inline const QColor BadMoneyColour = QColor(220, 0, 0);

class TableTarget : public ImportTarget
{
public:
    static constexpr int HeaderRows = 2;

    explicit TableTarget(KTableWidget *table);

    int baseColumnCount() const override;
    QStringList extensionTitles() const override;
    void clear() override;
    int addExtensionColumn(const QString &title, int width) override;
    void appendRow() override;
    void setCell(int column, const CheckedCell &cell) override;

    // Trims the rows made ahead and spans the extension group's title.
    void finish();

private:
    KTableWidget *m_table;
    ColumnGroup *m_base;
    ColumnGroup *m_extension;
    int m_row = -1;  // the row appended last
    int m_used = 0;  // rows in use, header rows included
};
