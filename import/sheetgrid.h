#pragma once
// A workbook read for the import: every sheet becomes a grid of typed cell
// texts (number, text, date and time, date, time), with its column widths,
// row heights and merged areas. The range page shows the grids; the column
// formulas read them (file → Book → SheetGrid → rules → checked rows).

#include "celltext.h"
#include "columnformula.h"

#include <QList>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class SheetGrid : public SourceTable
{
public:
    SheetGrid() = default;
    SheetGrid(QString name, int rows, int columns);

    QString name() const { return m_name; }
    int rowCount() const { return m_rows; }
    int columnCount() const override { return m_columns; }
    std::optional<SourceCell> cell(int row, int column) const override;

    const workbook::CellText &at(int row, int column) const { return m_cells[index(row, column)]; }
    workbook::CellText &at(int row, int column) { return m_cells[index(row, column)]; }
    QString text(int row, int column) const;

    // Width of a column in characters of the default font, height of a row in points.
    double columnWidth(int column) const { return m_columnWidths[size_t(column)]; }
    double rowHeight(int row) const { return m_rowHeights[size_t(row)]; }
    void setColumnWidth(int column, double width) { m_columnWidths[size_t(column)] = width; }
    void setRowHeight(int row, double height) { m_rowHeights[size_t(row)] = height; }
    // Merged areas larger than one cell: x column, y row, width columns, height rows.
    const QList<QRect> &spans() const { return m_spans; }
    void addSpan(const QRect &span) { m_spans.append(span); }

private:
    size_t index(int row, int column) const { return size_t(row) * size_t(m_columns) + size_t(column); }

    QString m_name;
    int m_rows = 0;
    int m_columns = 0;
    std::vector<workbook::CellText> m_cells;
    std::vector<double> m_columnWidths;
    std::vector<double> m_rowHeights;
    QList<QRect> m_spans;
};

// What a load reports while it runs: a percentage and a label for the
// progress dialog. Returning false cancels the load.
using LoadProgress = std::function<bool(int percent, const QString &label)>;

struct LoadedWorkbook
{
    enum Status { Ok, Failed, Cancelled };
    Status status = Failed;
    // For a failure: the short text and the informative line of the message.
    QString message;
    QString detail;
    std::vector<std::unique_ptr<SheetGrid>> sheets;
};

// Reads a workbook into one grid per sheet. The file is read on a worker
// thread while `progress` is called on the caller's thread about every 50 ms,
// so a page can keep repainting and a cancel takes effect at once; a
// cancelled read is left to end on its own and its result is dropped.
LoadedWorkbook loadWorkbook(const QString &path, const LoadProgress &progress = {});

// One sheet of a loaded book as a grid; `progress` is called per row with
// the share of the sheet done (0 to 1) and may cancel (null result).
std::unique_ptr<SheetGrid> convertSheet(const workbook::Book &book, const workbook::Sheet &sheet,
                                        const std::function<bool(double)> &progress = {});

// The rows a range covers, 1-based and inclusive, after the range rules: a
// last row of 0 means the grid's last row, and a last row below the first
// swaps the two.
struct RowRange
{
    int first = 2;
    int last = 0;
    int title = 1;

    // The rows [first, last] clamped to the grid; empty when first > last.
    std::pair<int, int> rowsIn(int gridRows) const;
};
