#pragma once
// Column formulas of the import: a rule typed for a target column ("E-F",
// "[月应发工资]*2", "D") is compiled once into tokens, then for each source
// record the references are replaced by the record's values and the text is
// handed to the expression evaluator, giving one cell of the checked table.
// Everything here works on plain values; a table widget is reached through a
// thin adapter (columnformulawidgets.h).

#include "celltype.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

struct FormulaToken
{
    enum Kind : int {
        Literal = 0,      // passed on unchanged
        ResultRef = 1,    // title of a target column to the left, written in [brackets]
        SourceColumn = 2, // spreadsheet letters of a source column: "A", "AA"
    };

    QString text;
    int kind = Literal;

    bool operator==(const FormulaToken &) const = default;
};

// Target column title → result text, for the record being calculated.
using RowValues = QHash<QString, QString>;

// One cell of the source table as read from the workbook.
struct SourceCell
{
    QString text;
    int type = TextCell;
};

// The source table as the calculation sees it: a column count and the cells
// that exist.
class SourceTable
{
public:
    virtual ~SourceTable() = default;
    virtual int columnCount() const = 0;
    virtual std::optional<SourceCell> cell(int row, int column) const = 0;
};

struct CellResult
{
    QString text;
    int type = NumberCell;
    QString toolTip; // empty unless the evaluator refused the formula
};

// True, False, Null and Pi replaced by numbers, then split into tokens.
QList<FormulaToken> compileFormula(const QString &formula);

// 0-based column of spreadsheet letters ("A" = 0, "AA" = 26); -1 for anything
// that is not a run of A-Z, or too long to be a column.
int sourceColumnIndex(QStringView letters);
// Spreadsheet letters of a 0-based column: 0 → "A", 25 → "Z", 26 → "AA";
// empty for a negative index.
QString sourceColumnLetters(int column);

// The cell of one target column for one source record. A successful
// evaluation is added to rowValues under title, for the columns to its right.
// The evaluator's variables carry over between calls; reset it before a batch.
CellResult calculateCell(const QList<FormulaToken> &formula, const SourceTable &source, int row,
                         RowValues &rowValues, const QString &title);
