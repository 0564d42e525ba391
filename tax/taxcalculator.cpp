/*
 * Computes the tax figures of a Salary under the calculator's rule set. computeFigures takes
 * either the cumulative path or the monthly-then-bonus path, then taxes the annuity and fills the
 * totals, and compute also writes a memo. Each item is taxed on a row found in the shared rate
 * table, with bracketTax working in integer fen. An exemption left unused by the wage can lower
 * the bonus under rule sets that allow it, and, after the bonus, the annuity.
 */
#include "taxcalculator.h"
#include "taxrate.h"

#include <cmath>
#include <limits>

qint64 roundHalfUp(double d)
{
    if (std::isnan(d))
        return 0;
    // Halves go up: 2.5 gives 3, and −2.5 gives floor(−2.0) = −2.
    const double r = std::floor(d + 0.5);
    // 2^63 is exactly representable; anything at or beyond it saturates.
    constexpr double limit = 9223372036854775808.0;
    if (r >= limit)
        return std::numeric_limits<qint64>::max();
    // −2^63 itself still fits, so only values below it saturate.
    if (r < -limit)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(r);
}

qint64 TaxCalculator::bracketTax(const TaxRate &row, qint64 v)
{
    // Exact integer arithmetic: a double product would round some true halves
    // down (0.35 × 90 is 31.4999… in binary). The 128-bit product cannot
    // overflow for any 64-bit amount.
    const __int128 product = static_cast<__int128>(row.ratePercent) * v + 50;
    // For example, rate 3 on 150 fen gives 450 + 50 = 500, and 500 / 100 is 5 fen, so 4.5 rounds
    // up.
    __int128 rounded = product / 100;
    // Division truncates toward zero, so a negative remainder needs one step down to reach the
    // floor.
    if (product % 100 < 0)
        --rounded; // floor division, so negative halves also go up
    const __int128 tax = rounded - row.quickDeduction;
    // A negative or small taxable amount yields no tax rather than a refund.
    if (tax <= 0)
        return 0;
    return tax > std::numeric_limits<qint64>::max() ? std::numeric_limits<qint64>::max()
                                                     : static_cast<qint64>(tax);
}

TaxCalculator::TaxCalculator(RuleSet rules, bool foreignStaff)
    : m_rules(rules)
{
    const RuleSetInfo &info = ruleSetInfo(rules);
    m_exemption = foreignStaff ? info.foreignExemption : info.standardExemption;
}

qint64 TaxCalculator::exemptionGap(const TaxItem *monthly) const
{
    const qint64 gap = amountOf(monthly) - m_exemption;
    // For example, a wage amount of 300000 against an exemption of 350000 gives −50000; a missing
    // wage item gives −exemption.
    return gap > 0 ? 0 : gap;
}

void TaxCalculator::computeMonthly(TaxItem *m) const
{
    const TaxRateTable &table = TaxRateTable::instance();
    // With no rate table loaded, the item keeps its earlier results.
    if (!m || table.isEmpty())
        return;
    const qint64 x = m->amount - m_exemption;
    m->bracket = table.findBracket(ruleSetInfo(m_rules).wageTable, x);
    if (m->bracket) {
        m->tax = bracketTax(*m->bracket, x);
        m->afterTax = std::max<qint64>(m->amount - m->tax, 0);
    } else {
        m->tax = 0;
        m->afterTax = m->amount;
    }
}

void TaxCalculator::computeBonus(TaxItem *b, const TaxItem *m) const
{
    const TaxRateTable &table = TaxRateTable::instance();
    if (!b || table.isEmpty())
        return;
    // For example, a gap of −50000 lets a bonus of 100000 be taxed on only 50000.
    const qint64 gap = ruleSetInfo(m_rules).bonusTakesWageShortfall ? exemptionGap(m) : 0;
    const qint64 t = b->amount + gap;
    b->bracket = bonusBracket(t);
    if (b->bracket) {
        b->tax = bracketTax(*b->bracket, t);
        // afterTax is taken from the full bonus, not from the reduced base t.
        b->afterTax = std::max<qint64>(b->amount - b->tax, 0);
    } else {
        // The leftover exemption absorbed the bonus: nothing is taxed and the
        // whole bonus is paid out.
        b->tax = 0;
        b->afterTax = b->amount;
    }
}

const TaxRate *TaxCalculator::bonusBracket(qint64 t) const
{
    const TaxRateTable &table = TaxRateTable::instance();
    const RuleSetInfo &info = ruleSetInfo(m_rules);
    if (info.exactTwelfth)
        return table.findBracketByTwelfth(info.bonusTable, t);
    // The twelfth is truncated: a base of 100001 looks up row 8333; a negative base is looked up
    // at 0.
    return table.findBracket(info.bonusTable, std::max<qint64>(t / 12, 0));
}

qint64 TaxCalculator::separateBonusTax(qint64 bonus, const TaxRate **row) const
{
    const TaxRate *bracket = bonusBracket(bonus);
    if (row)
        *row = bracket;
    return bracket ? bracketTax(*bracket, bonus) : 0;
}

void TaxCalculator::computeAnnuity(TaxItem *a, const TaxItem *b, const TaxItem *m) const
{
    const TaxRateTable &table = TaxRateTable::instance();
    if (!a || table.isEmpty())
        return;
    if (!ruleSetInfo(m_rules).annuityTaxed) {
        // Contributions within the limits are not taxed when paid; an excess
        // belongs to the month's wage and is entered there.
        a->bracket = nullptr;
        a->tax = 0;
        a->afterTax = a->amount;
        return;
    }
    qint64 gap = exemptionGap(m);
    if (b) // the bonus fills the leftover exemption first
        gap = std::min<qint64>(gap + b->amount, 0);
    const qint64 t = a->amount + gap;
    a->bracket = table.findBracket(t); // a whole month's income, not a twelfth
    if (a->bracket) {
        a->tax = bracketTax(*a->bracket, t);
        a->afterTax = std::max<qint64>(a->amount - a->tax, 0);
    } else {
        a->tax = 0;
        a->afterTax = a->amount;
    }
}

void TaxCalculator::computeTotals(Salary &s) const
{
    const qint64 n = s.months;
    const TaxItem *m = s.monthly.get();
    const TaxItem *b = s.bonus.get();
    const TaxItem *a = s.annuity.get();
    const qint64 bonusTax = b ? b->tax : 0;

    // Months multiply the monthly figures; the bonus and annuity count once.
    s.grossWageTotal = s.grossWage * n;
    s.monthlyTaxTotal = (m ? m->tax : 0) * n;
    s.monthlyNetTotal = (m ? m->afterTax : 0) * n;
    s.payableTotal = s.grossWageTotal + amountOf(b);
    s.taxableTotal = amountOf(m) * n + amountOf(b);
    s.taxTotal = s.monthlyTaxTotal + bonusTax + (a ? a->tax : 0);
    // The net total is counted from the taxable amounts, after insurance, and leaves out the
    // annuity and its tax, although taxTotal includes that tax.
    s.netTotal = s.taxableTotal - (s.monthlyTaxTotal + bonusTax);
}

void TaxCalculator::computeFigures(Salary &s) const
{
    if (ruleSetInfo(m_rules).cumulativeWages) {
        computeCumulative(s);
    } else {
        computeMonthly(s.monthly.get());
        computeBonus(s.bonus.get(), s.monthly.get());
    }
    computeAnnuity(s.annuity.get(), s.bonus.get(), s.monthly.get());
    // The totals run last because they read the tax that each item step wrote.
    computeTotals(s);
}

void TaxCalculator::compute(Salary &s) const
{
    computeFigures(s);
    // The memo follows the same path as the figures, so it describes the computation just done.
    if (ruleSetInfo(m_rules).cumulativeWages)
        buildCumulativeMemo(s);
    else
        buildMemo(s);
}
