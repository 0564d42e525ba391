/*
 * Turns declared items into one monthly deduction in fen. housingAmount maps the single housing
 * choice to a fixed figure, and monthlyTotal adds children, infants, elderly support and
 * continuing education to that figure.
 */
#include "additionaldeductions.h"

#include <algorithm>

qint64 AdditionalDeductions::housingAmount(Housing h)
{
    switch (h) {
    case Housing::LoanInterest:
        return 100000;
    case Housing::RentLargeCity:
        return 150000;
    case Housing::RentMediumCity:
        return 110000;
    case Housing::RentSmallCity:
        return 80000;
    case Housing::None:
        break;
    }
    // Housing::None deducts nothing, and so does any value outside the listed enumerators.
    return 0;
}

qint64 AdditionalDeductions::monthlyTotal() const
{
    qint64 total = PerChild * std::clamp(children, 0, MaxChildren)
        + PerInfant * std::clamp(infants, 0, MaxChildren) + housingAmount(housing);
    if (elderly == Elderly::OnlyChild)
        total += ElderlyOnlyChild;
    else if (elderly == Elderly::Shared)
        total += std::clamp<qint64>(elderlyShare, 0, ElderlyShareLimit);
    if (continuingEducation)
        total += ContinuingEducation;
    return total;
}
