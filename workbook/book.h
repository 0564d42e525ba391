#pragma once
// A workbook: the one way the application reads and writes Excel
// files. createBook() picks the kind from the file name; load() reads
// .xls (BIFF8 and BIFF5/7 in an OLE2 compound file) and .xlsx (Office Open
// XML in a zip), trusting the file's content over its name. The book owns its
// sheets, formats and fonts; they live as long as the book.
//
// file → Book::load → XlsReader / XlsxReader → Sheet, Format, Font → cell text
// addFont, addFormat, addSheet, Sheet::writeStr / writeNum → Book::save → XlsWriter /
//   XlsxWriterBackend → a temporary file renamed over the destination

#include "font.h"
#include "format.h"
#include "sheet.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <atomic>
#include <memory>
#include <vector>

namespace workbook {

class Book
{
public:
    enum class Kind { Xls, Xlsx };

    explicit Book(Kind kind);
    ~Book();
    Book(const Book &) = delete;
    Book &operator=(const Book &) = delete;

    // The kind the book was created as; after a successful load, the kind the
    // file really was.
    Kind kind() const { return m_kind; }

    // Reads the whole workbook. False on failure, with errorMessage() saying
    // what is wrong; the book is then empty.
    bool load(const QString &path);
    // The same from the bytes of a file.
    bool loadRaw(const QByteArray &data);
    QString errorMessage() const { return m_error; }
    // A flag another thread may set to stop a load() under way: the load
    // then fails soon after, with the message "读取已取消". The flag must
    // outlive the load.
    void setCancelFlag(const std::atomic<bool> *flag) { m_cancel = flag; }
    bool cancelled() const { return m_cancel && m_cancel->load(std::memory_order_relaxed); }

    // Worksheets in workbook order (chart and macro sheets are left out).
    int sheetCount() const { return int(m_sheets.size()); }
    Sheet *getSheet(int index) const;

    // Splits a date serial number of this book (1900 or 1904 system) into its
    // parts, rounded to the millisecond. False when the number is no date.
    bool dateUnpack(double value, int *year, int *month, int *day, int *hour = nullptr,
                    int *min = nullptr, int *sec = nullptr, int *msec = nullptr) const;
    bool isDate1904() const { return m_date1904; }

    // The format code the file gives for a number format id, or an empty
    // string when the file gives none (the usual case for built-in ids).
    QString numFormatCode(int id) const { return m_numFormatCodes.value(id); }

    int formatCount() const { return int(m_formats.size()); }
    Format *format(int index) const;
    int fontCount() const { return int(m_fonts.size()); }
    Font *font(int index) const;

    // Files larger than this are refused before they are read.
    static constexpr qint64 MaxFileSize = qint64(1) << 30;
    // Reading an .xlsx stops after this many inflated bytes of its parts, so
    // that a small hostile zip cannot claim the machine's time and memory. A
    // 200,000-row payroll as spreadsheet programs save it needs under 100 MB.
    qint64 maxInflatedSize() const { return m_maxInflated; }
    void setMaxInflatedSize(qint64 bytes) { m_maxInflated = bytes; }
    // The same for the tags of its parts: short elements cost far more time
    // and memory than their bytes (about three tags a cell in a real sheet).
    qint64 maxMarkup() const { return m_maxMarkup; }
    void setMaxMarkup(qint64 tags) { m_maxMarkup = tags; }
    // Cells name their format, and formats their font, by a 16-bit index;
    // what a file holds beyond that is never used and is not kept.
    static constexpr int MaxFormats = 0xFFFF;
    static constexpr int MaxFonts = 0xFFFF;
    static constexpr int MaxNumFormatCodes = 0xFFFF;

    // The string of a cell, by the index its Sheet::Cell holds.
    QString string(quint32 index) const;

    // Writing. A new font or format is a copy of init when one is given;
    // they and the sheets belong to the book. Null (false for save) on
    // failure, with errorMessage() saying why.
    Font *addFont(Font *init = nullptr);
    Format *addFormat(Format *init = nullptr);
    Sheet *addSheet(const QString &name);
    // Writes the book as its kind (.xls or .xlsx) to a temporary file in the
    // destination's folder and renames it over the destination only once it
    // is complete, so a failed save leaves an existing file as it was.
    bool save(const QString &path);
    // Frees what the book holds; its sheets, formats and fonts go with it.
    void release();

    // The position of a format of this book among formatCount(), or
    // Sheet::NoFormat for a format of another book.
    quint32 formatIndex(const Format *format) const;

private:
    friend class XlsReader;
    friend class XlsxReader;
    friend class Sheet;

    void clear();
    bool fail(const QString &message);
    Font *addFontInternal();
    Format *addFormatInternal();
    Sheet *addSheetInternal(const QString &name);
    quint32 addString(QStringView text);
    bool loadBytes(QByteArray &&data);
    // Writing reports the fault of the call that failed, not the first one.
    bool writeFail(const QString &message);

    Kind m_kind;
    const std::atomic<bool> *m_cancel = nullptr;
    qint64 m_maxInflated = qint64(256) << 20;
    qint64 m_maxMarkup = qint64(1) << 24;
    QString m_error;
    bool m_date1904 = false;
    std::vector<std::unique_ptr<Sheet>> m_sheets;
    std::vector<std::unique_ptr<Format>> m_formats;
    std::vector<std::unique_ptr<Font>> m_fonts;
    // Every string of the book in one buffer: a payroll holds hundreds of
    // thousands of short texts, and one allocation each would double its size.
    QString m_stringData;
    std::vector<quint32> m_stringStarts; // where each string starts; the next one's start ends it
    QHash<int, QString> m_numFormatCodes;
    mutable QHash<const Format *, quint32> m_formatIndex;
};

// A book for the file name: suffix "xlsx" (any case) gives an .xlsx book,
// anything else an .xls book.
std::unique_ptr<Book> createBook(const QString &path);

} // namespace workbook
