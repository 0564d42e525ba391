// The calculation memo (计算过程): the computation of TaxCalculator written out
// step by step with every figure, so that a payroll clerk can check it by hand.

#include "money.h"
#include "taxcalculator.h"
#include "taxrate.h"

#include <initializer_list>

namespace {

// A value for one %n of a memo line: money in fen or a rate in percent.
struct MemoArg
{
    bool isMoney;
    qint64 value;
};

MemoArg money(qint64 fen) { return {true, fen}; }
MemoArg rateOf(const TaxRate *row) { return {false, row ? row->ratePercent : 0}; }
MemoArg deductionOf(const TaxRate *row) { return money(row ? row->quickDeduction : 0); }

void appendInteger(QString &out, qint64 v)
{
    char buf[24];
    int n = 0;
    const bool negative = v < 0;
    quint64 u = negative ? 0 - static_cast<quint64>(v) : static_cast<quint64>(v);
    do {
        buf[sizeof buf - 1 - n++] = char('0' + u % 10);
        u /= 10;
    } while (u);
    if (negative)
        buf[sizeof buf - 1 - n++] = '-';
    out.append(QLatin1StringView(buf + sizeof buf - n, n));
}

// Appends a memo line, replacing %1…%9 by the arguments in order. A % that is
// not followed by a digit stays as it is ("适用税率%1%" prints "适用税率3%").
void appendLine(QString &out, QStringView line, std::initializer_list<MemoArg> args = {})
{
    qsizetype plain = 0;
    for (qsizetype i = 0; i + 1 < line.size(); ++i) {
        if (line[i] != u'%')
            continue;
        const int n = line[i + 1].unicode() - '1';
        if (n < 0 || n >= int(args.size()))
            continue;
        out.append(line.mid(plain, i - plain));
        const MemoArg &arg = args.begin()[n];
        if (arg.isMoney)
            appendMoney(out, arg.value);
        else
            appendInteger(out, arg.value);
        plain = i + 2;
        ++i;
    }
    out.append(line.mid(plain));
}

const QStringView kTaxLine =
    u"    【缴纳个税】=应纳税所得额×税率-速算扣除数=%1×%2%-%3=%4元\n";

} // namespace

void TaxCalculator::buildMemo(Salary &s) const
{
    const TaxItem *m = s.monthly.get();
    const TaxItem *b = s.bonus.get();
    const TaxItem *a = s.annuity.get();
    const qint64 e = m_exemption;
    const TaxRate *mRow = m ? m->bracket : nullptr;

    const qint64 x = amountOf(m) - e;
    const qint64 taxableMonthly = x > 0 ? x : 0;
    const qint64 gap = x < 0 ? x : 0;

    QString out;
    out.reserve(a ? 1024 : 512);

    appendLine(out, u"1、月应发工资\n");
    appendLine(out, u"    【月应税收入】=月应发工资-三险一金=%1-%2=%3元\n",
               {money(s.grossWage), money(s.insurance), money(amountOf(m))});
    appendLine(out, u"    【应纳税所得额】=月应税收入-免征额=%1-%2=%3元\n",
               {money(amountOf(m)), money(e), money(taxableMonthly)});
    appendLine(out, u"        适用税率%1% 速算扣除数%2\n", {rateOf(mRow), deductionOf(mRow)});
    appendLine(out, kTaxLine,
               {money(taxableMonthly), rateOf(mRow), deductionOf(mRow), money(m ? m->tax : 0)});

    const qint64 bonusAmount = amountOf(b);
    if (b) {
        qint64 bonusTaxable = bonusAmount > 0 ? bonusAmount : 0;
        if (gap < 0)
            bonusTaxable = std::max<qint64>(bonusTaxable + gap, 0);
        const qint64 bonusTwelfth = roundHalfUp(double(bonusTaxable) / 12.0);
        const TaxRate *row = b->bracket;

        appendLine(out, u"2、年终奖金\n");
        if (gap < 0)
            appendLine(out, u"    【应纳税所得额】=年终奖金-(免征额-月应税收入)=%1-(%2-%3)=%4元\n",
                       {money(bonusAmount), money(e), money(amountOf(m)), money(bonusTaxable)});
        else
            appendLine(out, u"    【应纳税所得额】=年终奖金=%1=%2元\n",
                       {money(bonusAmount), money(bonusTaxable)});
        appendLine(out, u"        应纳税所得额÷12=%1÷12=%2元 适用税率%3% 速算扣除数%4\n",
                   {money(bonusTaxable), money(bonusTwelfth), rateOf(row), deductionOf(row)});
        appendLine(out, kTaxLine,
                   {money(bonusTaxable), rateOf(row), deductionOf(row), money(b->tax)});
    }

    if (a) {
        const qint64 remaining = (b && bonusAmount > 0) ? gap + bonusAmount : gap;
        qint64 annuityTaxable = a->amount;
        if (remaining < 0)
            annuityTaxable = std::max<qint64>(a->amount + remaining, 0);
        const TaxRate *row = a->bracket;

        appendLine(out, b ? u"3、年金(企业缴费部分)\n" : u"2、年金(企业缴费部分)\n");
        if (remaining < 0)
            appendLine(out,
                       u"    【应纳税所得额】=企业年金-(免征额-月应税收入-年终奖金)=%1-(%2-%3-%4)=%5元\n",
                       {money(a->amount), money(e), money(std::max<qint64>(amountOf(m), 0)),
                        money(std::max<qint64>(bonusAmount, 0)), money(annuityTaxable)});
        else
            appendLine(out, u"    【应纳税所得额】=企业年金=%1元\n", {money(annuityTaxable)});
        appendLine(out, u"        适用税率%1% 速算扣除数%2\n", {rateOf(row), deductionOf(row)});
        appendLine(out, kTaxLine,
                   {money(annuityTaxable), rateOf(row), deductionOf(row), money(a->tax)});
    }

    appendLine(out, u"合计\n");
    appendLine(out, u"    【应发数合计】=%1元\n", {money(s.payableTotal)});
    appendLine(out, u"    【缴纳个税合计】=%1元\n", {money(s.taxTotal)});
    appendLine(out, u"    【实发数合计】=%1元\n", {money(s.netTotal)});

    if (a) {
        appendLine(out, u"\n说明：\n");
        appendLine(out, u"    1、国税函[2009]694号第六条规定：企业年金是指企业及其职工按照《企业年金试行办法》的规定，"
                        u"在依法参加基本养老保险的基础上，自愿建立的补充养老保险。对个人取得本通知 规定之外的其他补充养老保险收入，"
                        u"应全额并入当月工资、薪金所得依法征收个人所得税。 \n\n");
        appendLine(out, u"    2、在雇员当月工资薪金所得低于税法规定的费用扣除额时，若同时存在年金和全年一次性奖金的情况，"
                        u"我们先用“全年一次性奖金”补差额，不足部分再考虑用年金方式计算。 \n\n");
        appendLine(out, u"    3、由于年金的缴费部分不计算在雇员的应发工资中，所以应发数合计和实发数合计中均不包括年金。\n\n");
    }

    s.memo = std::move(out);
}
