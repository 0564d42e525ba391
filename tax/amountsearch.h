#pragma once
// Questions asked backwards of the tax engine: which bonuses leave the
// employee less than a smaller one would (the dead zones above each bracket
// edge), and which gross amount leaves a wanted amount after tax. Nothing here
// knows a rate or a bound: every answer is found by running an item forward
// through the engine, so the answers hold for whatever rules compute it.
// (engine → search → page)

#include "money.h"

#include <QList>
#include <QtGlobal>

#include <functional>
#include <optional>

class Salary;
class TaxCalculator;

// What one amount of an item leaves after tax, and the bracket that applied.
// The bracket is a rank that never falls as the amount grows (the rate will
// do, 0 without a bracket); inside one bracket the after-tax amount must never
// fall as the amount grows. Every progressive table with one quick deduction
// per row has both properties.
struct ItemOutcome
{
    qint64 afterTax = 0;
    qint32 bracket = 0;
};

// Runs one item forward for a pre-tax amount in fen.
using ItemForward = std::function<ItemOutcome(qint64 amount)>;

// Amounts first..last (fen, inclusive) each leave less after tax than
// bestAmount, the smallest amount below them that leaves the most.
struct DeadZone
{
    qint64 first = 0;
    qint64 last = 0;
    qint64 bestAmount = 0;
    qint64 bestAfterTax = 0;

    bool contains(qint64 amount) const { return amount >= first && amount <= last; }
    friend bool operator==(const DeadZone &, const DeadZone &) = default;
};

class AmountSearch
{
public:
    // Searches amounts 0..maxAmount.
    explicit AmountSearch(ItemForward forward, qint64 maxAmount = MaxMoneyFen);

    // Every dead zone, lowest first.
    QList<DeadZone> deadZones() const;
    // The dead zone holding amount, if any; looks no higher than needed.
    std::optional<DeadZone> deadZoneAt(qint64 amount) const;
    // The smallest amount whose after-tax amount is at least target: one fen
    // less leaves less than target. None when even maxAmount falls short.
    // Such an amount is never inside a dead zone.
    std::optional<qint64> smallestReaching(qint64 target) const;

private:
    // Visits the brackets' amount ranges from 0 up to the one holding upTo,
    // each as first..last, until visit returns false.
    void walkBrackets(qint64 upTo, const std::function<bool(qint64, qint64)> &visit) const;
    // Dead zones up to the one holding upTo.
    QList<DeadZone> zonesUpTo(qint64 upTo) const;
    // Inside first..last, where the after-tax amount never falls: the
    // smallest amount reaching target, or last + 1 when none does.
    qint64 firstReaching(qint64 first, qint64 last, qint64 target) const;
    // The smallest amount in the bracket of amount.
    qint64 bracketStart(qint64 amount) const;
    // The most that any amount below amount leaves after tax; −1 below 0.
    qint64 mostBelow(qint64 amount) const;
    qint64 afterTax(qint64 amount) const { return m_forward(amount).afterTax; }

    ItemForward m_forward;
    qint64 m_max;
};

// The annual one-time bonus run forward beside a monthly wage item of the
// given taxable amount (none when monthly is empty), as the calculator
// computes it: the bonus's after-tax amount and rate.
ItemForward bonusForward(const TaxCalculator &calculator, std::optional<qint64> monthlyAmount);
// The dead zone holding the bonus of a salary, beside its wage item, as the
// calculator taxes it; none without a bonus.
std::optional<DeadZone> bonusDeadZone(const TaxCalculator &calculator, const Salary &salary);
// The gross monthly wage run forward with the given insurance: the wage
// item's after-tax amount (gross − insurance − tax) and rate.
ItemForward wageForward(const TaxCalculator &calculator, qint64 insurance);

// The gross wage and bonus that leave the wanted amounts after tax, each the
// smallest that does; the bonus is searched beside the wage found. None for
// a figure that no amount up to the limit reaches.
struct NetToGross
{
    std::optional<qint64> grossWage;
    std::optional<qint64> bonus;
};
NetToGross netToGross(const TaxCalculator &calculator, qint64 wageAfterTax, qint64 insurance,
                      qint64 bonusAfterTax, qint64 maxAmount = MaxMoneyFen);
