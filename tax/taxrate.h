#pragma once
// The bracket tables of the wage tax, one instance for the process. Filled
// once at start-up and read-only afterwards, so calculation threads read it
// without locks and TaxItem::bracket may point at its rows.

#include <QtGlobal>
#include <array>
#include <atomic>
#include <span>

struct TaxRate
{
    qint32 lowerBound;     // applies to taxable amounts strictly above this, fen
    qint32 ratePercent;
    qint32 quickDeduction; // 速算扣除数, fen
};

// The tables the rule sets use.
enum class RateTable {
    Monthly2011, // seven monthly brackets from 1,500 to 80,000 yuan
    Monthly2018, // the monthly table of the 5,000 yuan deduction
    Annual2019,  // the annual table of cumulative withholding
};

class TaxRateTable
{
public:
    static TaxRateTable &instance();

    bool isEmpty() const { return !m_filled.load(std::memory_order_acquire); }
    // The 2011 monthly table.
    std::span<const TaxRate> rows() const { return rows(RateTable::Monthly2011); }
    std::span<const TaxRate> rows(RateTable table) const;

    // The highest row whose lower bound is strictly below v; null for v ≤ 0
    // or while the table is empty.
    const TaxRate *findBracket(qint64 v) const { return findBracket(RateTable::Monthly2011, v); }
    const TaxRate *findBracket(RateTable table, qint64 v) const;
    // The row that the exact twelfth of v reaches (no truncation to the fen):
    // the highest row whose lower bound × 12 is strictly below v.
    const TaxRate *findBracketByTwelfth(RateTable table, qint64 v) const;

private:
    friend void buildRateTable();
    TaxRateTable() = default;

    // The rows never move: a bracket pointer stays valid for the process.
    static constexpr std::array<TaxRate, 7> kRows{{
        {0, 3, 0},
        {150000, 10, 10500},
        {450000, 20, 55500},
        {900000, 25, 100500},
        {3500000, 30, 275500},
        {5500000, 35, 550500},
        {8000000, 45, 1350500},
    }};
    static constexpr std::array<TaxRate, 7> kMonthly2018{{
        {0, 3, 0},
        {300000, 10, 21000},
        {1200000, 20, 141000},
        {2500000, 25, 266000},
        {3500000, 30, 441000},
        {5500000, 35, 716000},
        {8000000, 45, 1516000},
    }};
    static constexpr std::array<TaxRate, 7> kAnnual2019{{
        {0, 3, 0},
        {3600000, 10, 252000},
        {14400000, 20, 1692000},
        {30000000, 25, 3192000},
        {42000000, 30, 5292000},
        {66000000, 35, 8592000},
        {96000000, 45, 18192000},
    }};
    std::atomic<bool> m_filled{false};
};

// Fills the table if it is still empty.
void buildRateTable();
