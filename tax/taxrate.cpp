/*
 * Keeps one process-wide TaxRateTable and looks up wage-tax brackets in one of three constant
 * tables. rows() returns no rows until buildRateTable sets the filled flag with release ordering,
 * which isEmpty reads with acquire ordering. Both finders go through the chosen rows from the
 * highest lower bound down.
 */
#include "taxrate.h"

constexpr std::array<TaxRate, 7> TaxRateTable::kRows;
constexpr std::array<TaxRate, 7> TaxRateTable::kMonthly2018;
constexpr std::array<TaxRate, 7> TaxRateTable::kAnnual2019;

TaxRateTable &TaxRateTable::instance()
{
    static TaxRateTable table;
    return table;
}

std::span<const TaxRate> TaxRateTable::rows(RateTable table) const
{
    if (isEmpty())
        return {};
    switch (table) {
    case RateTable::Monthly2018:
        return kMonthly2018;
    case RateTable::Annual2019:
        return kAnnual2019;
    case RateTable::Monthly2011:
        break;
    }
    return kRows;
}

const TaxRate *TaxRateTable::findBracket(RateTable table, qint64 v) const
{
    const auto all = rows(table);
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        if (it->lowerBound < v)
            return &*it;
    }
    return nullptr;
}

const TaxRate *TaxRateTable::findBracketByTwelfth(RateTable table, qint64 v) const
{
    const auto all = rows(table);
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        // Multiplying the bound avoids rounding v/12. For kRows, 150000 × 12 = 1800000, so v =
        // 1800001 reaches the 10% row and v = 1800000 stays at 3%. The bound is widened to qint64
        // first.
        if (qint64(it->lowerBound) * 12 < v)
            return &*it;
    }
    return nullptr;
}

void buildRateTable()
{
    TaxRateTable::instance().m_filled.store(true, std::memory_order_release);
}
