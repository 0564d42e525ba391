#pragma once
// One employee's pay as it travels through the tax engine: the figures a page
// enters (input), the three taxed items derived from them, and the results and
// memo that TaxCalculator writes back (compute → display).

#include <QString>
#include <QtGlobal>
#include <memory>

struct TaxRate;

// Under cumulative withholding: this employer's running totals of the months
// of the year before this one. Fen.
struct YearToDate
{
    qint64 income = 0;     // 累计收入
    qint64 insurance = 0;  // 累计专项扣除 (三险一金)
    qint64 additional = 0; // 累计专项附加扣除
    qint64 other = 0;      // 累计其他扣除
    qint64 withheld = 0;   // 累计已预扣预缴税额

    bool operator==(const YearToDate &) const = default;
};

// The month under cumulative withholding: which month, this month's
// deductions beyond 三险一金, and the year so far, either given or taken to
// be this month's figures repeated.
struct CumulativeMonth
{
    qint32 month = 1;            // 1 to 12; others are taken as the nearest
    qint64 additional = 0;       // 专项附加扣除 this month, fen
    qint64 other = 0;            // 其他扣除 this month, fen
    bool sameAsThisMonth = true; // 前几个月与本月相同: `before` is derived, not read
    YearToDate before;
    // Employed here all last year with at most 60,000 yuan: 60,000 is
    // deducted from January on instead of 5,000 a month.
    bool lowIncomeLastYear = false;
    // The bonus added to this month's income instead of taxed on its own.
    bool bonusMerged = false;

    bool operator==(const CumulativeMonth &) const = default;
};

// One taxed income item: the month's wages, the annual one-time bonus or the
// employer-paid enterprise annuity. Amounts in fen.
struct TaxItem
{
    qint64 amount = 0;               // income before tax, never negative
    const TaxRate *bracket = nullptr; // row of the rate table applied last; not owned
    qint64 tax = 0;
    qint64 afterTax = 0;
};

class Salary
{
public:
    Salary() = default;
    // A copy duplicates the items; the bracket pointers are shared since they
    // point into the process-wide rate table.
    Salary(const Salary &other);
    Salary &operator=(const Salary &other);
    Salary(Salary &&) noexcept = default;
    Salary &operator=(Salary &&) noexcept = default;
    ~Salary() = default;

    // Gross wage and insurance both 0 drop the monthly item; otherwise its
    // amount becomes gross wage − insurance, at least 0.
    void setMonthly(qint64 grossWage, qint64 insurance, qint32 months);
    // 0 drops the item; a negative figure keeps an item with amount 0.
    void setBonus(qint64 bonus);
    void setAnnuity(qint64 annuity);

    std::unique_ptr<TaxItem> monthly;
    qint64 grossWage = 0;
    qint64 insurance = 0;
    std::unique_ptr<TaxItem> bonus;
    std::unique_ptr<TaxItem> annuity;
    qint32 months = 1;
    CumulativeMonth cumulative; // read only under cumulative withholding

    qint64 grossWageTotal = 0;
    qint64 monthlyTaxTotal = 0;
    qint64 monthlyNetTotal = 0;
    qint64 payableTotal = 0;   // 应发数合计: wages × months + bonus
    qint64 taxableTotal = 0;   // 应税收入合计
    qint64 taxTotal = 0;       // 缴纳个税合计, annuity tax included
    qint64 netTotal = 0;       // 实发数合计, annuity not included

    QString memo;
};

// Amount of an item that may be absent.
inline qint64 amountOf(const TaxItem *item) { return item ? item->amount : 0; }
