/*
 * Recognises the encryption scheme of a BIFF8 FILEPASS record. For RC4 and RC4 through CryptoAPI,
 * it derives a base key from Excel's built-in password and the record's salt, then proves that key
 * by decrypting the stored verifier and its hash. forDefaultPassword returns a decryptor only when
 * that check passes. decrypt then walks the records of a stream and XORs each body with an RC4 key
 * stream, rekeyed per 1024-byte block by blockKey. The XOR scheme is only compared, through
 * usesDefaultPassword, against a verifier computed from the same password.
 */
#include "biffdecryptor.h"

#include <QCryptographicHash>
#include <QString>
#include <QtEndian>

#include <array>

namespace workbook {

namespace {

// The password Excel encrypts with when the user gives none.
const char16_t DefaultPassword[] = u"VelvetSweatshop";

// UTF-16LE bytes of the password, low byte first, with no terminator: 15 characters give 30 bytes.
QByteArray passwordBytes()
{
    const QString password = QString::fromUtf16(DefaultPassword);
    QByteArray bytes;
    for (const QChar c : password) { // UTF-16, little-endian
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

// Four little-endian bytes of a block number, appended to the base before hashing.
QByteArray le32(quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    return QByteArray(bytes, 4);
}

// Plain RC4. The constructor runs the key schedule; next() yields one key-stream byte; apply()
// XORs data with the following bytes and advances the state by their count.
class Rc4
{
public:
    explicit Rc4(QByteArrayView key)
    {
        for (int i = 0; i < 256; ++i)
            m_s[i] = quint8(i);
        // j wraps at 256 through the quint8 casts, as the key schedule needs.
        quint8 j = 0;
        for (int i = 0; i < 256; ++i) {
            j = quint8(j + m_s[i] + quint8(key[i % key.size()]));
            std::swap(m_s[i], m_s[j]);
        }
    }
    quint8 next()
    {
        m_i = quint8(m_i + 1);
        m_j = quint8(m_j + m_s[m_i]);
        std::swap(m_s[m_i], m_s[m_j]);
        return m_s[quint8(m_s[m_i] + m_s[m_j])];
    }
    QByteArray apply(QByteArrayView data)
    {
        QByteArray out(data.size(), Qt::Uninitialized);
        for (qsizetype k = 0; k < data.size(); ++k)
            out[k] = char(quint8(data[k]) ^ next());
        return out;
    }

private:
    std::array<quint8, 256> m_s{};
    quint8 m_i = 0, m_j = 0;
};

// The 16-bit verifier of the XOR obfuscation for a password.
quint16 xorVerifier()
{
    // Takes the low byte of each password character and puts the length in front; for this
    // password that byte is 15. The loop then folds the bytes from last to first: each step
    // rotates the 15-bit value left by one and XORs in the byte.
    QByteArray chars;
    for (const char16_t *c = DefaultPassword; *c; ++c)
        chars.append(char(*c & 0xFF));
    chars.prepend(char(chars.size()));
    quint16 verifier = 0;
    for (qsizetype i = chars.size(); i-- > 0;) {
        const quint16 high = (verifier & 0x4000) ? 1 : 0;
        verifier = quint16(((verifier << 1) & 0x7FFF) | high) ^ quint8(chars[i]);
    }
    return verifier ^ 0xCE4B;
}

} // namespace

BiffDecryptor::~BiffDecryptor() = default;

// Needs 6 bytes: a type, then, for RC4, a major and a minor version. Type 0 is XOR whatever
// follows. Type 1 with version 1.1 is RC4. Type 1 with major 2..4 and minor 2 is CryptoAPI.
// Anything else is Unknown.
BiffDecryptor::Scheme BiffDecryptor::schemeOf(QByteArrayView filepass)
{
    if (filepass.size() < 6)
        return Scheme::Unknown;
    const quint16 type = qFromLittleEndian<quint16>(filepass.data());
    if (type == 0)
        return Scheme::Xor;
    const quint16 major = qFromLittleEndian<quint16>(filepass.data() + 2);
    const quint16 minor = qFromLittleEndian<quint16>(filepass.data() + 4);
    if (type == 1 && major == 1 && minor == 1)
        return Scheme::Rc4;
    if (type == 1 && major >= 2 && major <= 4 && minor == 2)
        return Scheme::Rc4CryptoApi;
    return Scheme::Unknown;
}

bool BiffDecryptor::usesDefaultPassword(QByteArrayView filepass)
{
    // The RC4 schemes with the default password are decrypted instead.
    return schemeOf(filepass) == Scheme::Xor && filepass.size() >= 6
           && qFromLittleEndian<quint16>(filepass.data() + 4) == xorVerifier();
}

std::unique_ptr<BiffDecryptor> BiffDecryptor::forDefaultPassword(QByteArrayView filepass)
{
    // The constructor is private, so make_unique cannot reach it; plain new is used instead.
    std::unique_ptr<BiffDecryptor> d(new BiffDecryptor);
    d->m_scheme = schemeOf(filepass);
    QByteArrayView sealedVerifier, sealedHash;
    QCryptographicHash::Algorithm hash;
    if (d->m_scheme == Scheme::Rc4) {
        // RC4 body after the 6 version bytes: a 16-byte salt at 6, the sealed verifier at 22 and
        // the sealed hash at 38, so at least 54 bytes.
        if (filepass.size() < 54)
            return nullptr;
        const QByteArrayView salt = filepass.sliced(6, 16);
        sealedVerifier = filepass.sliced(22, 16);
        sealedHash = filepass.sliced(38, 16);
        hash = QCryptographicHash::Md5;
        const QByteArray h0 = QCryptographicHash::hash(passwordBytes(), hash);
        // Five hash bytes plus the 16-byte salt make 21 bytes. Sixteen repeats make 336 bytes,
        // whose MD5 is cut to a 5-byte base.
        const QByteArray round = h0.first(5) + salt.toByteArray();
        d->m_base = QCryptographicHash::hash(round.repeated(16), hash).first(5);
    } else if (d->m_scheme == Scheme::Rc4CryptoApi) {
        if (filepass.size() < 14)
            return nullptr;
        // The header size sits at 10 and the header follows at 14. After the header come 4 skipped
        // bytes, a 16-byte salt, a 16-byte verifier, 4 more skipped bytes and a 20-byte hash. The
        // header size is held to 20..1024.
        const quint32 headerSize = qFromLittleEndian<quint32>(filepass.data() + 10);
        const qsizetype verifierAt = 14 + qsizetype(headerSize);
        if (headerSize < 20 || headerSize > 1024 || filepass.size() < verifierAt + 4 + 16 + 16 + 4 + 20)
            return nullptr;
        // Key bits sit 16 bytes into the header. 0 counts as 5 bytes, and 128 bits give 16 bytes;
        // other sizes must be multiples of 8 between 40 and 128.
        const quint32 keyBits = qFromLittleEndian<quint32>(filepass.data() + 14 + 16);
        if (keyBits != 0 && (keyBits < 40 || keyBits > 128 || keyBits % 8 != 0))
            return nullptr;
        d->m_keyBytes = keyBits == 0 ? 5 : int(keyBits / 8);
        const QByteArrayView salt = filepass.sliced(verifierAt + 4, 16);
        sealedVerifier = filepass.sliced(verifierAt + 20, 16);
        sealedHash = filepass.sliced(verifierAt + 40, 20);
        hash = QCryptographicHash::Sha1;
        // SHA-1 of the salt followed by the password.
        d->m_base = QCryptographicHash::hash(salt.toByteArray() + passwordBytes(), hash);
    } else {
        return nullptr;
    }
    // The verifier and its hash are sealed with the key of block 0, one
    // after the other: they agree only under the right password.
    Rc4 rc4(d->blockKey(0));
    const QByteArray verifier = rc4.apply(sealedVerifier);
    const QByteArray verifierHash = rc4.apply(sealedHash);
    // At most 20 decrypted hash bytes are compared. RC4 has a 16-byte field against a 16-byte MD5;
    // CryptoAPI has 20 bytes against a 20-byte SHA-1.
    if (QCryptographicHash::hash(verifier, hash) != verifierHash.first(std::min<qsizetype>(verifierHash.size(), 20)))
        return nullptr;
    return d;
}

// RC4 uses the 16-byte MD5 of base plus block number. CryptoAPI uses the SHA-1 of the same, cut to
// the key length.
QByteArray BiffDecryptor::blockKey(quint32 block) const
{
    if (m_scheme == Scheme::Rc4)
        return QCryptographicHash::hash(m_base + le32(block), QCryptographicHash::Md5);
    QByteArray key = QCryptographicHash::hash(m_base + le32(block), QCryptographicHash::Sha1).first(m_keyBytes);
    if (m_keyBytes == 5)
        key.append(QByteArray(11, '\0')); // 40-bit keys are used as 128 bits, zero-padded
    return key;
}

bool BiffDecryptor::decrypt(QByteArray *stream, qsizetype from) const
{
    // The key stream runs with the position in the stream, a fresh key for
    // every 1024 bytes; record headers, BOF records and each BOUNDSHEET's
    // stream position are left in the clear but use up key stream all the same.
    qint64 block = -1;
    qsizetype at = 0; // the stream position the key stream has reached
    std::unique_ptr<Rc4> rc4;
    // Returns the key-stream byte for a stream position. Entering another block, or going back,
    // rekeys from that block's start. Going forward within a block discards bytes up to the
    // position. From at = 1030, position 1040 discards 10 bytes and returns the 11th.
    const auto keyAt = [&](qsizetype position) {
        if (position / 1024 != block || position < at) {
            block = position / 1024;
            rc4 = std::make_unique<Rc4>(blockKey(quint32(block)));
            at = block * 1024;
        }
        while (at < position) {
            rc4->next();
            ++at;
        }
        ++at;
        return rc4->next();
    };
    char *data = stream->data();
    qsizetype pos = from;
    while (pos < stream->size()) {
        if (stream->size() - pos < 4)
            return true; // padding after the last record
        const quint16 type = qFromLittleEndian<quint16>(data + pos);
        const quint16 length = qFromLittleEndian<quint16>(data + pos + 2);
        qsizetype start = pos + 4;
        const qsizetype end = start + length;
        // A record running past the end gives false; the bodies before it are already decrypted.
        if (end > stream->size())
            return false;
        switch (type) {
        case 0x0809: // BOF
        case 0x002F: // FILEPASS
        case 0x0194: // USREXCL
        case 0x0195: // FILELOCK
        case 0x00E1: // INTERFACEHDR
        case 0x0196: // RRDINFO
        case 0x0138: // RRDHEAD
            // These record types stay entirely in the clear.
            start = end;
            break;
        case 0x0085: // BOUNDSHEET
            // A BOUNDSHEET's first four body bytes stay clear; the rest is decrypted.
            start += 4;
            break;
        default:
            break;
        }
        // Positions are stream offsets, so the key stream lines up with the file, and the clear
        // bytes skipped still use it up.
        for (qsizetype k = start; k < end; ++k)
            data[k] = char(quint8(data[k]) ^ keyAt(k));
        pos = end;
    }
    return true;
}

} // namespace workbook
