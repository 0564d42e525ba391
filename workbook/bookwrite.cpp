// The writing operations of Book and Sheet: they fill the same structures the
// readers fill, and save() hands them to the writer of the book's kind.

#include "atomicsave.h"
#include "book.h"
#include "xlswriter.h"
#include "xlsxwriterbackend.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace workbook {

Font *Book::addFont(Font *init)
{
    // init is copied in after the font is added; a null init leaves a default Font.
    Font *font = addFontInternal();
    if (init)
        *font = *init;
    return font;
}

Format *Book::addFormat(Format *init)
{
    // Cells keep a format by its index, and one index value means "none".
    if (quint64(m_formats.size()) + 1 >= quint64(Sheet::NoFormat)) {
        // Nothing is added, and the message replaces any earlier one.
        writeFail(u"单元格格式太多"_s);
        return nullptr;
    }
    Format *format = addFormatInternal();
    if (init)
        *format = *init;
    return format;
}

// The rules are checked in order, and the first one broken is reported. A name that matches an
// existing sheet apart from case ("Pay" and "PAY") counts as a duplicate.
Sheet *Book::addSheet(const QString &name)
{
    // Both kinds of file share these rules for sheet names.
    if (name.isEmpty() || name.size() > 31) {
        writeFail(u"工作表名称须有 1 到 31 个字符：“%1”"_s.arg(name));
        return nullptr;
    }
    static const QString forbidden = u"[]:*?/\\"_s;
    for (QChar c : name) {
        if (forbidden.contains(c)) {
            writeFail(u"工作表名称不能含有字符 %1：“%2”"_s.arg(c).arg(name));
            return nullptr;
        }
    }
    if (name.startsWith(u'\'') || name.endsWith(u'\'')) {
        writeFail(u"工作表名称不能以单引号开始或结束：“%1”"_s.arg(name));
        return nullptr;
    }
    for (const auto &sheet : m_sheets) {
        if (sheet->name().compare(name, Qt::CaseInsensitive) == 0) {
            writeFail(u"工作表名称重复：“%1”"_s.arg(name));
            return nullptr;
        }
    }
    Sheet *sheet = addSheetInternal(name);
    // save() calls finish() on every sheet as well, before writing.
    sheet->finish();
    return sheet;
}

quint32 Book::formatIndex(const Format *format) const
{
    // Rebuilt whenever its size differs from the format count, so a format added since the last
    // lookup is found.
    if (m_formatIndex.size() != qsizetype(m_formats.size())) {
        m_formatIndex.clear();
        for (std::size_t i = 0; i < m_formats.size(); ++i)
            m_formatIndex.insert(m_formats[i].get(), quint32(i));
    }
    // A pointer not in the map, such as a format of another book or null, gives NoFormat.
    return m_formatIndex.value(format, Sheet::NoFormat);
}

bool Book::writeFail(const QString &message)
{
    // Unlike fail(), overwrites any earlier message, so errorMessage() describes the latest call
    // that failed.
    m_error = message;
    return false;
}

bool Book::save(const QString &path)
{
    // Clearing first keeps an error from an earlier write call from showing up as the reason this
    // save failed.
    m_error.clear();
    if (m_sheets.empty())
        return writeFail(u"工作簿没有工作表"_s);
    for (const auto &sheet : m_sheets)
        sheet->finish();
    QString error;
    bool ok = false;
    if (m_kind == Kind::Xls) {
        XlsWriter writer(*this);
        // For .xls, prepare() must succeed before any temporary file is made; if it fails, &&
        // skips saveAtomically() and its error is reported.
        ok = writer.prepare(&error)
             && saveAtomically(path, [&](const QString &tempPath, QString *e) { return writer.write(tempPath, e); },
                               &error);
    } else {
        XlsxWriterBackend writer(*this);
        ok = saveAtomically(path, [&](const QString &tempPath, QString *e) { return writer.write(tempPath, e); },
                            &error);
    }
    if (!ok)
        return writeFail(error);
    return true;
}

void Book::release()
{
    clear();
    // The index cache holds pointers to formats clear() has just freed, so it is emptied too.
    m_formatIndex.clear();
}

bool Sheet::newCell(int row, int col, Format *format, CellType type, Cell *cell)
{
    // Rows and columns are zero-based; the message adds 1 to each.
    if (row < 0 || row >= MaxRows || col < 0 || col >= MaxCols)
        return m_book->writeFail(u"单元格超出工作表范围：第 %1 行第 %2 列"_s.arg(row + 1).arg(col + 1));
    quint32 xf = NoFormat;
    if (format) {
        // Only this book's formats are accepted; the format's position becomes the cell's xf.
        xf = m_book->formatIndex(format);
        if (xf == NoFormat)
            return m_book->writeFail(u"格式不属于这个工作簿"_s);
    }
    *cell = Cell{};
    cell->row = quint32(row);
    cell->col = quint16(col);
    cell->type = quint8(type);
    cell->xf = quint16(xf);
    return true;
}

void Sheet::putCell(const Cell &cell)
{
    addCell(cell);
    // The extents only grow: a cell written below earlier ones raises m_lastRow, and one written
    // above leaves it as it was.
    m_lastRow = std::max(m_lastRow, int(cell.row));
    m_lastCol = std::max(m_lastCol, int(cell.col));
}

bool Sheet::writeStr(int row, int col, const QString &text, Format *format)
{
    Cell cell;
    if (!newCell(row, col, format, CellType::String, &cell))
        return false;
    // Checked after newCell(), so range and format errors are reported first; a refused text never
    // reaches the string buffer.
    if (text.size() > MaxTextLength)
        return m_book->writeFail(u"第 %1 行第 %2 列的文字有 %3 个字符，超过单元格的上限 %4 个字符"_s.arg(row + 1)
                                         .arg(col + 1)
                                         .arg(text.size())
                                         .arg(MaxTextLength));
    // Each call appends a new string, even when the same text was written before.
    cell.str = m_book->addString(text);
    putCell(cell);
    return true;
}

bool Sheet::writeNum(int row, int col, double value, Format *format)
{
    Cell cell;
    if (!newCell(row, col, format, CellType::Number, &cell))
        return false;
    if (!std::isfinite(value))
        return m_book->writeFail(u"第 %1 行第 %2 列的数值无效"_s.arg(row + 1).arg(col + 1));
    cell.num = value;
    putCell(cell);
    return true;
}

bool Sheet::setMerge(int rowFirst, int rowLast, int colFirst, int colLast)
{
    if (rowFirst < 0 || rowFirst > rowLast || rowLast >= MaxRows || colFirst < 0 || colFirst > colLast
        || colLast >= MaxCols)
        return m_book->writeFail(u"合并区域无效：行 %1–%2，列 %3–%4"_s.arg(rowFirst + 1)
                                         .arg(rowLast + 1)
                                         .arg(colFirst + 1)
                                         .arg(colLast + 1));
    // A single-cell range is accepted but not recorded.
    if (rowFirst == rowLast && colFirst == colLast)
        return true;
    for (const Merge &m : m_merges) {
        // Ranges clash only when they overlap in both rows and columns. Rows 1–3, columns 1–2 and
        // rows 3–4, columns 2–5 share one cell, so the second range is refused.
        if (rowFirst <= m.rowLast && m.rowFirst <= rowLast && colFirst <= m.colLast && m.colFirst <= colLast)
            return m_book->writeFail(u"合并区域（行 %1–%2，列 %3–%4）与已合并的区域重叠"_s.arg(rowFirst + 1)
                                             .arg(rowLast + 1)
                                             .arg(colFirst + 1)
                                             .arg(colLast + 1));
    }
    addMerge({rowFirst, rowLast, colFirst, colLast});
    return true;
}

bool Sheet::setCol(int colFirst, int colLast, double width, Format *format, bool hidden)
{
    if (colFirst < 0 || colFirst > colLast || colLast >= MaxCols)
        return m_book->writeFail(u"列范围无效：%1–%2"_s.arg(colFirst + 1).arg(colLast + 1));
    // Written as a negated range check, so a NaN width fails too.
    if (!(width >= 0 && width <= 255))
        return m_book->writeFail(u"列宽须在 0 到 255 之间：%1"_s.arg(width));
    quint32 xf = NoFormat;
    if (format) {
        xf = m_book->formatIndex(format);
        if (xf == NoFormat)
            return m_book->writeFail(u"格式不属于这个工作簿"_s);
    }
    // Each call appends, so ranges may repeat; addColWidth() gets only the width, while the format
    // and hidden flag are kept here.
    m_colSettings.push_back({colFirst, colLast, width, xf, hidden});
    addColWidth(colFirst, colLast, width);
    return true;
}

} // namespace workbook
