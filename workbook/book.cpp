/*
 * Loads a workbook into Book's own storage and answers queries on it. load() reads the file after
 * checking its size. loadBytes() sniffs the content and gives the bytes to XlsReader or
 * XlsxReader, which fill sheets, formats, fonts, strings and number format codes through the
 * friend add functions. Every load starts with clear(), and a failed load clears again, so only
 * the error message is left. Strings share one buffer indexed by start offsets, and dateUnpack()
 * reads serial numbers in the book's 1900 or 1904 system.
 */
#include "book.h"

#include "contentsniffer.h"
#include "xlsreader.h"
#include "xlsxreader.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>

#include <cmath>

using namespace Qt::StringLiterals;

namespace workbook {

Book::Book(Kind kind) : m_kind(kind) { }

Book::~Book() = default;

std::unique_ptr<Book> createBook(const QString &path)
{
    // "pay.XLSX" gives Xlsx; "pay.csv" or a name with no suffix gives Xls.
    const bool xlsx = QFileInfo(path).suffix().toLower() == u"xlsx"_s;
    return std::make_unique<Book>(xlsx ? Book::Kind::Xlsx : Book::Kind::Xls);
}

bool Book::load(const QString &path)
{
    // Emptying m_error first matters because fail() keeps only the first message.
    clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(u"无法打开文件：%1"_s.arg(file.errorString()));
    // Checked before readAll(), so an oversized file is never loaded into memory.
    if (file.size() > MaxFileSize)
        return fail(u"文件太大（超过 1 GB），不像是一份工资表"_s);
    QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return fail(u"读取文件失败：%1"_s.arg(file.errorString()));
    file.close();
    return loadBytes(std::move(data));
}

bool Book::loadRaw(const QByteArray &data)
{
    // The copy lets loadBytes() own the bytes and move them into XlsReader.
    return loadBytes(QByteArray(data));
}

bool Book::loadBytes(QByteArray &&data)
{
    clear();
    if (data.size() > MaxFileSize)
        return fail(u"文件太大（超过 1 GB），不像是一份工资表"_s);
    // Payroll systems often save .xlsx files under .xls names and web pages
    // under either: the bytes decide, not the name.
    bool ok = false;
    switch (sniffContent(data)) {
    case Content::Ole2:
        ok = XlsReader(*this).read(std::move(data));
        if (ok)
            m_kind = Kind::Xls;
        break;
    case Content::Zip:
        ok = XlsxReader(*this).read(data);
        if (ok)
            m_kind = Kind::Xlsx;
        break;
    default:
        // Neither OLE2 nor zip: fails before any reader runs, with the message
        // describeNonWorkbook() builds from the bytes.
        return fail(describeNonWorkbook(data));
    }
    if (!ok) {
        // Taken before clear() empties m_error; a cancellation replaces whatever error the reader
        // recorded.
        const QString message = cancelled() ? u"读取已取消"_s : m_error;
        clear();
        m_error = message;
    }
    return ok;
}

void Book::clear()
{
    m_error.clear();
    m_date1904 = false;
    m_sheets.clear();
    m_formats.clear();
    m_fonts.clear();
    m_stringData.clear();
    m_stringStarts.clear();
    m_numFormatCodes.clear();
}

bool Book::fail(const QString &message)
{
    if (m_error.isEmpty()) // the first fault found is the one to report
        m_error = message;
    return false;
}

Sheet *Book::getSheet(int index) const
{
    if (index < 0 || index >= sheetCount())
        return nullptr;
    return m_sheets[std::size_t(index)].get();
}

Format *Book::format(int index) const
{
    if (index < 0 || index >= formatCount())
        return nullptr;
    return m_formats[std::size_t(index)].get();
}

Font *Book::font(int index) const
{
    if (index < 0 || index >= fontCount())
        return nullptr;
    return m_fonts[std::size_t(index)].get();
}

Font *Book::addFontInternal()
{
    m_fonts.push_back(std::make_unique<Font>());
    return m_fonts.back().get();
}

Format *Book::addFormatInternal()
{
    m_formats.push_back(std::make_unique<Format>());
    return m_formats.back().get();
}

Sheet *Book::addSheetInternal(const QString &name)
{
    m_sheets.push_back(std::make_unique<Sheet>(this, name));
    return m_sheets.back().get();
}

quint32 Book::addString(QStringView text)
{
    // The start is taken before the append: adding "ab" then "xyz" gives starts 0 and 2, data
    // "abxyz", and indexes 0 and 1.
    m_stringStarts.push_back(quint32(m_stringData.size()));
    m_stringData.append(text);
    return quint32(m_stringStarts.size() - 1);
}

QString Book::string(quint32 index) const
{
    if (index >= m_stringStarts.size())
        return QString();
    const qsizetype start = m_stringStarts[index];
    // The last string runs to the end of the buffer, so string(1) above slices 2 to 5 and gives
    // "xyz".
    const qsizetype end = index + 1 < m_stringStarts.size() ? m_stringStarts[index + 1] : m_stringData.size();
    return m_stringData.sliced(start, end - start);
}

bool Book::dateUnpack(double value, int *year, int *month, int *day, int *hour, int *min, int *sec,
                      int *msec) const
{
    // Serial numbers run from 0 to the last day of 9999.
    const double lastSerial = m_date1904 ? 2957003.0 : 2958465.0;
    // Refuses NaN, infinities, negatives and anything from the day after the last serial onward.
    if (!std::isfinite(value) || value < 0 || value >= lastSerial + 1)
        return false;
    const qint64 msPerDay = 86400000;
    // Rounding to the millisecond comes before the split, so 0.999999999 becomes day 1 at 0 ms
    // rather than 23:59:59.999 of day 0.
    const qint64 total = qint64(std::floor(value * double(msPerDay) + 0.5));
    const qint64 days = total / msPerDay;
    const qint64 ms = total % msPerDay;
    // Rounding can carry a value just under lastSerial + 1 into the day after the last one; that
    // day is refused here.
    if (days > qint64(lastSerial))
        return false;

    int y = 0, m = 0, d = 0;
    if (m_date1904) {
        // The 1904 system counts days from 1904-01-01 as serial 0, with no leap-year quirk.
        QDate(1904, 1, 1).addDays(days).getDate(&y, &m, &d);
    } else if (days == 0) {
        // Serial 0 is the day before 1900-01-01, which Excel shows as 1900-01-00.
        y = 1900, m = 1, d = 0;
    } else if (days == 60) {
        // Excel counts 1900 as a leap year; serial 60 is its 29 February.
        y = 1900, m = 2, d = 29;
    } else {
        // Before serial 60, base 1899-12-31 makes serial 1 fall on 1900-01-01. From serial 61,
        // base 1899-12-30 absorbs the phantom 29 February, so serial 61 falls on 1900-03-01.
        const QDate base = days < 60 ? QDate(1899, 12, 31) : QDate(1899, 12, 30);
        base.addDays(days).getDate(&y, &m, &d);
    }
    if (year)
        *year = y;
    if (month)
        *month = m;
    if (day)
        *day = d;
    if (hour)
        *hour = int(ms / 3600000);
    if (min)
        *min = int(ms / 60000 % 60);
    if (sec)
        *sec = int(ms / 1000 % 60);
    if (msec)
        *msec = int(ms % 1000);
    return true;
}

} // namespace workbook
