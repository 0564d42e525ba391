#pragma once
// How a number cell is shown, decided by its number format: the built-in
// format ids mean the same in every workbook, while a workbook's own formats
// (ids from 164, numbered per file) are judged by their format codes.

#include <QString>

namespace workbook {

// Item types of the cells of a sheet grid: what kind of value a cell holds.
enum ItemType {
    ItemNumber = 1001,
    ItemText = 1002,
    ItemDateTime = 1003,
    ItemDate = 1004,
    ItemTime = 1005,
};

struct NumberDisplay
{
    enum class Kind {
        General, // up to six decimals, trailing zeros dropped
        Fixed, // a fixed number of decimals, optionally grouped by thousands
        Rounded, // rounded to an integer, halves up, optionally grouped
        Date, // the date and time kinds below are shown through `pattern`
        DateTime,
        Time,
    };
    enum class Pattern {
        None,
        YearMonthDay, // yyyy-MM-dd
        MonthDay, // M/d
        YearMonth, // yyyy-M
        YearMonthDayHourMinute, // yyyy-MM-dd h:mm
        YearMonthDayHourMinuteSecond, // yyyy-MM-dd h:mm:ss
        HourMinuteAmPm, // h:mm AP
        HourMinuteSecondAmPm, // h:mm:ss AP
        HourMinute, // h:mm
        HourMinuteSecond, // h:mm:ss
        MinuteSecond, // mm:ss
        PaddedHourMinuteSecond, // hh:mm:ss
        PaddedHourMinuteSecondMilli, // hh:mm:ss.z
        // Elapsed time: the first unit counts every hour (minute, second)
        // since zero, whole days included: [h]:mm:ss, [h]:mm, [h], [mm]:ss, [mm], [ss].
        ElapsedHourMinuteSecond,
        ElapsedHourMinute,
        ElapsedHour,
        ElapsedMinuteSecond,
        ElapsedMinute,
        ElapsedSecond,
    };

    Kind kind = Kind::General;
    int decimals = 0;
    bool grouped = false;
    Pattern pattern = Pattern::None;
    int elapsedWidth = 1; // digits the elapsed unit is padded to: 2 for [hh]

    int itemType() const;
    bool isElapsed() const { return pattern >= Pattern::ElapsedHourMinuteSecond; }
};

// The display of a number format id, with the code the workbook gives for it
// (empty when it gives none).
NumberDisplay numberDisplay(int id, const QString &code);
// The display a format code asks for, whatever its id.
NumberDisplay classifyFormatCode(const QString &code);

// Number texts as the sheet grids show them.
QString generalNumberText(double value);
QString fixedNumberText(double value, int decimals, bool grouped);
QString roundedNumberText(double value, bool grouped);
// A number of days as an elapsed time pattern shows it, rounded to the second.
QString elapsedTimeText(NumberDisplay::Pattern pattern, int width, double days);
// The date and time parts in a pattern of NumberDisplay.
QString dateTimeText(NumberDisplay::Pattern pattern, int year, int month, int day, int hour, int minute,
                     int second, int msec);

} // namespace workbook
