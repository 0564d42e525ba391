/*
 * Turns one cell into the text, item type, alignment and font a view shows. convert() dispatches
 * on the cell's type. Numbers go through a NumberDisplay picked by the format's number format id;
 * it is built once per id from the book's format code and cached in m_displays. The number is then
 * rendered as general, fixed, rounded, elapsed-time or date/time text. Where the format leaves
 * alignment unset, it falls back to a default that depends on whether the cell is a number.
 */
#include "celltext.h"

#include "book.h"

using namespace Qt::StringLiterals;

namespace workbook {

namespace {

Qt::Alignment horizontal(const Format *format, bool number)
{
    switch (format->alignH()) {
    case AlignH::Left:
        return Qt::AlignLeft;
    case AlignH::Center:
        return Qt::AlignHCenter;
    case AlignH::Justify:
        return Qt::AlignJustify;
    case AlignH::Right:
        return Qt::AlignRight;
    default:
        // Any other value, such as an unset alignment, gives right for numbers and left for
        // everything else.
        return number ? Qt::AlignRight : Qt::AlignLeft;
    }
}

Qt::Alignment vertical(const Format *format, bool number)
{
    switch (format->alignV()) {
    case AlignV::Top:
        return Qt::AlignTop;
    case AlignV::Bottom:
        return Qt::AlignBottom;
    case AlignV::Center:
        return Qt::AlignVCenter;
    default:
        // An unset vertical alignment centres numbers and puts other cells at the top.
        return number ? Qt::AlignVCenter : Qt::AlignTop;
    }
}

} // namespace

const NumberDisplay &CellConverter::display(int numFormat)
{
    auto it = m_displays.find(numFormat);
    // The first use of an id builds its display from the book's code, which is empty when the file
    // gives none, and caches it.
    if (it == m_displays.end())
        it = m_displays.insert(numFormat, numberDisplay(numFormat, m_book.numFormatCode(numFormat)));
    return *it;
}

CellText CellConverter::numberText(double value, int numFormat)
{
    return numberText(value, display(numFormat));
}

CellText CellConverter::numberText(double value, const NumberDisplay &d) const
{
    CellText out;
    out.itemType = d.itemType();
    switch (d.kind) {
    case NumberDisplay::Kind::General:
        out.text = generalNumberText(value);
        return out;
    case NumberDisplay::Kind::Fixed:
        out.text = fixedNumberText(value, d.decimals, d.grouped);
        return out;
    case NumberDisplay::Kind::Rounded:
        out.text = roundedNumberText(value, d.grouped);
        return out;
    default:
        break;
    }
    // Elapsed patterns are rendered from the raw value, before dateUnpack() is tried, so they are
    // not limited to the date range.
    if (d.isElapsed()) {
        out.text = elapsedTimeText(d.pattern, d.elapsedWidth, value);
        return out;
    }
    int year, month, day, hour, minute, second, msec;
    // A value that is no date, such as a negative one or one past 9999, falls back to a rounded
    // number without grouping.
    if (!m_book.dateUnpack(value, &year, &month, &day, &hour, &minute, &second, &msec)) {
        out.text = roundedNumberText(value, false);
        return out;
    }
    // Without milliseconds on show, times round to the nearest second as Excel shows them.
    if (d.pattern != NumberDisplay::Pattern::PaddedHourMinuteSecondMilli && msec >= 500)
        m_book.dateUnpack(value + (1000 - msec) / 86400000.0, &year, &month, &day, &hour, &minute, &second, &msec);
    // A time at 10:00:59.600 gains 400 ms and shows as 10:01:00; the carry may reach the minute,
    // hour or day.
    out.text = dateTimeText(d.pattern, year, month, day, hour, minute, second, msec);
    return out;
}

CellText CellConverter::convert(const Sheet &sheet, int row, int col)
{
    const Format *format = sheet.cellFormat(row, col);
    const CellType type = sheet.cellType(row, col);
    CellText out;
    switch (type) {
    case CellType::Number:
        // A cell with no format uses number format 0.
        out = numberText(sheet.readNum(row, col), format ? format->numFormat() : 0);
        break;
    case CellType::String:
        out.text = sheet.readStr(row, col);
        out.itemType = ItemText;
        break;
    case CellType::Boolean:
        // Booleans show as True or False whatever their format.
        out.text = sheet.readBool(row, col) ? u"True"_s : u"False"_s;
        out.itemType = ItemText;
        break;
    case CellType::Error:
        // The error shows as the workbook shows it, so that a broken formula in
        // a pay column is seen rather than read as an empty amount.
        out.text = errorText(sheet.readError(row, col));
        out.itemType = ItemText;
        break;
    case CellType::Empty:
    // Empty and blank cells both give empty text.
    case CellType::Blank:
        out.itemType = ItemText;
        break;
    }
    // Without a format, alignment and font keep CellText's defaults, and a format with no font
    // gives no font.
    if (format) {
        const bool number = type == CellType::Number;
        out.alignment = horizontal(format, number) | vertical(format, number);
        if (const Font *font = format->font()) {
            out.font = CellFont{font->name(), font->size(), font->bold(), font->italic(),
                                font->underline() != Underline::None, font->strikeOut()};
        }
    }
    return out;
}

CellText convertCell(const Book &book, const Sheet &sheet, int row, int col)
{
    // Each call builds a new converter, so its display cache is lost afterwards; for many cells,
    // reusing one CellConverter avoids rebuilding displays.
    return CellConverter(book).convert(sheet, row, col);
}

} // namespace workbook
