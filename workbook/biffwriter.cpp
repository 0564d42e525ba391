/*
 * Builds BIFF8 records in one growing byte buffer. begin() writes the record type and a
 * placeholder length. The field writers append little-endian values through grow(), and end()
 * patches in the real length. m_recordStart ties begin() to end() and room(), so each begin()
 * needs its end() before the next record starts. Short strings are written whole, while
 * sharedStrings() splits the shared string table over CONTINUE records as room() runs out and then
 * writes an EXTSST index of bucket starts.
 */
#include "biffwriter.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace workbook {

namespace {
const quint16 RecordContinue = 0x003C;
const quint16 RecordSst = 0x00FC;
const quint16 RecordExtSst = 0x00FF;
} // namespace

// One character above 0xFF rules out the one-byte form for the whole string; an empty text is
// never wide.
bool needsWideChars(const QString &text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() > 0xFF; });
}

void BiffWriter::begin(quint16 type)
{
    // Kept so that end() can find the length field two bytes after the type and work out the data
    // size.
    m_recordStart = m_size;
    u16(type);
    u16(0);
}

void BiffWriter::end()
{
    // The 4 header bytes are not counted: a record begun at 100 with the buffer now at 110 holds 6
    // bytes of data.
    const qsizetype length = m_size - m_recordStart - 4;
    Q_ASSERT(length <= MaxRecordData);
    qToLittleEndian(quint16(length), m_data.data() + m_recordStart + 2);
    // -1 marks that no record is open.
    m_recordStart = -1;
}

void BiffWriter::u16(quint16 value)
{
    qToLittleEndian(value, grow(2));
}

void BiffWriter::u32(quint32 value)
{
    qToLittleEndian(value, grow(4));
}

void BiffWriter::f64(double value)
{
    quint64 bits;
    // Copying the bytes gives the IEEE bit pattern without reading the double through another
    // type.
    std::memcpy(&bits, &value, sizeof bits);
    qToLittleEndian(bits, grow(8));
}

void BiffWriter::patchU32(qsizetype at, quint32 value)
{
    // Does not grow the buffer, so at + 4 must lie within what was already written.
    qToLittleEndian(value, m_data.data() + at);
}

void BiffWriter::chars(const QString &text, qsizetype from, qsizetype count, bool wide)
{
    char *out = grow(count * (wide ? 2 : 1));
    const QChar *in = text.constData() + from;
    for (qsizetype i = 0; i < count; ++i) {
        const char16_t c = in[i].unicode();
        // In the compressed form each character keeps only its low byte, which loses nothing only
        // when needsWideChars() was false.
        if (wide) {
            qToLittleEndian(quint16(c), out);
            out += 2;
        } else {
            *out++ = char(c);
        }
    }
}

void BiffWriter::unicodeString(const QString &text, int lengthBytes)
{
    const bool wide = needsWideChars(text);
    if (lengthBytes == 1)
        u8(quint8(text.size()));
    else
        u16(quint16(text.size()));
    // 1 flags UTF-16 characters, 0 the one-byte form.
    u8(wide ? 1 : 0);
    chars(text, 0, text.size(), wide);
}

void BiffWriter::sharedStrings(const std::function<QString(std::size_t)> &stringAt, std::size_t count, quint32 total)
{
    // EXTSST points at every perBucket-th string, in at most 128 buckets.
    const std::size_t perBucket = std::max<std::size_t>(8, (count + 127) / 128);
    // Where an indexed string starts: as an offset in the whole stream, and as an offset from its
    // record's header.
    struct Bucket
    {
        quint32 streamOffset;
        quint16 recordOffset;
    };
    std::vector<Bucket> buckets;

    begin(RecordSst);
    u32(total);
    u32(quint32(count));
    for (std::size_t i = 0; i < count; ++i) {
        const QString text = stringAt(i);
        const bool wide = needsWideChars(text);
        const int charSize = wide ? 2 : 1;
        // A string's count and flags never split, and it starts with at least
        // one character where it starts.
        if (room() < 3 + (text.isEmpty() ? 0 : charSize)) {
            end();
            begin(RecordContinue);
        }
        // Recorded after a possible switch to CONTINUE, so both offsets point at the string's real
        // start. With 2000 strings, perBucket is max(8, 16) = 16, so strings 0, 16, 32 and so on
        // are indexed in 125 buckets.
        if (i % perBucket == 0)
            buckets.push_back({quint32(m_size), quint16(m_size - m_recordStart)});
        u16(quint16(text.size()));
        u8(wide ? 1 : 0);
        qsizetype done = 0;
        while (done < text.size()) {
            // A wide character never splits: with 5 bytes left and wide text, 2 characters fit and
            // 1 byte stays unused.
            const qsizetype count = std::min(text.size() - done, room() / charSize);
            if (count == 0) {
                // Characters go on in the next record, which repeats the flags.
                end();
                begin(RecordContinue);
                u8(wide ? 1 : 0);
                continue;
            }
            chars(text, done, count, wide);
            done += count;
        }
    }
    end();

    begin(RecordExtSst);
    // Each bucket that follows takes 8 bytes: the stream offset, the in-record offset and a zero.
    u16(quint16(perBucket));
    for (const Bucket &b : buckets) {
        u32(b.streamOffset);
        u16(b.recordOffset);
        u16(0);
    }
    end();
}

} // namespace workbook
