#pragma once
// The record layer of writing a BIFF8 workbook stream: records with their
// type and length, little-endian fields, BIFF8 strings, and the shared string
// table split over CONTINUE records the way readers expect.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <functional>
#include <vector>

namespace workbook {

class BiffWriter
{
public:
    // The most data one record may hold; longer data goes on in CONTINUE
    // records.
    static constexpr qsizetype MaxRecordData = 8224;

    const char *data() const { return m_data.constData(); }
    void reserve(qsizetype bytes)
    {
        if (bytes > m_data.size())
            m_data.resize(bytes);
    }
    qsizetype size() const { return m_size; }

    // Starts a record; end() fills in its length.
    void begin(quint16 type);
    void end();

    void u8(quint8 value) { *grow(1) = char(value); }
    void u16(quint16 value);
    void u32(quint32 value);
    void f64(double value);
    void patchU32(qsizetype at, quint32 value);

    // A string with a character count of lengthBytes (1 or 2) bytes, option
    // flags and the characters, compressed when every one fits in a byte.
    // Only for records that never need CONTINUE (the text is short).
    void unicodeString(const QString &text, int lengthBytes);

    // SST with its CONTINUE records, then EXTSST: count strings, each asked
    // of text when it is written; total counts the cells that use them.
    void sharedStrings(const std::function<QString(std::size_t)> &text, std::size_t count, quint32 total);

private:
    qsizetype room() const { return MaxRecordData - (m_size - m_recordStart - 4); }
    void chars(const QString &text, qsizetype from, qsizetype count, bool wide);
    // Room for count more bytes at the end; a million cells make millions of
    // small fields, so the buffer grows by doubling and is filled in place.
    char *grow(qsizetype count)
    {
        if (m_size + count > m_data.size())
            m_data.resize(std::max(m_data.size() * 2, m_size + count + 65536));
        char *at = m_data.data() + m_size;
        m_size += count;
        return at;
    }

    QByteArray m_data; // bytes beyond m_size are spare room
    qsizetype m_size = 0;
    qsizetype m_recordStart = -1;
};

// True when a text needs two bytes a character in a BIFF8 string.
bool needsWideChars(const QString &text);

} // namespace workbook
