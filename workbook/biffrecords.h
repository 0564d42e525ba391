#pragma once
// The record layer of a BIFF workbook stream: one iterator that walks the
// records, joins CONTINUE records onto the record they continue and reports
// a record that runs past the end of the stream; and a bounds-checked reader
// for the fields of one record.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>
#include <QtGlobal>

#include <vector>

namespace workbook {

struct BiffRecord
{
    quint16 type = 0;
    qsizetype offset = 0; // of the record header in the stream
    QByteArrayView data; // joined with its CONTINUE records
    // Offsets in data where each CONTINUE record's bytes begin: strings split
    // there restart with an option byte of their own.
    std::vector<qsizetype> breaks;
};

class BiffRecordIterator
{
public:
    BiffRecordIterator(QByteArrayView stream, qsizetype start);
    // The next record; false at the end of the stream or when the stream is
    // damaged (then failed() is true).
    bool next(BiffRecord *record);
    bool failed() const { return m_failed; }
    // Where the next record starts.
    qsizetype position() const { return m_pos; }

private:
    QByteArrayView m_stream;
    qsizetype m_pos;
    bool m_failed = false;
    QByteArray m_joined;
};

// Reads little-endian fields from one record; reading past its end yields
// zeros and leaves ok() false, so a record function checks once at the end.
class BiffReader
{
public:
    explicit BiffReader(const BiffRecord &record) : m_data(record.data), m_breaks(&record.breaks) { }

    bool ok() const { return m_ok; }
    qsizetype remaining() const { return m_data.size() - m_pos; }
    qsizetype pos() const { return m_pos; }

    quint8 u8();
    quint16 u16();
    quint32 u32();
    double f64();
    void skip(qsizetype count);

    // A BIFF8 string: a character count of lengthBytes (1 or 2) bytes, option
    // flags, then UTF-16 or compressed (Latin-1) characters, which may be
    // split over CONTINUE records; formatting runs and phonetic data skipped.
    QString unicodeString(int lengthBytes);
    // A BIFF5 string: a count of lengthBytes bytes, then bytes in the
    // workbook's code page.
    QString byteString(int lengthBytes, QStringDecoder *codepage);

private:
    bool take(qsizetype count);
    qsizetype nextBreak() const;
    bool atBreak() const;

    QByteArrayView m_data;
    const std::vector<qsizetype> *m_breaks;
    qsizetype m_pos = 0;
    bool m_ok = true;
};

} // namespace workbook
