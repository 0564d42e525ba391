#pragma once
// Reads an .xls workbook into a Book: the OLE2 container through libgsf, then
// the BIFF8 (Excel 97 and later) or BIFF5/7 (Excel 5 and 95) record stream,
// one small function per record. Older BIFF workbooks, and encrypted ones
// that Excel's built-in password does not open, are refused with a message
// that says so.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>

#include <vector>

namespace workbook {

class Book;
class Sheet;
struct BiffRecord;
class BiffReader;

class XlsReader
{
public:
    explicit XlsReader(Book &book) : m_book(book) { }
    // False on failure, with the book's error message set.
    // The file's bytes are let go as soon as the workbook stream is out.
    bool read(QByteArray &&file);

private:
    struct BoundSheet
    {
        quint32 offset;
        QString name;
    };

    bool fail(const QString &message);
    bool damaged(const QString &detail);
    bool openEncrypted(QByteArray *stream);
    bool readStream(QByteArrayView stream);
    bool readGlobals(QByteArrayView stream);
    bool readSheet(QByteArrayView stream, const BoundSheet &bound, Sheet *sheet, qsizetype *end);
    bool readBof(const BiffRecord &record, quint16 *kind, bool globals);
    QString readString(BiffReader &in, int lengthBytes);

    // Workbook globals, one function per record.
    bool readBoundSheet(const BiffRecord &record);
    bool readCodepage(const BiffRecord &record);
    bool readDateMode(const BiffRecord &record);
    bool readFont(const BiffRecord &record);
    bool readFormat(const BiffRecord &record);
    bool readXf(const BiffRecord &record);
    bool readSst(const BiffRecord &record);

    // Sheet records, one function per record.
    bool readLabelSst(Sheet *sheet, const BiffRecord &record);
    bool readLabel(Sheet *sheet, const BiffRecord &record); // LABEL and RSTRING
    bool readNumber(Sheet *sheet, const BiffRecord &record);
    bool readRk(Sheet *sheet, const BiffRecord &record);
    bool readMulRk(Sheet *sheet, const BiffRecord &record);
    bool readFormula(Sheet *sheet, const BiffRecord &record);
    bool readStringRecord(Sheet *sheet, const BiffRecord &record);
    bool readBoolErr(Sheet *sheet, const BiffRecord &record);
    bool readBlank(Sheet *sheet, const BiffRecord &record);
    bool readMulBlank(Sheet *sheet, const BiffRecord &record);
    bool readMergedCells(Sheet *sheet, const BiffRecord &record);
    bool readColInfo(Sheet *sheet, const BiffRecord &record);
    bool readDefColWidth(Sheet *sheet, const BiffRecord &record);
    bool readStandardWidth(Sheet *sheet, const BiffRecord &record);
    bool readDefaultRowHeight(Sheet *sheet, const BiffRecord &record);
    bool readRow(Sheet *sheet, const BiffRecord &record);

    static std::size_t countCells(QByteArrayView stream, qsizetype start);
    static qsizetype runLength(const BiffRecord &record, int cellSize);
    bool addNumber(Sheet *sheet, int row, int col, int xf, double value);
    bool addCell(Sheet *sheet, int row, int col, int xf, int type, quint8 small, double num, quint32 str);
    void finishFonts();

    Book &m_book;
    bool m_biff8 = true;
    QStringDecoder m_codepage;
    std::vector<BoundSheet> m_boundSheets;
    std::vector<quint32> m_sst; // shared string table: indexes into the book's strings
    std::vector<int> m_xfFonts; // font index of each XF as the file gives it
    // The cell of the last string FORMULA, waiting for its STRING record.
    qsizetype m_pendingString = -1;
    bool m_standardWidthSeen = false;
};

} // namespace workbook
