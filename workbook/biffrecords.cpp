/*
 * Splits a BIFF stream into records and reads fields from their bodies. BiffRecordIterator yields
 * each record with the CONTINUE records that follow it joined onto its body, and notes in breaks
 * where each joined part begins. BiffReader reads little-endian values and strings from such a
 * body; it uses the breaks to know where a string's characters restart with a fresh flag byte.
 * Failure sticks: the iterator stops for good, and the reader returns zeros and empty strings from
 * then on.
 */
#include "biffrecords.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace workbook {

namespace {

constexpr quint16 Continue = 0x003C;

quint16 peek16(QByteArrayView data, qsizetype pos)
{
    return qFromLittleEndian<quint16>(data.data() + pos);
}

} // namespace

BiffRecordIterator::BiffRecordIterator(QByteArrayView stream, qsizetype start)
    : m_stream(stream), m_pos(start)
{
    // A start outside the stream makes the iterator fail before the first next().
    if (start < 0 || start > stream.size())
        m_failed = true;
}

bool BiffRecordIterator::next(BiffRecord *record)
{
    if (m_failed || m_pos >= m_stream.size())
        return false;
    if (m_stream.size() - m_pos < 4) {
        // Some writers pad the stream with zeros after the last record.
        for (qsizetype i = m_pos; i < m_stream.size(); ++i)
            m_failed = m_failed || m_stream[i] != 0;
        // With fewer than 4 bytes left, any non-zero byte marks failure, while zeros pass as
        // padding; either way iteration ends.
        m_pos = m_stream.size();
        return false;
    }
    const quint16 type = peek16(m_stream, m_pos);
    const quint16 length = peek16(m_stream, m_pos + 2);
    // The length is checked against the bytes after the header before anything is taken.
    if (m_stream.size() - m_pos - 4 < length) {
        m_failed = true;
        return false;
    }
    record->type = type;
    record->offset = m_pos;
    record->breaks.clear();
    const qsizetype bodyStart = m_pos + 4;
    // m_pos moves past this body; the loop below moves it further, over the joined CONTINUE
    // records.
    m_pos = bodyStart + length;

    // Join the CONTINUE records that follow.
    qsizetype end = m_pos;
    bool continued = false;
    // Nothing is joined onto a CONTINUE record itself. Every CONTINUE after another record is
    // joined, until another type or the end. One that runs past the end fails the iterator.
    while (m_stream.size() - end >= 4 && peek16(m_stream, end) == Continue && type != Continue) {
        const quint16 more = peek16(m_stream, end + 2);
        if (m_stream.size() - end - 4 < more) {
            m_failed = true;
            return false;
        }
        continued = true;
        end += 4 + more;
    }
    if (!continued) {
        // Without continuations, data is a view of the stream and nothing is copied.
        record->data = m_stream.sliced(bodyStart, length);
        return true;
    }
    // A joined body lives in m_joined, which the next call clears, so its data is valid only until
    // the next next(). For example, a 10-byte body with CONTINUEs of 5 and 3 bytes gives 18 bytes
    // and breaks {10, 15}.
    m_joined.clear();
    m_joined.append(m_stream.sliced(bodyStart, length));
    while (m_pos < end) {
        const quint16 more = peek16(m_stream, m_pos + 2);
        record->breaks.push_back(m_joined.size());
        m_joined.append(m_stream.sliced(m_pos + 4, more));
        m_pos += 4 + more;
    }
    record->data = m_joined;
    return true;
}

// Checks without moving. On failure the reader is marked failed and moved to the end, so every
// later read fails too.
bool BiffReader::take(qsizetype count)
{
    if (!m_ok || count < 0 || remaining() < count) {
        m_ok = false;
        m_pos = m_data.size();
        return false;
    }
    return true;
}

quint8 BiffReader::u8()
{
    if (!take(1))
        return 0;
    return quint8(m_data[m_pos++]);
}

quint16 BiffReader::u16()
{
    if (!take(2))
        return 0;
    const auto v = qFromLittleEndian<quint16>(m_data.data() + m_pos);
    m_pos += 2;
    return v;
}

quint32 BiffReader::u32()
{
    if (!take(4))
        return 0;
    const auto v = qFromLittleEndian<quint32>(m_data.data() + m_pos);
    m_pos += 4;
    return v;
}

double BiffReader::f64()
{
    if (!take(8))
        return 0;
    const auto bits = qFromLittleEndian<quint64>(m_data.data() + m_pos);
    m_pos += 8;
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

void BiffReader::skip(qsizetype count)
{
    if (take(count))
        m_pos += count;
}

// Position of the first break after m_pos, or the data's end; the breaks must be sorted, as the
// iterator builds them.
qsizetype BiffReader::nextBreak() const
{
    const auto it = std::upper_bound(m_breaks->begin(), m_breaks->end(), m_pos);
    return it == m_breaks->end() ? m_data.size() : *it;
}

bool BiffReader::atBreak() const
{
    return std::binary_search(m_breaks->begin(), m_breaks->end(), m_pos);
}

// Header: a 1- or 2-byte count, flags, then a run count when bit 0x08 is set and an extra size
// when bit 0x04 is set; both are skipped after the characters. Bit 0x01 means 2-byte characters.
QString BiffReader::unicodeString(int lengthBytes)
{
    const qsizetype count = lengthBytes == 1 ? u8() : u16();
    quint8 flags = u8();
    const quint16 runs = (flags & 0x08) ? u16() : 0;
    const quint32 extra = (flags & 0x04) ? u32() : 0;
    if (!m_ok)
        return {};
    QString text;
    // Never trust the count further than the bytes there are.
    text.reserve(std::min<qsizetype>(count, remaining()));
    qsizetype left = count;
    while (left > 0) {
        // Characters that go on in a CONTINUE record start with fresh flags.
        if (atBreak())
            flags = u8();
        const bool wide = flags & 0x01;
        // Characters are read only up to the next break. Seven wide characters with 10 bytes left
        // before the break read 5; then the flag byte at the break sets the width of the other 2.
        const qsizetype room = (nextBreak() - m_pos) / (wide ? 2 : 1);
        if (!m_ok || room <= 0) {
            m_ok = false;
            return {};
        }
        const qsizetype n = std::min(left, room);
        const char *p = m_data.data() + m_pos;
        if (wide) {
            const qsizetype start = text.size();
            text.resize(start + n);
            QChar *out = text.data() + start;
            for (qsizetype i = 0; i < n; ++i)
                out[i] = QChar(qFromLittleEndian<quint16>(p + 2 * i));
            m_pos += 2 * n;
        } else {
            text.append(QLatin1StringView(p, n));
            m_pos += n;
        }
        left -= n;
    }
    skip(qsizetype(runs) * 4);
    skip(qsizetype(extra));
    return m_ok ? text : QString();
}

// Bytes are decoded with the codepage when it is valid, and as Latin-1 otherwise. There is no flag
// byte and no handling of breaks.
QString BiffReader::byteString(int lengthBytes, QStringDecoder *codepage)
{
    const qsizetype count = lengthBytes == 1 ? u8() : u16();
    if (!take(count))
        return {};
    const QByteArrayView bytes = m_data.sliced(m_pos, count);
    m_pos += count;
    if (codepage && codepage->isValid())
        return codepage->decode(bytes);
    return QString::fromLatin1(bytes);
}

} // namespace workbook
