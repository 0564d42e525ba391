#pragma once
// Encrypted .xls workbooks. Excel encrypts a workbook whose structure is
// protected with a built-in password ("VelvetSweatshop") when the user sets
// none, so such files open without a question; this class does the same for
// the RC4 schemes of BIFF8 (RC4, and RC4 through CryptoAPI). A workbook
// under a password of the user's own is not opened.

#include <QByteArray>
#include <QByteArrayView>

#include <memory>

namespace workbook {

class BiffDecryptor
{
public:
    enum class Scheme { Xor, Rc4, Rc4CryptoApi, Unknown };

    // What a FILEPASS record's body says.
    static Scheme schemeOf(QByteArrayView filepass);
    // Whether the record is of the old XOR scheme under Excel's built-in
    // password (RC4 under that password is decrypted by forDefaultPassword).
    static bool usesDefaultPassword(QByteArrayView filepass);
    // A decryptor for the built-in password, or null when the record is of
    // another scheme or another password.
    static std::unique_ptr<BiffDecryptor> forDefaultPassword(QByteArrayView filepass);

    ~BiffDecryptor();
    // Decrypts, in place, the bodies of the records from `from` (the record
    // after FILEPASS) to the end of the stream. False when a record header
    // runs past the end.
    bool decrypt(QByteArray *stream, qsizetype from) const;

private:
    BiffDecryptor() = default;
    QByteArray blockKey(quint32 block) const;

    Scheme m_scheme = Scheme::Unknown;
    QByteArray m_base; // what the key of every 1024-byte block is made from
    int m_keyBytes = 16;
};

} // namespace workbook
