// Cumulative withholding: each month the tax on the year's running totals,
// less what the months before have withheld, never a refund through payroll.

#include "taxcalculator.h"
#include "taxrate.h"

#include <algorithm>

namespace {

// One month's own figures.
struct MonthFigures
{
    qint64 income = 0;
    qint64 insurance = 0;
    qint64 additional = 0;
    qint64 other = 0;
};

qint32 monthOf(const Salary &s)
{
    // A month outside 1…12 is taken at the nearest end, so 0 counts as January and 15 as December.
    return std::clamp(s.cumulative.month, 1, 12);
}

MonthFigures thisMonth(const Salary &s, bool withBonus)
{
    // The bonus joins income only when withBonus is set; insurance and both deductions are always
    // the month's own.
    return {s.grossWage + (withBonus ? amountOf(s.bonus.get()) : 0), s.insurance,
            s.cumulative.additional, s.cumulative.other};
}

YearToDate after(const CumulativeStep &step)
{
    // Withheld becomes everything withheld through this month, so the next step subtracts all of
    // it.
    return {step.income, step.insurance, step.additional, step.other, step.withheldBefore + step.monthTax};
}


CumulativeStep stepOf(const YearToDate &before, const MonthFigures &f, qint32 month,
                      qint64 monthlyDeduction, bool lowIncomeLastYear)
{
    CumulativeStep st;
    st.month = month;
    st.income = before.income + f.income;
    // Under lowIncomeLastYear the flat year figure applies from January on; otherwise month 4
    // deducts four times the monthly exemption.
    st.deduction = lowIncomeLastYear ? TaxCalculator::LowIncomeYearDeduction : monthlyDeduction * month;
    st.insurance = before.insurance + f.insurance;
    st.additional = before.additional + f.additional;
    st.other = before.other + f.other;
    st.taxable = std::max<qint64>(
        st.income - st.deduction - st.insurance - st.additional - st.other, 0);
    st.row = TaxRateTable::instance().findBracket(RateTable::Annual2019, st.taxable);
    st.tax = st.row ? TaxCalculator::bracketTax(*st.row, st.taxable) : 0;
    st.withheldBefore = before.withheld;
    // Payroll never refunds: a running tax of 900 against 1,000 already withheld gives 0 this
    // month, not −100.
    st.monthTax = std::max<qint64>(st.tax - st.withheldBefore, 0);
    return st;
}

} // namespace

QList<CumulativeStep> TaxCalculator::yearSteps(const Salary &s, bool withBonus) const
{
    const qint32 month = monthOf(s);
    const bool repeat = s.cumulative.sameAsThisMonth;
    // With sameAsThisMonth the year restarts in January, each earlier month is taken as equal to
    // this one, and the given totals are ignored.
    YearToDate ytd = repeat ? YearToDate{} : s.cumulative.before;
    QList<CumulativeStep> steps;
    // Steps run to December, from January when projecting and otherwise from this month. Every
    // month takes this month's figures, and only this month gets the bonus.
    for (qint32 k = repeat ? 1 : month; k <= 12; ++k) {
        steps.append(stepOf(ytd, thisMonth(s, withBonus && k == month), k, m_exemption,
                            s.cumulative.lowIncomeLastYear));
        ytd = after(steps.last());
    }
    return steps;
}

CumulativeStep TaxCalculator::cumulativeStep(const Salary &s, bool withBonus) const
{
    const qint32 month = monthOf(s);
    YearToDate ytd = s.cumulative.before;
    if (s.cumulative.sameAsThisMonth) {
        ytd = {};
        for (qint32 k = 1; k < month; ++k)
            ytd = after(stepOf(ytd, thisMonth(s, false), k, m_exemption, s.cumulative.lowIncomeLastYear));
    }
    return stepOf(ytd, thisMonth(s, withBonus), month, m_exemption, s.cumulative.lowIncomeLastYear);
}

BonusComparison TaxCalculator::compareBonus(const Salary &s) const
{
    auto yearTax = [&](bool merged) {
        // The year's tax is everything withheld through December; the loop always yields at least
        // the December step.
        const CumulativeStep last = yearSteps(s, merged).constLast();
        return last.withheldBefore + last.monthTax;
    };
    // Separate means the year without the bonus plus the bonus taxed on its own; merged means the
    // bonus counted in this month's income.
    return {yearTax(false) + separateBonusTax(amountOf(s.bonus.get())), yearTax(true)};
}

void TaxCalculator::computeCumulative(Salary &s) const
{
    if (TaxRateTable::instance().isEmpty())
        return;
    // This month's withholding without the bonus; the merged case below is measured against it.
    const CumulativeStep plain = cumulativeStep(s, false);
    // Earlier months alone can leave tax due in a month without pay.
    if (!s.monthly && plain.monthTax > 0)
        s.monthly = std::make_unique<TaxItem>();
    if (TaxItem *m = s.monthly.get()) {
        m->bracket = plain.row;
        m->tax = plain.monthTax;
        m->afterTax = std::max<qint64>(m->amount - m->tax, 0);
    }
    TaxItem *b = s.bonus.get();
    if (b && s.cumulative.bonusMerged) {
        // The bonus's tax is what it adds to this month's withholding.
        const CumulativeStep merged = cumulativeStep(s, true);
        b->bracket = merged.row;
        // For example, 2,000 due with the bonus merged against 800 without gives the bonus 1,200.
        b->tax = merged.monthTax - plain.monthTax;
        b->afterTax = std::max<qint64>(b->amount - b->tax, 0);
    } else {
        computeBonus(b, s.monthly.get());
    }
}
