#pragma once
// Writes a Book as an .xls file: a BIFF8 workbook stream (workbook globals,
// then one substream per sheet) in an OLE2 compound file made by libgsf.
//
// Book → XlsWriter::check → XlsWriter::write → BiffWriter records → OLE2 file

#include "biffwriter.h"
#include "sheet.h"

#include <QHash>
#include <QString>

#include <vector>

namespace workbook {

class Book;
class Font;
class Format;

class XlsWriter
{
public:
    explicit XlsWriter(const Book &book) : m_book(book) { }

    // False, with a message naming the limit, when the book holds more than
    // an .xls file can: nothing is ever cut off silently. Then gathers the
    // string table.
    bool prepare(QString *error);
    // Writes the whole file to path.
    bool write(const QString &path, QString *error);

    // Limits of the file format.
    static constexpr int MaxRows = 65536;
    static constexpr int MaxCols = 256;
    static constexpr int MaxFormats = 4000;
    static constexpr int MaxFonts = 500;

private:
    bool collectStrings(QString *error);
    void writeGlobals(std::vector<qsizetype> *sheetOffsetFields);
    void writeFont(int height, bool bold, bool italic, int underline, bool strikeOut, const QString &name);
    void writeNumberFormats();
    void writeStyleXfs();
    void writeCellXf(const Format *format);
    void writeSheet(const Sheet &sheet);
    void writeColumns(const Sheet &sheet);
    void writeDimensions(const Sheet &sheet);
    void writeCells(const Sheet &sheet);
    void writeWindow2(bool selected);
    void writeMerges(const Sheet &sheet);
    void writeBof(quint16 kind);
    void writeEof();
    void beginCell(quint16 type, const Sheet::Cell &cell);
    quint16 cellXf(quint32 format) const;

    const Book &m_book;
    BiffWriter m_out;
    QHash<const Font *, int> m_fontIndex;
    std::vector<quint32> m_table; // the string table, by the book's string index
    quint64 m_tableChars = 0;
    std::vector<quint32> m_sstIndex; // table position by the book's string index
    quint32 m_stringUses = 0;
};

} // namespace workbook
