/*
 * Converts between fen amounts and yuan text, and between fen and the double yuan values of spin
 * boxes. appendMoney writes the text into stack buffers and then appends it once, and formatMoney
 * wraps it. parseMoney reads text exactly, as significant digits plus the position of the decimal
 * point, then applies any exponent and cuts the result to whole fen. moneyTextToFen is parseMoney
 * with its status dropped.
 */
#include "money.h"

#include <QVarLengthArray>

#include <algorithm>
#include <cmath>

void appendMoney(QString &out, qint64 fen)
{
    // Magnitude as unsigned so that the most negative value has no overflow.
    quint64 v = fen < 0 ? 0 - static_cast<quint64>(fen) : static_cast<quint64>(fen);
    // 24 places hold the 20 decimal digits of the largest quint64.
    char digits[24];
    int n = 0;
    do {
        digits[n++] = char('0' + v % 10);
        v /= 10;
    } while (v);
    // Padding to three digits gives a yuan digit and two fen digits: 5 fen becomes digits "500"
    // reversed and prints as "0.05".
    while (n < 3)
        digits[n++] = '0'; // at least "0.0d"

    // digits[] holds the number backwards; digits[0..1] are the fen.
    char text[40];
    int len = 0;
    if (fen < 0)
        text[len++] = '-';
    for (int i = n - 1; i >= 2; --i) {
        text[len++] = digits[i];
        // A comma follows each yuan digit with a multiple of three digits after it: 123456700 fen
        // gives n = 9, so commas come after i = 8 and i = 5, which prints "1,234,567".
        if (i > 2 && (i - 2) % 3 == 0)
            text[len++] = ',';
    }
    // Only the fen digits that matter are printed: 350 fen prints as "3.5", and 300 fen prints as
    // "3".
    if (digits[0] != '0') {
        text[len++] = '.';
        text[len++] = digits[1];
        text[len++] = digits[0];
    } else if (digits[1] != '0') {
        text[len++] = '.';
        text[len++] = digits[1];
    }
    out.append(QLatin1StringView(text, len));
}

QString formatMoney(qint64 fen)
{
    QString s;
    appendMoney(s, fen);
    return s;
}

namespace {

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

} // namespace

MoneyParse parseMoney(QStringView text, qint64 *fen)
{
    *fen = 0;
    // Surrounding whitespace is ignored, so a blank text counts as Empty.
    text = text.trimmed();
    if (text.isEmpty())
        return MoneyParse::Empty;

    qsizetype i = 0;
    bool negative = false;
    if (text[i] == u'+' || text[i] == u'-') {
        negative = text[i] == u'-';
        ++i;
    }

    // The value is 0.d1d2d3… × 10^point yuan: significant digits without
    // leading zeros, and how many of them stand before the decimal point.
    QVarLengthArray<char, 20> digits;
    qint64 point = 0;
    bool seenPoint = false;
    bool anyDigit = false;
    bool lastWasComma = false;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (isDigit(c)) {
            anyDigit = true;
            lastWasComma = false;
            // A zero before the first significant digit only moves the point: "0.05" lowers point
            // to −1 and stores just the 5, which means 0.5 × 10^−1.
            const bool leadingZero = digits.isEmpty() && c == u'0';
            if (leadingZero) {
                if (seenPoint)
                    --point;
                continue;
            }
            if (digits.size() < 20) // more never reach the fen
                digits.append(char(c.unicode() - '0'));
            // point still counts integer digits past the 20-digit cap, so an overlong number keeps
            // its true size and fails the range check below.
            if (!seenPoint)
                ++point;
        } else if (c == u',' && !seenPoint && anyDigit && !lastWasComma) {
            // The sizes of the groups are not checked, so "1,2,3" reads as 123.
            lastWasComma = true; // grouping separator, as in "8,000.00"
        } else if (c == u'.' && !seenPoint && !lastWasComma) {
            seenPoint = true;
        } else {
            // The scan stops at the first other character; an exponent is handled next, and
            // anything else is rejected at the end-of-text check.
            break;
        }
    }
    // A sign or point alone ("-", ".") and a trailing comma ("8,") are not numbers.
    if (!anyDigit || lastWasComma)
        return MoneyParse::NotANumber;

    if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        bool expNegative = false;
        if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
            expNegative = text[i] == u'-';
            ++i;
        }
        if (i >= text.size() || !isDigit(text[i]))
            return MoneyParse::NotANumber;
        qint64 exponent = 0;
        for (; i < text.size() && isDigit(text[i]); ++i)
            exponent = std::min<qint64>(exponent * 10 + (text[i].unicode() - '0'), 1000000);
        point += expNegative ? -exponent : exponent;
    }
    // Trailing text such as "12元" makes the whole input invalid.
    if (i != text.size())
        return MoneyParse::NotANumber;

    // This is the number of digits in the whole-fen value. For "1.5e3", digits are 1,5 and point
    // is 1 + 3 = 4, so 6 digits give 150000 fen.
    const qint64 fenDigits = point + 2;
    // For example "0.001" has point −2, so fenDigits is 0 and the result is 0 fen; "-0" has no
    // significant digits.
    if (digits.isEmpty() || fenDigits <= 0)
        return MoneyParse::Ok; // zero, or less than one fen
    // At most 18 digits stay below 2^63, so the loop below cannot overflow.
    if (fenDigits > 18)
        return MoneyParse::OutOfRange;
    qint64 value = 0;
    for (qint64 k = 0; k < fenDigits; ++k)
        value = value * 10 + (k < digits.size() ? digits[k] : 0);
    if (value > MaxMoneyFen)
        return MoneyParse::OutOfRange;
    *fen = negative ? -value : value;
    return MoneyParse::Ok;
}

qint64 moneyTextToFen(QStringView text)
{
    qint64 fen = 0;
    parseMoney(text, &fen);
    return fen;
}

// std::round rounds halves away from zero, and the clamps also catch infinities, so the cast gets
// a value within ±MaxMoneyFen.
qint64 yuanToFen(double yuan)
{
    if (std::isnan(yuan))
        return 0;
    const double fen = std::round(yuan * 100.0);
    if (fen >= double(MaxMoneyFen))
        return MaxMoneyFen;
    if (fen <= -double(MaxMoneyFen))
        return -MaxMoneyFen;
    return static_cast<qint64>(fen);
}

double fenToYuan(qint64 fen)
{
    // MaxMoneyFen is below 2^53, so any amount in range converts to double exactly before the
    // division.
    return static_cast<double>(fen) / 100.0;
}
