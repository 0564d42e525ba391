/*
 * Decides how a cell number is shown and turns it into text. numberDisplay maps a format id and
 * code to a NumberDisplay in a fixed order: shared built-in ids, then the Chinese built-in ids
 * when the file gives no code, then classifyFormatCode on the code, then two fixed decimals. The
 * text functions then render a value under that display: plain, fixed, rounded, elapsed time, or
 * date and time parts split elsewhere.
 */
#include "numberformat.h"

#include "taxcalculator.h"

#include <QStringList>

#include <cmath>

using namespace Qt::StringLiterals;

namespace workbook {

using Kind = NumberDisplay::Kind;
using Pattern = NumberDisplay::Pattern;

int NumberDisplay::itemType() const
{
    // Fixed, rounded, general and any other non-date kind all report ItemNumber.
    switch (kind) {
    case Kind::Date:
        return ItemDate;
    case Kind::DateTime:
        return ItemDateTime;
    case Kind::Time:
        return ItemTime;
    default:
        return ItemNumber;
    }
}

namespace {

NumberDisplay fixed(int decimals, bool grouped)
{
    return {Kind::Fixed, decimals, grouped, Pattern::None};
}

NumberDisplay rounded(bool grouped)
{
    return {Kind::Rounded, 0, grouped, Pattern::None};
}

NumberDisplay dated(Kind kind, Pattern pattern)
{
    return {kind, 0, false, pattern};
}

// The built-in number formats every workbook shares.
bool builtinDisplay(int id, NumberDisplay *display)
{
    // Ids not listed here return false so numberDisplay falls through to the file's code.
    switch (id) {
    case 0:
        *display = {};
        return true;
    case 1:
        *display = rounded(false);
        return true;
    case 2:
        *display = fixed(2, false);
        return true;
    case 3:
    case 5:
    case 6: // red negatives: the colour is lost, the sign is not
        *display = rounded(true);
        return true;
    case 4:
    case 7:
    case 8:
    case 9:
        *display = fixed(2, true);
        return true;
    case 10:
        *display = fixed(4, true);
        return true;
    case 14:
    case 15:
        *display = dated(Kind::Date, Pattern::YearMonthDay);
        return true;
    case 16:
        *display = dated(Kind::Date, Pattern::MonthDay);
        return true;
    case 17:
        *display = dated(Kind::Date, Pattern::YearMonth);
        return true;
    case 22:
        *display = dated(Kind::DateTime, Pattern::YearMonthDayHourMinute);
        return true;
    case 18:
        *display = dated(Kind::Time, Pattern::HourMinuteAmPm);
        return true;
    case 19:
        *display = dated(Kind::Time, Pattern::HourMinuteSecondAmPm);
        return true;
    case 20:
        *display = dated(Kind::Time, Pattern::HourMinute);
        return true;
    case 21:
        *display = dated(Kind::Time, Pattern::HourMinuteSecond);
        return true;
    case 45:
        *display = dated(Kind::Time, Pattern::MinuteSecond);
        return true;
    case 46:
        *display = dated(Kind::Time, Pattern::PaddedHourMinuteSecond);
        return true;
    case 47:
        *display = dated(Kind::Time, Pattern::PaddedHourMinuteSecondMilli);
        return true;
    case 49:
        // Text format: codes and account numbers typed as numbers into a
        // text column keep their digits ("1001", not "1001.00").
        *display = {};
        return true;
    default:
        return false;
    }
}

// The Chinese built-in dates and times (ids 27 to 36 and 50 to 58), as a
// Chinese Excel defines them: yyyy"年"m"月", m"月"d"日", yyyy"年"m"月"d"日",
// h"时"mm"分" and their AM/PM forms.
bool chineseBuiltinDisplay(int id, NumberDisplay *display)
{
    // These ids are used only when the file holds no code for them.
    switch (id) {
    case 27:
    case 36:
    case 50:
    case 52:
    case 57:
        *display = dated(Kind::Date, Pattern::YearMonth);
        return true;
    case 28:
    case 29:
    case 51:
    case 53:
    case 54:
    case 58:
        *display = dated(Kind::Date, Pattern::MonthDay);
        return true;
    case 30:
    case 31:
        *display = dated(Kind::Date, Pattern::YearMonthDay);
        return true;
    case 32:
        *display = dated(Kind::Time, Pattern::HourMinute);
        return true;
    case 33:
        *display = dated(Kind::Time, Pattern::HourMinuteSecond);
        return true;
    case 34:
    case 55:
        *display = dated(Kind::Time, Pattern::HourMinuteAmPm);
        return true;
    case 35:
    case 56:
        *display = dated(Kind::Time, Pattern::HourMinuteSecondAmPm);
        return true;
    default:
        return false;
    }
}

// The first section of a format code: the one for positive numbers.
QString firstSection(const QString &code)
{
    // Quotes toggle literal text, and a backslash skips the next character, so only a bare ';'
    // splits sections. For example, 0.00;[Red]-0.00 gives 0.00, while "a;b"0 stays whole.
    bool quoted = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c == u'"')
            quoted = !quoted;
        else if (!quoted && c == u'\\')
            ++i;
        else if (!quoted && c == u';')
            return code.left(i);
    }
    return code;
}

} // namespace

NumberDisplay classifyFormatCode(const QString &code)
{
    const QString section = firstSection(code);
    // A first section that is only General or @ shows the number as it is.
    if (section.trimmed().compare(u"General"_s, Qt::CaseInsensitive) == 0 || section.trimmed() == u"@")
        return {};

    bool year = false, month = false, day = false, hour = false, minute = false, second = false;
    bool ampm = false, subsecond = false;
    bool percent = false, scientific = false, fraction = false;
    bool grouped = false, inFraction = false, digitsSeen = false;
    bool general = false;
    // elapsed keeps only the first bracketed unit found. elapsedWidth is its letter count, capped
    // at 2.
    QChar elapsed; // the unit in brackets: h, m or s
    int elapsedWidth = 1;
    int decimals = 0;
    bool lastWasHour = false; // an m after h (or before s) counts minutes
    // pendingMonthAt is -1 when no m is pending, or the position of an m read as month that a
    // following s may turn into minutes.
    int pendingMonthAt = -1; // an m that turns into minutes if an s follows
    const QString lower = section.toLower();
    for (qsizetype i = 0; i < lower.size(); ++i) {
        const QChar c = lower[i];
        if (c == u'"') {
            // Quoted literals such as "元" or "days" are skipped so their letters are not taken as
            // date letters. An unclosed quote skips the rest of the section.
            const qsizetype end = lower.indexOf(u'"', i + 1);
            i = end < 0 ? lower.size() : end;
            continue;
        }
        if (c == u'\\' || c == u'_' || c == u'*') {
            ++i; // an escaped literal, a space as wide as a character, a fill
            continue;
        }
        if (c == u'[') {
            const qsizetype end = lower.indexOf(u']', i + 1);
            const QString inside = lower.mid(i + 1, (end < 0 ? lower.size() : end) - i - 1);
            // Elapsed time: [h], [mm], [ss]. Colours and locales are skipped.
            if (!inside.isEmpty() && inside.count(inside[0]) == inside.size()) {
                if (inside[0] == u'h')
                    hour = lastWasHour = true;
                else if (inside[0] == u'm')
                    minute = true;
                else if (inside[0] == u's')
                    second = true;
                if (elapsed.isNull() && (inside[0] == u'h' || inside[0] == u'm' || inside[0] == u's')) {
                    elapsed = inside[0];
                    elapsedWidth = int(std::min<qsizetype>(inside.size(), 2));
                }
            }
            i = end < 0 ? lower.size() : end;
            continue;
        }
        if (lower.mid(i, 7) == u"general") {
            // Its letters are no date letters: [DBNum1][$-804]General and
            // General"元" are General with a locale or a unit.
            general = true;
            // The loop's ++i then moves past the seventh letter.
            i += 6;
            continue;
        }
        if (lower.mid(i, 5) == u"am/pm" || lower.mid(i, 3) == u"a/p") {
            ampm = true;
            // The skip is one less than the token's length, again because of the loop's ++i.
            i += lower.mid(i, 5) == u"am/pm" ? 4 : 2;
            continue;
        }
        if (lower.mid(i, 5) == u"上午/下午") {
            ampm = true;
            i += 4;
            continue;
        }
        switch (c.unicode()) {
        case u'y':
        case u'e':
            // e before + or - is a scientific exponent. Any other e is a year letter.
            if (c == u'e' && i + 1 < lower.size() && (lower[i + 1] == u'+' || lower[i + 1] == u'-')) {
                scientific = true;
                ++i;
                break;
            }
            year = true;
            lastWasHour = false;
            pendingMonthAt = -1;
            break;
        case u'b': // Buddhist year
        case u'g': // era
            year = true;
            break;
        case u'd':
            day = true;
            lastWasHour = false;
            pendingMonthAt = -1;
            break;
        case u'h':
            hour = lastWasHour = true;
            pendingMonthAt = -1;
            break;
        case u'm':
            // A run of m counts once. After an h it means minutes; otherwise it means month, and
            // its position is kept in case an s follows.
            while (i + 1 < lower.size() && lower[i + 1] == u'm')
                ++i;
            if (lastWasHour) {
                minute = true;
            } else {
                month = true;
                pendingMonthAt = int(i);
            }
            lastWasHour = false;
            break;
        case u's':
            second = true;
            // For mm:ss, the m first read as month becomes minutes. In yyyy-mm-dd hh:mm:ss the d
            // has already cleared the pending month, so the date stays.
            if (pendingMonthAt >= 0) {
                // "mm:ss": the m was minutes after all, unless it belongs to a date.
                minute = true;
                month = false;
                pendingMonthAt = -1;
            }
            while (i + 1 < lower.size() && lower[i + 1] == u's')
                ++i;
            // A seconds run followed by ".0" shows fractions of a second.
            if (i + 2 < lower.size() && lower[i + 1] == u'.' && lower[i + 2] == u'0')
                subsecond = true;
            lastWasHour = false;
            break;
        case u'0':
        case u'#':
        case u'?':
            digitsSeen = true;
            if (inFraction)
                ++decimals;
            break;
        case u'.':
            // A point starts the decimals after digits, or before a 0 or #, as in .00.
            inFraction = digitsSeen || (i + 1 < lower.size() && (lower[i + 1] == u'0' || lower[i + 1] == u'#'));
            break;
        case u',':
            // Only a comma between digits groups thousands. A trailing comma, as in #,##0, (the
            // last one), is ignored.
            if (digitsSeen && !inFraction && i + 1 < lower.size()
                && (lower[i + 1] == u'0' || lower[i + 1] == u'#' || lower[i + 1] == u'?'))
                grouped = true;
            break;
        case u'%':
            percent = true;
            break;
        case u'/':
            // A slash after digits makes a fraction such as # ?/?. Slashes in dates do not matter,
            // since date letters decide first.
            if (digitsSeen)
                fraction = true;
            break;
        default:
            break;
        }
    }

    const bool date = year || month || day;
    const bool time = hour || minute || second;
    // Bracketed units without date letters make an elapsed time. For example, [h]:mm:ss gives
    // ElapsedHourMinuteSecond with width 1, and [mm]:ss gives ElapsedMinuteSecond with width 2.
    if (!elapsed.isNull() && !date) {
        NumberDisplay display;
        if (elapsed == u'h')
            display = dated(Kind::Time, second   ? Pattern::ElapsedHourMinuteSecond
                                        : minute ? Pattern::ElapsedHourMinute
                                                 : Pattern::ElapsedHour);
        else if (elapsed == u'm')
            display = dated(Kind::Time, second ? Pattern::ElapsedMinuteSecond : Pattern::ElapsedMinute);
        else
            display = dated(Kind::Time, Pattern::ElapsedSecond);
        display.elapsedWidth = elapsedWidth;
        return display;
    }
    if (date && time)
        return dated(Kind::DateTime,
                     second ? Pattern::YearMonthDayHourMinuteSecond : Pattern::YearMonthDayHourMinute);
    if (date) {
        // yyyy-mm gives YearMonth and m/d gives MonthDay. Every other date, such as d alone or
        // yyyy alone, falls back to YearMonthDay.
        if (year && month && !day)
            return dated(Kind::Date, Pattern::YearMonth);
        if (!year && month && day)
            return dated(Kind::Date, Pattern::MonthDay);
        return dated(Kind::Date, Pattern::YearMonthDay);
    }
    if (time) {
        if (subsecond)
            return dated(Kind::Time, Pattern::PaddedHourMinuteSecondMilli);
        if (!hour && minute && second)
            return dated(Kind::Time, Pattern::MinuteSecond);
        if (ampm)
            return dated(Kind::Time, second ? Pattern::HourMinuteSecondAmPm : Pattern::HourMinuteAmPm);
        return dated(Kind::Time, second ? Pattern::HourMinuteSecond : Pattern::HourMinute);
    }
    // General with a unit, codes without digit places, exponents and fractions keep the default
    // display.
    if (general || !digitsSeen || scientific || fraction)
        return {}; // shown as the number it is
    // For example, 0.0% has one decimal and becomes three places, so 0.1234 shows as 0.123.
    if (percent)
        decimals += 2; // the stored fraction needs two more places than the percentage
    if (decimals == 0)
        return rounded(grouped);
    // Decimals are capped at 15.
    return fixed(std::min(decimals, 15), grouped);
}

NumberDisplay numberDisplay(int id, const QString &code)
{
    NumberDisplay display;
    if (builtinDisplay(id, &display))
        return display;
    // A code in the file says best what the Chinese built-ins look like there.
    if (code.isEmpty() && chineseBuiltinDisplay(id, &display))
        return display;
    if (!code.isEmpty())
        return classifyFormatCode(code);
    // An id outside both tables with no code in the file falls back to two fixed decimals.
    return fixed(2, false);
}

namespace {

QString withoutNegativeZero(QString text)
{
    // A minus before only zeros, points and commas is dropped. For example, "-0.00" becomes
    // "0.00", while "-0.01" keeps its sign.
    if (text.startsWith(u'-')) {
        bool zero = true;
        for (qsizetype i = 1; i < text.size() && zero; ++i)
            zero = text[i] == u'0' || text[i] == u'.' || text[i] == u',';
        if (zero)
            text.remove(0, 1);
    }
    return text;
}

QString group(const QString &text)
{
    const qsizetype start = text.startsWith(u'-') ? 1 : 0;
    qsizetype end = text.indexOf(u'.');
    if (end < 0)
        end = text.size();
    QString out = text;
    // Commas go in every three digits leftward from the point, never right after the sign.
    // "-1234567.89" becomes "-1,234,567.89", and "123456" stops at i = 0, giving "123,456".
    for (qsizetype i = end - 3; i > start; i -= 3)
        out.insert(i, u',');
    return out;
}

} // namespace

QString generalNumberText(double value)
{
    // The number is written with six decimals and trailing zeros are cut. For example, 2.5 gives
    // "2.5" and 3 gives "3". A value like -0.0000001 becomes "-0" and then "0".
    QString text = QString::number(value, 'f', 6);
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    return withoutNegativeZero(text);
}

QString fixedNumberText(double value, int decimals, bool grouped)
{
    // Rounding can leave a signed zero, as with -0.001 at two decimals giving "-0.00", so the sign
    // is removed afterwards.
    const QString text = withoutNegativeZero(QString::number(value, 'f', decimals));
    return grouped ? group(text) : text;
}

QString roundedNumberText(double value, bool grouped)
{
    // Beyond 2^53 every double is an integer already, and beyond 2^63 the
    // 64-bit rounding would saturate.
    const QString text = std::fabs(value) < 9007199254740992.0 ? QString::number(roundHalfUp(value))
                                                               : withoutNegativeZero(QString::number(value, 'f', 0));
    return grouped ? group(text) : text;
}

QString elapsedTimeText(Pattern pattern, int width, double days)
{
    // Days become whole seconds. A non-finite or huge result falls back to the rounded day count.
    const double seconds = std::round(days * 86400.0);
    if (!std::isfinite(seconds) || std::fabs(seconds) >= 9007199254740992.0)
        return roundedNumberText(days, false);
    // The sign is kept apart so all divisions work on the magnitude. For example, -1.5 hours gives
    // "-1:30".
    const qint64 total = qint64(std::fabs(seconds));
    const QString sign = seconds < 0 ? u"-"_s : QString();
    const auto two = [](qint64 v) { return QString::number(v).rightJustified(2, u'0'); };
    const auto lead = [width](qint64 v) { return QString::number(v).rightJustified(width, u'0'); };
    switch (pattern) {
    case Pattern::ElapsedHourMinuteSecond:
        // Hours do not wrap at 24, so 1.5 days shows as "36:00:00".
        return sign + lead(total / 3600) + u':' + two(total / 60 % 60) + u':' + two(total % 60);
    case Pattern::ElapsedHourMinute: // the seconds round into the minutes
        // Adding 30 seconds rounds to the nearest minute, so 90 s shows as "0:02".
        return sign + lead((total + 30) / 3600) + u':' + two((total + 30) / 60 % 60);
    case Pattern::ElapsedHour:
        // Adding 1800 seconds rounds to the nearest hour.
        return sign + lead((total + 1800) / 3600);
    case Pattern::ElapsedMinuteSecond:
        return sign + lead(total / 60) + u':' + two(total % 60);
    case Pattern::ElapsedMinute:
        return sign + lead((total + 30) / 60);
    case Pattern::ElapsedSecond:
        return sign + lead(total);
    // Patterns that are not elapsed times give an empty string.
    default:
        return QString();
    }
}

QString dateTimeText(Pattern pattern, int year, int month, int day, int hour, int minute, int second, int msec)
{
    const auto two = [](int v) { return QString::number(v).rightJustified(2, u'0'); };
    const QString ymd = u"%1-%2-%3"_s.arg(QString::number(year).rightJustified(4, u'0'), two(month), two(day));
    // hour12 maps 0 to 12 and 13 to 1. AM covers hours 0 to 11.
    const int hour12 = hour % 12 == 0 ? 12 : hour % 12;
    const QString ap = hour < 12 ? u"AM"_s : u"PM"_s;
    switch (pattern) {
    case Pattern::None:
        return QString();
    case Pattern::YearMonthDay:
        return ymd;
    case Pattern::MonthDay:
        // Month and day stay unpadded here, so month 3 day 7 gives "3/7".
        return u"%1/%2"_s.arg(month).arg(day);
    case Pattern::YearMonth:
        return u"%1-%2"_s.arg(QString::number(year).rightJustified(4, u'0')).arg(month);
    case Pattern::YearMonthDayHourMinute:
        return u"%1 %2:%3"_s.arg(ymd).arg(hour).arg(two(minute));
    case Pattern::YearMonthDayHourMinuteSecond:
        return u"%1 %2:%3:%4"_s.arg(ymd).arg(hour).arg(two(minute), two(second));
    case Pattern::HourMinuteAmPm:
        return u"%1:%2 %3"_s.arg(hour12).arg(two(minute), ap);
    case Pattern::HourMinuteSecondAmPm:
        return u"%1:%2:%3 %4"_s.arg(hour12).arg(two(minute), two(second), ap);
    case Pattern::HourMinute:
        return u"%1:%2"_s.arg(hour).arg(two(minute));
    case Pattern::HourMinuteSecond:
        return u"%1:%2:%3"_s.arg(hour).arg(two(minute), two(second));
    case Pattern::MinuteSecond:
        return u"%1:%2"_s.arg(two(minute), two(second));
    case Pattern::PaddedHourMinuteSecond:
        return u"%1:%2:%3"_s.arg(two(hour), two(minute), two(second));
    case Pattern::PaddedHourMinuteSecondMilli: {
        // The fraction of the second: 5 ms is .005, 500 ms is .5.
        QString fraction = QString::number(msec).rightJustified(3, u'0');
        // Trailing zeros go but one digit always stays, so 5 ms gives "005" (.005), 500 ms gives
        // "5" and 0 ms gives "0".
        while (fraction.size() > 1 && fraction.endsWith(u'0'))
            fraction.chop(1);
        return u"%1:%2:%3.%4"_s.arg(two(hour), two(minute), two(second), fraction);
    }
    default: // elapsed times are no parts of a date
        break;
    }
    return QString();
}

} // namespace workbook
