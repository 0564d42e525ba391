// The calculation memo (计算过程): the computation of TaxCalculator written out
// step by step with every figure, so that a payroll clerk can check it by hand.

#include "money.h"
#include "taxcalculator.h"
#include "taxrate.h"

#include <initializer_list>

namespace {

// A value for one %n of a memo line: money in fen, a plain integer (a rate in
// percent, a month) or a piece of text.
struct MemoArg
{
    enum Kind { Money, Integer, Text } kind;
    qint64 value = 0;
    // A view, not a copy: the text must outlive the appendLine call that uses it.
    QStringView text = {};
};

MemoArg money(qint64 fen) { return {MemoArg::Money, fen}; }
MemoArg integer(qint64 v) { return {MemoArg::Integer, v}; }
MemoArg text(QStringView t) { return {MemoArg::Text, 0, t}; }
// Without a bracket the memo prints rate 0 and quick deduction 0.
MemoArg rateOf(const TaxRate *row) { return integer(row ? row->ratePercent : 0); }
MemoArg deductionOf(const TaxRate *row) { return money(row ? row->quickDeduction : 0); }

void appendInteger(QString &out, qint64 v)
{
    // Twenty-four characters hold the 19 digits of any qint64 plus a minus sign.
    char buf[24];
    int n = 0;
    const bool negative = v < 0;
    // Negating after the cast to unsigned also gives the magnitude of the smallest qint64, whose
    // negation does not fit a qint64.
    quint64 u = negative ? 0 - static_cast<quint64>(v) : static_cast<quint64>(v);
    do {
        // Digits are written from the end of the buffer backwards: −42 puts '2', then '4', then
        // '-', and appends the last three characters.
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
    // A % as the last character has no digit after it and is copied as it is.
    for (qsizetype i = 0; i + 1 < line.size(); ++i) {
        if (line[i] != u'%')
            continue;
        // Only one digit is read, so %0 and a digit past the argument count stay literal, and %10
        // prints argument 1 followed by 0.
        const int n = line[i + 1].unicode() - '1';
        if (n < 0 || n >= int(args.size()))
            continue;
        // The plain text since the previous placeholder goes out before the argument.
        out.append(line.mid(plain, i - plain));
        const MemoArg &arg = args.begin()[n];
        if (arg.kind == MemoArg::Money)
            appendMoney(out, arg.value);
        else if (arg.kind == MemoArg::Integer)
            appendInteger(out, arg.value);
        else
            out.append(arg.text);
        // Resume after the digit: plain points past it, and ++i together with the loop's own step
        // skips it.
        plain = i + 2;
        ++i;
    }
    out.append(line.mid(plain));
}

// Arguments, in order: taxable amount, rate, quick deduction, tax.
const QStringView kTaxLine =
    u"    【缴纳个税】=应纳税所得额×税率-速算扣除数=%1×%2%-%3=%4元\n";

// The twelfth of a bonus as the memo shows it. Where the row is chosen by the
// exact twelfth, a twelfth that is not a whole fen is marked as rounded, and
// one that rounds down onto the bound of the row it passed says so.
void appendTwelfth(QString &out, qint64 taxable, const TaxRate *row, bool exact)
{
    // The twelfth, rounded by roundHalfUp, is only for display; the row arrives already chosen.
    const qint64 shown = roundHalfUp(double(taxable) / 12.0);
    // Without the exact rule, or when the twelfth is a whole fen, the rounded figure is printed
    // with =.
    if (!exact || taxable % 12 == 0) {
        out += u'=';
        appendMoney(out, shown);
    } else if (row && shown <= row->lowerBound) {
        out += u'>';
        appendMoney(out, row->lowerBound);
    } else {
        out += u'≈';
        appendMoney(out, shown);
    }
}

void appendTotals(QString &out, const Salary &s)
{
    // Prints the totals already stored on the salary; nothing is summed here.
    appendLine(out, u"合计\n");
    appendLine(out, u"    【应发数合计】=%1元\n", {money(s.payableTotal)});
    appendLine(out, u"    【缴纳个税合计】=%1元\n", {money(s.taxTotal)});
    appendLine(out, u"    【实发数合计】=%1元\n", {money(s.netTotal)});
}

// The annuity under the rules since 2014: nothing to tax when paid.
void appendUntaxedAnnuity(QString &out, int section, const TaxItem &a)
{
    appendLine(out, u"%1、年金(企业缴费部分)\n", {integer(section)});
    appendLine(out, u"    【企业年金】=%1元，规定标准以内的企业缴费计入个人账户时暂不缴纳个人所得税，"
                    u"超过标准的部分应并入当月工资薪金所得\n",
               {money(a.amount)});
    appendLine(out, u"    【缴纳个税】=%1元\n", {money(a.tax)});
}

const QStringView kAnnuityNote =
    u"财税〔2013〕103号规定：企业和事业单位根据国家有关政策规定的办法和标准，为在本单位任职或者受雇的全体职工"
    u"缴付的企业年金或职业年金单位缴费部分，在计入个人账户时，个人暂不缴纳个人所得税；超过规定标准缴付的部分，"
    u"应并入个人当期的工资、薪金所得，依法计征个人所得税。";

// The notes of the memo, numbered as they are added.
class Notes
{
public:
    // Holds a reference to out, so a Notes must not outlive that string. The 说明 heading is written
    // once, before the first note, and notes are numbered from 1.
    explicit Notes(QString &out) : m_out(out) {}
    void add(QStringView note)
    {
        if (m_count == 0)
            appendLine(m_out, u"\n说明：\n");
        appendLine(m_out, u"    %1、%2\n\n", {integer(++m_count), text(note)});
    }

private:
    QString &m_out;
    int m_count = 0;
};

} // namespace

void TaxCalculator::buildMemo(Salary &s) const
{
    // Prints the figures the calculator already left on the items, so it must run after they are
    // computed; only the wage inputs and totals come from the salary itself.
    const TaxItem *m = s.monthly.get();
    const TaxItem *b = s.bonus.get();
    const TaxItem *a = s.annuity.get();
    const qint64 e = m_exemption;
    const TaxRate *mRow = m ? m->bracket : nullptr;
    const RuleSetInfo &info = ruleSetInfo(m_rules);
    // The 2011 rules call the monthly allowance an exemption, the later ones a deduction.
    const QStringView term = info.id == RuleSet::Wages2011 ? u"免征额" : u"减除费用";

    // x is the monthly taxable amount less the allowance; a negative x is the allowance left
    // unused. For example, amount 300,000 with e 350,000 gives taxable 0 and gap −50,000.
    const qint64 x = amountOf(m) - e;
    const qint64 taxableMonthly = x > 0 ? x : 0;
    const qint64 gap = x < 0 ? x : 0;

    QString out;
    // Only a capacity hint; the string grows past it if needed.
    out.reserve(a ? 1024 : 512);

    appendLine(out, u"1、月应发工资\n");
    appendLine(out, u"    【月应税收入】=月应发工资-三险一金=%1-%2=%3元\n",
               {money(s.grossWage), money(s.insurance), money(amountOf(m))});
    appendLine(out, u"    【应纳税所得额】=月应税收入-%1=%2-%3=%4元\n",
               {text(term), money(amountOf(m)), money(e), money(taxableMonthly)});
    appendLine(out, u"        适用税率%1% 速算扣除数%2\n", {rateOf(mRow), deductionOf(mRow)});
    appendLine(out, kTaxLine,
               {money(taxableMonthly), rateOf(mRow), deductionOf(mRow), money(m ? m->tax : 0)});

    const qint64 bonusAmount = amountOf(b);
    if (b) {
        qint64 bonusTaxable = bonusAmount > 0 ? bonusAmount : 0;
        // The unused allowance is taken from the bonus first: a 100,000 bonus with a −50,000 gap
        // is taxed on 50,000, and a 30,000 bonus on 0.
        if (gap < 0)
            bonusTaxable = std::max<qint64>(bonusTaxable + gap, 0);
        const TaxRate *row = b->bracket;

        appendLine(out, u"2、年终奖金\n");
        if (gap < 0)
            appendLine(out, u"    【应纳税所得额】=年终奖金-(%1-月应税收入)=%2-(%3-%4)=%5元\n",
                       {text(term), money(bonusAmount), money(e), money(amountOf(m)), money(bonusTaxable)});
        else
            appendLine(out, u"    【应纳税所得额】=年终奖金=%1=%2元\n",
                       {money(bonusAmount), money(bonusTaxable)});
        appendLine(out, u"        应纳税所得额÷12=%1÷12", {money(bonusTaxable)});
        // Whether the twelfth carries ≈ or > depends on the rule set's exactTwelfth.
        appendTwelfth(out, bonusTaxable, row, info.exactTwelfth);
        appendLine(out, u"元 适用税率%1% 速算扣除数%2\n", {rateOf(row), deductionOf(row)});
        appendLine(out, kTaxLine,
                   {money(bonusTaxable), rateOf(row), deductionOf(row), money(b->tax)});
    }

    // Rule sets that leave the annuity untaxed show it in its own section with no rate lines; the
    // section number depends on whether a bonus section came before.
    if (a && !info.annuityTaxed) {
        appendUntaxedAnnuity(out, b ? 3 : 2, *a);
    } else if (a) {
        // Whatever gap the bonus did not fill falls on the annuity: a gap of −50,000 and a bonus
        // of 30,000 leave −20,000, so an annuity of 100,000 is taxed on 80,000. A gap the bonus
        // overfills turns positive, and the whole annuity is taxed.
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

    appendTotals(out, s);

    // The 2011 rules print their three fixed notes only with an annuity. The other rule sets
    // always print the 2018 note, then the bonus and annuity notes when those items exist.
    if (info.id == RuleSet::Wages2011) {
        if (a) {
            appendLine(out, u"\n说明：\n");
            appendLine(out, u"    1、国税函[2009]694号第六条规定：企业年金是指企业及其职工按照《企业年金试行办法》的规定，"
                            u"在依法参加基本养老保险的基础上，自愿建立的补充养老保险。对个人取得本通知 规定之外的其他补充养老保险收入，"
                            u"应全额并入当月工资、薪金所得依法征收个人所得税。 \n\n");
            appendLine(out, u"    2、在雇员当月工资薪金所得低于税法规定的费用扣除额时，若同时存在年金和全年一次性奖金的情况，"
                            u"我们先用“全年一次性奖金”补差额，不足部分再考虑用年金方式计算。 \n\n");
            appendLine(out, u"    3、由于年金的缴费部分不计算在雇员的应发工资中，所以应发数合计和实发数合计中均不包括年金。\n\n");
        }
    } else {
        Notes notes(out);
        notes.add(u"财税〔2018〕98号规定：2018年10月1日至12月31日，纳税人的工资、薪金所得，先行以每月收入额减除费用五千元"
                  u"以及专项扣除后的余额为应纳税所得额，依照个人所得税税率表（按月换算后）计算缴纳税款。");
        if (b)
            notes.add(u"全年一次性奖金按国税发〔2005〕9号的办法计税：当月工资薪金所得低于减除费用的，先用奖金补足差额，"
                      u"再除以12个月，按其商数依照按月换算后的税率表确定适用税率和速算扣除数。");
        if (a)
            notes.add(kAnnuityNote);
    }

    // Replaces any earlier memo on the salary.
    s.memo = std::move(out);
}

void TaxCalculator::buildCumulativeMemo(Salary &s) const
{
    const TaxItem *m = s.monthly.get();
    const TaxItem *b = s.bonus.get();
    const TaxItem *a = s.annuity.get();
    const CumulativeMonth &c = s.cumulative;
    // The step is recomputed from the salary, without the bonus, in the same way computeCumulative
    // does it.
    const CumulativeStep st = cumulativeStep(s, false);
    // The totals before this month are the step's totals less this month's own figures, which
    // works whether those totals were given or projected from this month.
    const YearToDate before{st.income - s.grossWage, st.insurance - s.insurance,
                            st.additional - c.additional, st.other - c.other, st.withheldBefore};

    QString out;
    out.reserve(2048);

    appendLine(out, u"1、月应发工资（累计预扣法，第%1个月）\n", {integer(st.month)});
    appendLine(out, u"    【月应税收入】=月应发工资-三险一金=%1-%2=%3元\n",
               {money(s.grossWage), money(s.insurance), money(amountOf(m))});
    // Earlier months' withholding is explained only when those months were projected.
    if (st.month > 1 && c.sameAsThisMonth)
        appendLine(out, u"    前%1个月按与本月相同的收入和扣除计算，已预扣税额%2元\n",
                   {integer(st.month - 1), money(before.withheld)});
    appendLine(out, u"    【累计收入】=前几个月累计收入+本月收入=%1+%2=%3元\n",
               {money(before.income), money(s.grossWage), money(st.income)});
    // Under lowIncomeLastYear the deduction is the flat year figure, so no monthly multiplication
    // is shown.
    if (c.lowIncomeLastYear)
        appendLine(out, u"    【累计减除费用】=%1元（上年度工资薪金收入不超过6万元，自1月份起按全年6万元扣除）\n",
                   {money(st.deduction)});
    else
        appendLine(out, u"    【累计减除费用】=%1×%2=%3元\n",
                   {money(m_exemption), integer(st.month), money(st.deduction)});
    appendLine(out, u"    【累计专项扣除】=%1+%2=%3元\n",
               {money(before.insurance), money(s.insurance), money(st.insurance)});
    appendLine(out, u"    【累计专项附加扣除】=%1+%2=%3元\n",
               {money(before.additional), money(c.additional), money(st.additional)});
    appendLine(out, u"    【累计其他扣除】=%1+%2=%3元\n",
               {money(before.other), money(c.other), money(st.other)});
    appendLine(out, u"    【累计预扣预缴应纳税所得额】=累计收入-累计减除费用-累计专项扣除-累计专项附加扣除-累计其他扣除"
                    u"=%1-%2-%3-%4-%5=%6元\n",
               {money(st.income), money(st.deduction), money(st.insurance), money(st.additional),
                money(st.other), money(st.taxable)});
    appendLine(out, u"        适用预扣率%1% 速算扣除数%2\n", {rateOf(st.row), deductionOf(st.row)});
    appendLine(out, u"    【累计应纳税额】=累计预扣预缴应纳税所得额×预扣率-速算扣除数=%1×%2%-%3=%4元\n",
               {money(st.taxable), rateOf(st.row), deductionOf(st.row), money(st.tax)});
    // A running tax below what was already withheld makes monthTax 0, and the line says so instead
    // of printing a negative figure.
    if (st.tax < st.withheldBefore)
        appendLine(out, u"    【本月应预扣税额】=累计应纳税额-累计已预扣税额=%1-%2，为负数，不退税，本月为0元\n",
                   {money(st.tax), money(st.withheldBefore)});
    else
        appendLine(out, u"    【本月应预扣税额】=累计应纳税额-累计已预扣税额=%1-%2=%3元\n",
                   {money(st.tax), money(st.withheldBefore), money(st.monthTax)});

    if (b) {
        const qint64 bonus = b->amount;
        appendLine(out, c.bonusMerged ? u"2、年终奖金（并入当月工资）\n" : u"2、年终奖金（单独计税）\n");
        if (c.bonusMerged) {
            // Recomputed with the bonus; its month tax less the plain month tax is the bonus's
            // tax, as computeCumulative stores it.
            const CumulativeStep merged = cumulativeStep(s, true);
            appendLine(out, u"    【累计预扣预缴应纳税所得额】=%1+年终奖金%2=%3元\n",
                       {money(st.taxable), money(bonus), money(merged.taxable)});
            appendLine(out, u"        适用预扣率%1% 速算扣除数%2\n", {rateOf(merged.row), deductionOf(merged.row)});
            appendLine(out, u"    【累计应纳税额】=%1×%2%-%3=%4元\n",
                       {money(merged.taxable), rateOf(merged.row), deductionOf(merged.row), money(merged.tax)});
            appendLine(out, u"    【年终奖金应预扣税额】=并入后本月应预扣税额-未并入时本月应预扣税额=%1-%2=%3元\n",
                       {money(merged.monthTax), money(st.monthTax), money(b->tax)});
        } else {
            const TaxRate *row = b->bracket;
            appendLine(out, u"    【应纳税所得额】=年终奖金=%1元\n", {money(bonus)});
            appendLine(out, u"        年终奖金÷12=%1÷12", {money(bonus)});
            // The separately taxed bonus is always marked by the exact twelfth.
            appendTwelfth(out, bonus, row, true);
            appendLine(out, u"元 按月换算后的税率表 适用税率%1% 速算扣除数%2\n", {rateOf(row), deductionOf(row)});
            appendLine(out, kTaxLine, {money(bonus), rateOf(row), deductionOf(row), money(b->tax)});
        }
        // Both totals assume every later month equals this one, as the line's own wording states.
        const BonusComparison cmp = compareBonus(s);
        appendLine(out, u"    【全年个税比较】（以后各月与本月相同）单独计税%1元，并入当月工资%2元",
                   {money(cmp.separateYearTax), money(cmp.mergedYearTax)});
        if (cmp.separateYearTax < cmp.mergedYearTax)
            appendLine(out, u"，单独计税少缴%1元\n", {money(cmp.mergedYearTax - cmp.separateYearTax)});
        else if (cmp.mergedYearTax < cmp.separateYearTax)
            appendLine(out, u"，并入当月工资少缴%1元\n", {money(cmp.separateYearTax - cmp.mergedYearTax)});
        else
            appendLine(out, u"，两种方式相同\n");
    }

    // The cumulative memo always shows the annuity as untaxed, whatever the rule set.
    if (a)
        appendUntaxedAnnuity(out, b ? 3 : 2, *a);

    appendTotals(out, s);

    // The 61号 note always comes first; the others follow when their conditions hold.
    Notes notes(out);
    notes.add(u"国家税务总局公告2018年第61号规定：扣缴义务人向居民个人支付工资、薪金所得时，按照累计预扣法计算预扣税款，"
              u"并按月办理扣缴申报。本期应预扣预缴税额=（累计预扣预缴应纳税所得额×预扣率-速算扣除数）-累计减免税额-"
              u"累计已预扣预缴税额，余额为负值时，暂不退税。");
    if (c.lowIncomeLastYear)
        notes.add(u"国家税务总局公告2020年第19号规定：上一完整纳税年度各月均在同一单位扣缴申报了工资薪金所得个人所得税"
                  u"且全年工资薪金收入不超过6万元的居民个人，扣缴义务人在预扣预缴本年度工资薪金所得个人所得税时，"
                  u"累计减除费用自1月份起直接按照全年6万元计算扣除。");
    if (b)
        notes.add(u"财政部 税务总局公告2023年第30号规定：全年一次性奖金可以不并入当年综合所得，以全年一次性奖金收入"
                  u"除以12个月得到的数额，按照按月换算后的综合所得税率表，确定适用税率和速算扣除数，单独计算纳税；"
                  u"也可以选择并入当年综合所得计算纳税。执行至2027年12月31日。");
    if (a)
        notes.add(kAnnuityNote);

    s.memo = std::move(out);
}
