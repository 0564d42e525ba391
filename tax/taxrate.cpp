#include "taxrate.h"

constexpr std::array<TaxRate, 7> TaxRateTable::kRows;

TaxRateTable &TaxRateTable::instance()
{
    static TaxRateTable table;
    return table;
}

std::span<const TaxRate> TaxRateTable::rows() const
{
    if (isEmpty())
        return {};
    return {kRows.data(), kRows.size()};
}

const TaxRate *TaxRateTable::findBracket(qint64 v) const
{
    const auto table = rows();
    for (auto it = table.rbegin(); it != table.rend(); ++it) {
        if (it->lowerBound < v)
            return &*it;
    }
    return nullptr;
}

void buildRateTable()
{
    TaxRateTable::instance().m_filled.store(true, std::memory_order_release);
}
