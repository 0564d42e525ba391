#pragma once
// Writes a Book as an .xlsx file through libxlsxwriter, checking the result
// of every call that reports one. Large sheets go through the library's
// constant-memory mode, which writes each row as soon as it is complete.
//
// Book → XlsxWriterBackend::write → libxlsxwriter → zip file

#include <QByteArray>
#include <QString>
#include <QStringEncoder>

#include <vector>

typedef struct lxw_workbook lxw_workbook;
typedef struct lxw_worksheet lxw_worksheet;
typedef struct lxw_format lxw_format;

namespace workbook {

class Book;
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
    bool addFormats(lxw_workbook *workbook, QString *error);
    bool writeSheet(lxw_workbook *workbook, const Sheet &sheet, bool rowByRow, QString *error);
    bool writeCell(lxw_worksheet *worksheet, const Sheet &sheet, std::size_t index, QString *error);
    lxw_format *format(quint32 index) const;

    const Book &m_book;
    std::vector<lxw_format *> m_formats;
    // Each text's UTF-8 goes through one buffer instead of an allocation a cell.
    QStringEncoder m_encoder{QStringEncoder::Utf8};
    QByteArray m_utf8;
};

} // namespace workbook
