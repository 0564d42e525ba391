#pragma once
// The three sets of wage-tax rules the engine knows, as data: which table
// taxes the month's wages and the bonus, the deduction per month, and the few
// switches on which the computation differs. Everything else is shared.

#include "taxrate.h"

#include <QString>
#include <QtGlobal>
#include <optional>
#include <span>

enum class RuleSet : qint32 {
    Wages2011 = 1,      // September 2011 to September 2018
    Transition2018 = 2, // October to December 2018
    Cumulative2019 = 3, // from 2019, cumulative withholding
};

struct RuleSetInfo
{
    RuleSet id;
    const char16_t *name;        // as the pages show it
    RateTable wageTable;         // the month's wages (rule sets 1 and 2)
    RateTable bonusTable;        // the annual one-time bonus, by its twelfth
    qint64 standardExemption;    // fen per month
    qint64 foreignExemption;     // fen per month, foreign staff
    bool cumulativeWages;        // wages withheld on the year's running totals
    bool exactTwelfth;           // the bonus row by its exact twelfth, else truncated to the fen
    bool bonusTakesWageShortfall; // a wage below the exemption lowers the bonus
    bool annuityTaxed;           // the employer's annuity contribution taxed as a month
};

const RuleSetInfo &ruleSetInfo(RuleSet rules);
// The rule sets in the order the pages offer them.
std::span<const RuleSetInfo> allRuleSets();
// The rule set stored as its number, none for any other number.
std::optional<RuleSet> ruleSetFromNumber(qint64 number);
inline QString ruleSetName(RuleSet rules) { return QString::fromUtf16(ruleSetInfo(rules).name); }
