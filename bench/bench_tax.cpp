// Throughput of the tax engine on one thread: N generated salaries computed
// with and without the memo, and the peak memory of the process.
//   bench_tax [N]    (default 1,000,000)

#include "salary.h"
#include "taxcalculator.h"
#include "taxrate.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include <sys/resource.h>

namespace {

struct Pay
{
    qint64 gross, insurance, bonus, annuity;
    bool foreign;
};

// A realistic mix: wages from below the exemption to executive pay, about a
// third with a bonus, one in ten with an annuity, one in twenty foreign staff.
std::vector<Pay> generate(size_t n)
{
    std::mt19937_64 rng(20261212);
    std::lognormal_distribution<double> wage(std::log(800000.0), 0.8);
    std::uniform_int_distribution<int> percent(0, 99);
    std::vector<Pay> pays(n);
    for (Pay &p : pays) {
        p.gross = qint64(wage(rng));
        p.insurance = p.gross * (8 + percent(rng) % 15) / 100;
        p.bonus = percent(rng) < 33 ? p.gross * (1 + percent(rng) % 6) : 0;
        p.annuity = percent(rng) < 10 ? p.gross / 12 : 0;
        p.foreign = percent(rng) < 5;
    }
    return pays;
}

long peakKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

template <typename Fn>
double recordsPerSecond(const std::vector<Pay> &pays, Fn computeOne, qint64 *checksum)
{
    const TaxCalculator standard(TaxCalculator::StandardExemption);
    const TaxCalculator foreign(TaxCalculator::ForeignExemption);
    const auto start = std::chrono::steady_clock::now();
    for (const Pay &p : pays) {
        Salary s;
        s.setMonthly(p.gross, p.insurance, 1);
        s.setBonus(p.bonus);
        s.setAnnuity(p.annuity);
        computeOne(p.foreign ? foreign : standard, s);
        *checksum += s.taxTotal + s.memo.size();
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    return double(pays.size()) / elapsed.count();
}

} // namespace

int main(int argc, char **argv)
{
    const size_t n = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1000000;
    buildRateTable();
    const std::vector<Pay> pays = generate(n);

    qint64 checksum = 0;
    const double figures = recordsPerSecond(
        pays, [](const TaxCalculator &c, Salary &s) { c.computeFigures(s); }, &checksum);
    const double withMemo = recordsPerSecond(
        pays, [](const TaxCalculator &c, Salary &s) { c.compute(s); }, &checksum);

    std::printf("tax engine, %zu records, one thread\n", n);
    std::printf("  without memo: %12.0f records/s (target 5,000,000)\n", figures);
    std::printf("  with memo:    %12.0f records/s (target 300,000)\n", withMemo);
    std::printf("  peak memory:  %12ld KiB\n", peakKiB());
    std::printf("  checksum:     %lld\n", static_cast<long long>(checksum));
    return 0;
}
