/*
 * Holds the three rule sets as one constant table and looks them up. ruleSetInfo falls back to the
 * first entry for an id not in the table, while ruleSetFromNumber returns none for any number
 * other than 1, 2 or 3.
 */
#include "ruleset.h"

#include <array>

namespace {

// The fields follow RuleSetInfo: the name, the wage and bonus tables, the standard and foreign
// exemptions in fen, then the four switches in declaration order.
constexpr std::array<RuleSetInfo, 3> kRuleSets{{
    {RuleSet::Wages2011, u"2011年9月—2018年9月", RateTable::Monthly2011, RateTable::Monthly2011,
     350000, 480000, false, false, true, true},
    {RuleSet::Transition2018, u"2018年10月—12月", RateTable::Monthly2018, RateTable::Monthly2018,
     500000, 500000, false, true, true, false},
    {RuleSet::Cumulative2019, u"2019年起（累计预扣法）", RateTable::Annual2019, RateTable::Monthly2018,
     500000, 500000, true, true, false, false},
}};

} // namespace

const RuleSetInfo &ruleSetInfo(RuleSet rules)
{
    for (const RuleSetInfo &info : kRuleSets) {
        if (info.id == rules)
            return info;
    }
    return kRuleSets.front();
}

std::span<const RuleSetInfo> allRuleSets()
{
    return kRuleSets;
}

std::optional<RuleSet> ruleSetFromNumber(qint64 number)
{
    for (const RuleSetInfo &info : kRuleSets) {
        if (qint64(info.id) == number)
            return info.id;
    }
    return std::nullopt;
}
