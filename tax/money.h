#pragma once
// Money at the edges of the engine: fen to the yuan text every page shows, and
// the one way text or spin-box values become fen.

#include <QString>
#include <QStringView>
#include <QtGlobal>

// Yuan text of a fen amount: "1,234,567.89", "3,500", "0.05", trailing zeros
// and a bare point dropped. A negative amount gets a leading minus sign.
QString formatMoney(qint64 fen);
// The same text appended to out, for building long texts without temporaries.
void appendMoney(QString &out, qint64 fen);

// The largest amount any page accepts: 9,999,999,999,999.99 yuan. Anything in
// range can be multiplied by twelve months and summed without overflow.
inline constexpr qint64 MaxMoneyFen = 999999999999999;

enum class MoneyParse {
    Ok,
    Empty,      // blank text, which counts as 0
    NotANumber, // counts as 0
    OutOfRange, // beyond ±MaxMoneyFen
};

// Exact decimal text to fen: an optional sign, digits with optional ","
// grouping, an optional fraction and an optional exponent ("1.5e3").
// Digits past the second decimal are cut toward zero, so "0.29" is 29 fen and
// "8,000.00" is 800000. On anything but Ok, *fen is 0.
MoneyParse parseMoney(QStringView text, qint64 *fen);
// parseMoney for callers that take every failure as 0.
qint64 moneyTextToFen(QStringView text);

// A spin-box value in yuan to the nearest fen (0.29 → 29), clamped to
// ±MaxMoneyFen.
qint64 yuanToFen(double yuan);
// Fen to yuan for spin boxes and history files.
double fenToYuan(qint64 fen);
