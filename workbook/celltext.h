#pragma once
// A workbook cell as a sheet grid shows it: its text, its item type (number,
// text, date and time, date, time), its alignment and its font. Every later
// step of the import works on this text.

#include "numberformat.h"

#include <QHash>
#include <QString>
#include <Qt>

#include <optional>

namespace workbook {

class Book;
class Sheet;

struct CellFont
{
    QString family;
    int pointSize = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
};

struct CellText
{
    QString text;
    int itemType = ItemNumber;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop;
    std::optional<CellFont> font; // set when the cell has a format
};

// Converts the cells of one book; keeps what it learnt about the book's
// number formats, so converting a whole sheet judges each format code once.
class CellConverter
{
public:
    explicit CellConverter(const Book &book) : m_book(book) { }
    CellText convert(const Sheet &sheet, int row, int col);
    // The text and item type of a number under a number format id.
    CellText numberText(double value, int numFormat);
    // The same under a display already decided.
    CellText numberText(double value, const NumberDisplay &display) const;

private:
    const NumberDisplay &display(int numFormat);

    const Book &m_book;
    QHash<int, NumberDisplay> m_displays;
};

// One cell, for callers that convert a few.
CellText convertCell(const Book &book, const Sheet &sheet, int row, int col);

} // namespace workbook
