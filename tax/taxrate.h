#pragma once
// The seven-bracket table of the wage tax, one instance for the process.
// Filled once at start-up and read-only afterwards, so calculation threads
// read it without locks and TaxItem::bracket may point at its rows.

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

class TaxRateTable
{
public:
    static TaxRateTable &instance();

    bool isEmpty() const { return !m_filled.load(std::memory_order_acquire); }
    std::span<const TaxRate> rows() const;

    // The highest row whose lower bound is strictly below v; null for v ≤ 0
    // or while the table is empty.
    const TaxRate *findBracket(qint64 v) const;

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
    std::atomic<bool> m_filled{false};
};

// Fills the table if it is still empty.
void buildRateTable();
