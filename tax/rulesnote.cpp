/*
 * Builds fixed explanatory text: the names of all rule sets, taken from allRuleSets and joined
 * with "、", followed by the 2011 note.
 */
#include "rulesnote.h"
#include "ruleset.h"

#include <QStringList>

using namespace Qt::StringLiterals;

QString wages2011RulesNote()
{
    return u"2011年9月至2018年9月所属期的规定：工资薪金和全年一次性奖金按免征额3500元（外籍人员4800元）"
           "和七级超额累进税率计税，2018年10月起另有规定；企业年金的计税规则出自国税函〔2009〕694号，"
           "该文件自2014年1月1日起已由财税〔2013〕103号取代。"_s;
}

QString appliedRulesNote()
{
    QStringList periods;
    for (const RuleSetInfo &rules : allRuleSets())
        periods << QString::fromUtf16(rules.name);
    return u"计税规则可按所属期选择：%1。"_s.arg(periods.join(u"、"_s)) + wages2011RulesNote();
}
