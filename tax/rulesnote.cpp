#include "rulesnote.h"

using namespace Qt::StringLiterals;

QString appliedRulesNote()
{
    return u"本软件的工资薪金和全年一次性奖金计税规则是2011年9月至2018年9月所属期的规定"
           "（免征额3500元，外籍人员4800元，七级超额累进税率），2018年10月起另有规定；"
           "企业年金的计税规则出自国税函〔2009〕694号，该文件自2014年1月1日起已由财税〔2013〕103号取代。"_s;
}
