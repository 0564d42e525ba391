#include "amountsearch.h"
#include "salary.h"
#include "taxcalculator.h"
#include "taxrate.h"

#include <utility>

AmountSearch::AmountSearch(ItemForward forward, qint64 maxAmount)
    : m_forward(std::move(forward)), m_max(std::max<qint64>(maxAmount, 0))
{
}

void AmountSearch::walkBrackets(qint64 upTo, const std::function<bool(qint64, qint64)> &visit) const
{
    upTo = std::min(upTo, m_max);
    qint64 first = 0;
    while (first <= upTo) {
        // The bracket never falls as the amount grows, so its last amount is
        // found by bisection.
        const qint32 bracket = m_forward(first).bracket;
        qint64 lo = first;
        qint64 hi = m_max;
        if (m_forward(hi).bracket != bracket) {
            while (hi - lo > 1) {
                const qint64 mid = lo + (hi - lo) / 2;
                (m_forward(mid).bracket == bracket ? lo : hi) = mid;
            }
        } else {
            lo = hi;
        }
        if (!visit(first, lo))
            return;
        first = lo + 1;
    }
}

qint64 AmountSearch::firstReaching(qint64 first, qint64 last, qint64 target) const
{
    if (afterTax(last) < target)
        return last + 1;
    qint64 lo = first - 1; // below target, or before the range
    qint64 hi = last;      // reaches target
    while (hi - lo > 1) {
        const qint64 mid = lo + (hi - lo) / 2;
        (afterTax(mid) >= target ? hi : lo) = mid;
    }
    return hi;
}

QList<DeadZone> AmountSearch::zonesUpTo(qint64 upTo) const
{
    QList<DeadZone> zones;
    std::optional<DeadZone> best; // the best amount so far, as bestAmount/bestAfterTax
    walkBrackets(upTo, [&](qint64 first, qint64 last) {
        // Inside a bracket the after-tax amount only grows, so the amounts
        // that leave less than the best below form one run from its start.
        if (best && afterTax(first) < best->bestAfterTax) {
            const qint64 end = firstReaching(first, last, best->bestAfterTax) - 1;
            if (!zones.isEmpty() && zones.last().last == first - 1
                && zones.last().bestAmount == best->bestAmount) {
                zones.last().last = end; // one zone over a whole bracket and on
            } else {
                zones.append({first, end, best->bestAmount, best->bestAfterTax});
            }
        }
        const qint64 top = afterTax(last);
        if (!best || top > best->bestAfterTax)
            best = DeadZone{0, 0, firstReaching(first, last, top), top};
        return true;
    });
    return zones;
}

QList<DeadZone> AmountSearch::deadZones() const
{
    return zonesUpTo(m_max);
}

qint64 AmountSearch::bracketStart(qint64 amount) const
{
    const qint32 bracket = m_forward(amount).bracket;
    qint64 lo = -1; // in a lower bracket, or before 0
    qint64 hi = amount;
    while (hi - lo > 1) {
        const qint64 mid = lo + (hi - lo) / 2;
        (m_forward(mid).bracket == bracket ? hi : lo) = mid;
    }
    return hi;
}

qint64 AmountSearch::mostBelow(qint64 amount) const
{
    // Inside a bracket the after-tax amount never falls, so the most below x
    // within x − 1's bracket is what x − 1 leaves; below that bracket the
    // question repeats.
    qint64 most = -1;
    for (qint64 x = amount; x > 0; x = bracketStart(x - 1))
        most = std::max(most, afterTax(x - 1));
    return most;
}

std::optional<DeadZone> AmountSearch::deadZoneAt(qint64 amount) const
{
    if (amount < 0 || amount > m_max)
        return std::nullopt;
    // Most amounts lie in no zone, and this is the cheap way to tell.
    if (mostBelow(amount) <= afterTax(amount))
        return std::nullopt;
    const QList<DeadZone> zones = zonesUpTo(amount);
    if (!zones.isEmpty() && zones.last().contains(amount))
        return zones.last();
    return std::nullopt;
}

std::optional<qint64> AmountSearch::smallestReaching(qint64 target) const
{
    std::optional<qint64> found;
    walkBrackets(m_max, [&](qint64 first, qint64 last) {
        const qint64 at = firstReaching(first, last, target);
        if (at <= last)
            found = at;
        return !found;
    });
    return found;
}

ItemForward bonusForward(const TaxCalculator &calculator, std::optional<qint64> monthlyAmount)
{
    // Items on the stack: a payroll asks this for every row.
    return [calculator, monthlyAmount](qint64 amount) {
        TaxItem monthly;
        monthly.amount = monthlyAmount.value_or(0);
        TaxItem bonus;
        bonus.amount = amount;
        calculator.computeBonus(&bonus, monthlyAmount ? &monthly : nullptr);
        return ItemOutcome{bonus.afterTax, bonus.bracket ? bonus.bracket->ratePercent : 0};
    };
}

std::optional<DeadZone> bonusDeadZone(const TaxCalculator &calculator, const Salary &salary)
{
    if (!salary.bonus)
        return std::nullopt;
    const TaxItem *monthly = salary.monthly.get();
    const AmountSearch search(
        bonusForward(calculator, monthly ? std::optional(monthly->amount) : std::nullopt));
    return search.deadZoneAt(salary.bonus->amount);
}

ItemForward wageForward(const TaxCalculator &calculator, qint64 insurance)
{
    return [calculator, insurance](qint64 gross) {
        Salary salary;
        salary.setMonthly(gross, insurance, 1);
        calculator.computeMonthly(salary.monthly.get());
        const TaxItem *m = salary.monthly.get();
        if (!m)
            return ItemOutcome{};
        return ItemOutcome{m->afterTax, m->bracket ? m->bracket->ratePercent : 0};
    };
}

NetToGross netToGross(const TaxCalculator &calculator, qint64 wageAfterTax, qint64 insurance,
                      qint64 bonusAfterTax, qint64 maxAmount)
{
    NetToGross answer;
    answer.grossWage = AmountSearch(wageForward(calculator, insurance), maxAmount)
                           .smallestReaching(wageAfterTax);
    if (!answer.grossWage)
        return answer;
    Salary wage;
    wage.setMonthly(*answer.grossWage, insurance, 1);
    const std::optional<qint64> monthlyAmount =
        wage.monthly ? std::optional<qint64>(wage.monthly->amount) : std::nullopt;
    answer.bonus = AmountSearch(bonusForward(calculator, monthlyAmount), maxAmount)
                       .smallestReaching(bonusAfterTax);
    return answer;
}
