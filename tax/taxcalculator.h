#pragma once
// Computes the withheld tax of one Salary: monthly wages, then the annual
// one-time bonus, then the enterprise annuity, then the totals and the memo.
// Each page or calculation thread owns its own calculator; the only state is
// the exemption, so calculators on different threads never interfere.

#include "salary.h"

#include <QtGlobal>

struct TaxRate;

// The 64-bit integer nearest to d, halves toward positive infinity
// (floor(d + 0.5)); values beyond the 64-bit range saturate, NaN gives 0.
qint64 roundHalfUp(double d);

class TaxCalculator
{
public:
    static constexpr qint64 StandardExemption = 350000; // 3500 yuan
    static constexpr qint64 ForeignExemption = 480000;  // 4800 yuan, foreign staff

    explicit TaxCalculator(qint64 exemption = StandardExemption) : m_exemption(exemption) {}

    qint64 exemption() const { return m_exemption; }

    // Items, totals and memo.
    void compute(Salary &salary) const;
    // Items and totals without the memo, for callers that never show it.
    void computeFigures(Salary &salary) const;

    void computeMonthly(TaxItem *monthly) const;
    void computeBonus(TaxItem *bonus, const TaxItem *monthly) const;
    void computeAnnuity(TaxItem *annuity, const TaxItem *bonus, const TaxItem *monthly) const;
    void computeTotals(Salary &salary) const;
    void buildMemo(Salary &salary) const;

    // rate × v ÷ 100 rounded half up, minus the quick deduction, at least 0.
    static qint64 bracketTax(const TaxRate &row, qint64 v);

private:
    // Monthly amount − exemption when that is negative (the unused part of the
    // exemption, negated), else 0.
    qint64 exemptionGap(const TaxItem *monthly) const;

    qint64 m_exemption;
};
