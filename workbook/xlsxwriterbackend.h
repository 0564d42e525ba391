#pragma once
// Writes a Book as an .xlsx file through libxlsxwriter, checking the result
// of every call that reports one. Large sheets go through the library's
// constant-memory mode, which writes each row as soon as it is complete.
//
// Book → XlsxWriterBackend::write → libxlsxwriter → zip file

#include <QByteArray>
#include <QString>
#include <QStringEncoder>

#include <functional>
#include <unordered_map>
#include <vector>

typedef struct lxw_workbook lxw_workbook;
typedef struct lxw_worksheet lxw_worksheet;
typedef struct lxw_format lxw_format;

namespace workbook {

class Book;
class Format;
class Sheet;

class XlsxWriterBackend
{
public:
    explicit XlsxWriterBackend(const Book &book) : m_book(book) { }

    bool write(const QString &path, QString *error);

    // Books with more cells than this are written in constant-memory mode.
    static constexpr std::size_t ConstantMemoryCells = 100000;

private:
    bool useConstantMemory() const;
    bool writeSheet(lxw_workbook *workbook, const Sheet &sheet, bool rowByRow, QString *error);
    bool writeCell(lxw_worksheet *worksheet, const Sheet &sheet, std::size_t index, QString *error);
    lxw_format *format(quint32 index) const;

    const Book &m_book;
    std::vector<lxw_format *> m_formats;
    // Each text's UTF-8 goes through one buffer instead of an allocation a cell.
    QStringEncoder m_encoder{QStringEncoder::Utf8};
    QByteArray m_utf8;
};

// Writes a one-sheet .xlsx row by row, without holding its cells: for a
// payroll of hundreds of thousands of rows, whose cells as a Book would take
// more memory than the whole rest of the run. The formats (and their fonts)
// are those of a book, which holds no cells of its own.
//
//   XlsxSheetStream stream(formats);
//   stream.write(path, u"kelm"_s, [&] {
//       return stream.setColumn(0, 0, 12) && stream.writeStr(0, 0, "编码", header) && …;
//   }, &error);
//
// Cells come in row order, in any column order within a row; a merged area
// lies in one row and is set instead of its first cell. A cell of an earlier
// row than the last one written is refused.
class XlsxSheetStream
{
public:
    explicit XlsxSheetStream(const Book &formats) : m_book(formats) { }

    // Writes the file at `path`: a temporary file beside it is filled by
    // fill(), which writes through this object, checked complete and renamed
    // over `path`. False with a message when fill() or the file fails; an
    // existing file at `path` then stays as it was.
    bool write(const QString &path, const QString &sheetName, const std::function<bool()> &fill, QString *error);

    // Only while fill() runs. False on failure (a format of another book
    // included), with errorMessage(); fill() should then return false.
    bool setColumn(int first, int last, double width);
    // An empty text makes a blank cell with the format.
    bool writeStr(int row, int col, const char *utf8, const Format *format);
    bool writeNum(int row, int col, double value, const Format *format);
    // Cells colFirst … colLast of the row as one, showing the text.
    bool mergeRow(int row, int colFirst, int colLast, const char *utf8, const Format *format);
    QString errorMessage() const { return m_error; }

private:
    bool check(int result, int row, int col);
    // The library's format for one of the book's (null for none); false
    // for a format of another book.
    bool format(const Format *format, lxw_format **out);

    const Book &m_book;
    lxw_worksheet *m_sheet = nullptr;
    std::unordered_map<const Format *, lxw_format *> m_formats;
    QString m_error;
};

} // namespace workbook
