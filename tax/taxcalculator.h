#pragma once
// Computes the withheld tax of one Salary: monthly wages, then the annual
// one-time bonus, then the enterprise annuity, then the totals and the memo.
// Each page or calculation thread owns its own calculator; its only state is
// the rule set and the exemption, so calculators on different threads never
// interfere.

#include "ruleset.h"
#include "salary.h"

#include <QList>
#include <QtGlobal>

struct TaxRate;

// The 64-bit integer nearest to d, halves toward positive infinity
// (floor(d + 0.5)); values beyond the 64-bit range saturate, NaN gives 0.
qint64 roundHalfUp(double d);

// One month of cumulative withholding, every running total in fen.
struct CumulativeStep
{
    qint32 month = 1;
    qint64 income = 0;     // 累计收入
    qint64 deduction = 0;  // 累计减除费用
    qint64 insurance = 0;  // 累计专项扣除
    qint64 additional = 0; // 累计专项附加扣除
    qint64 other = 0;      // 累计其他扣除
    qint64 taxable = 0;    // 累计预扣预缴应纳税所得额, at least 0
    const TaxRate *row = nullptr;
    qint64 tax = 0;            // 累计应纳税额
    qint64 withheldBefore = 0; // 累计已预扣预缴税额 of the months before
    qint64 monthTax = 0;       // 本月应预扣税额, never negative
};

// The year's tax with the bonus taxed on its own and with it merged into this
// month, the months after this one repeating this month's figures.
struct BonusComparison
{
    qint64 separateYearTax = 0;
    qint64 mergedYearTax = 0;
};

class TaxCalculator
{
public:
    static constexpr qint64 StandardExemption = 350000; // 3500 yuan
    static constexpr qint64 ForeignExemption = 480000;  // 4800 yuan, foreign staff
    static constexpr qint64 LowIncomeYearDeduction = 6000000; // 60,000 yuan from January

    // The rules of September 2011 to September 2018 with this exemption.
    explicit TaxCalculator(qint64 exemption = StandardExemption)
        : m_rules(RuleSet::Wages2011), m_exemption(exemption) {}
    // The rule set's exemption for ordinary or foreign staff.
    TaxCalculator(RuleSet rules, bool foreignStaff);

    RuleSet rules() const { return m_rules; }
    qint64 exemption() const { return m_exemption; }

    // Items, totals and memo.
    void compute(Salary &salary) const;
    // Items and totals without the memo, for callers that never show it.
    void computeFigures(Salary &salary) const;

    // Under cumulative withholding: the first month of the year, with nothing
    // earlier and no deduction beyond 三险一金 (the month on its own, as the
    // amount searches ask for it).
    void computeMonthly(TaxItem *monthly) const;
    void computeBonus(TaxItem *bonus, const TaxItem *monthly) const;
    void computeAnnuity(TaxItem *annuity, const TaxItem *bonus, const TaxItem *monthly) const;
    void computeTotals(Salary &salary) const;
    void buildMemo(Salary &salary) const;

    // Cumulative withholding (rule sets whose wages are withheld on the
    // year's running totals). This month, with or without the bonus in its
    // income; the year before it is salary.cumulative.before or, with
    // sameAsThisMonth, this month's figures repeated.
    CumulativeStep cumulativeStep(const Salary &salary, bool withBonus) const;
    // Every month of the year from the first one computed (January when the
    // earlier months repeat this one, else this month) to December, the later
    // months repeating this month's figures without the bonus.
    QList<CumulativeStep> yearSteps(const Salary &salary, bool withBonus) const;
    BonusComparison compareBonus(const Salary &salary) const;
    // The bonus taxed on its own under the rule set's bonus table.
    qint64 separateBonusTax(qint64 bonus, const TaxRate **row = nullptr) const;

    // rate × v ÷ 100 rounded half up, minus the quick deduction, at least 0.
    static qint64 bracketTax(const TaxRate &row, qint64 v);

private:
    // Monthly amount − exemption when that is negative (the unused part of the
    // exemption, negated), else 0.
    qint64 exemptionGap(const TaxItem *monthly) const;
    const TaxRate *bonusBracket(qint64 taxable) const;
    void computeCumulative(Salary &salary) const;
    void buildCumulativeMemo(Salary &salary) const;

    RuleSet m_rules;
    qint64 m_exemption;
};
