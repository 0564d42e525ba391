/*
 * Expands the {{…}} markers of a help source into figures from the tax engine. Markers are handled
 * in document order: an "example:" or "netToGross:" marker computes a Salary and stores it under
 * its name, and leaves no text behind. A later "name.figure" marker reads an amount, a rate or a
 * whole table from that stored example. Other markers insert rate tables or exemption amounts. Any
 * failure stops the expansion with the line number of the marker.
 */
#include "lawfigures.h"

#include "amountsearch.h"
#include "money.h"
#include "taxcalculator.h"
#include "taxrate.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

// Settings every "example:" needs, each parsed as an amount, the exemption included.
const QStringList kInputs = {u"gross"_s, u"insurance"_s, u"bonus"_s, u"annuity"_s, u"exemption"_s};
// Exactly these settings, no more and no fewer, make up a "netToGross:" marker.
const QStringList kNetInputs = {u"wageNet"_s, u"insurance"_s, u"bonusNet"_s, u"exemption"_s};
// The order must match the values array in deadZoneField, which picks its entry by index in this
// list.
const QStringList kDeadZoneFields = {u"deadZoneFirst"_s, u"deadZoneLast"_s, u"deadZoneBest"_s,
                                     u"deadZoneBestNet"_s, u"deadZoneLoss"_s};
// Settings an example may add: amounts in yuan, the rest whole numbers.
const QStringList kOptionalAmounts = {u"additional"_s, u"other"_s};
// Parsed as whole numbers. "rules" must stay first: define allows it under any rule set and uses
// mid(1) for the rest, which only cumulative withholding accepts.
const QStringList kOptionalNumbers = {u"rules"_s, u"month"_s, u"merged"_s, u"lowincome"_s};
// "month" and "additional" are settings as well, but as figure names they are served by
// cumulativeField.
const QStringList kCumulativeFields = {
    u"month"_s,         u"additional"_s,     u"cumulativeIncome"_s, u"cumulativeTaxable"_s,
    u"cumulativeRate"_s, u"cumulativeTax"_s, u"withheldBefore"_s,   u"separateYearTax"_s,
    u"mergedYearTax"_s, u"yearTax"_s,        u"yearTable"_s};

// Empty for an absent item or one without a bracket; a 20 percent bracket gives "20%".
QString rateText(const TaxItem *item)
{
    return item && item->bracket ? QString::number(item->bracket->ratePercent) + u'%' : QString();
}

QString deductionText(const TaxItem *item)
{
    return item && item->bracket ? formatMoney(item->bracket->quickDeduction) : QString();
}

// One row of the result table; an absent item shows dashes, a present item
// without a bracket shows an empty rate, as the single page does.
void appendResultRow(QString &out, const QString &title, const TaxItem *item)
{
    const QString dash = u"—"_s;
    out += u"<tr><td class=\"rowhead\">"_s + title + u"</td>"_s;
    // Five cells in the order of the header: amount, tax, after tax, rate and quick deduction.
    const QStringList cells = item
        ? QStringList{formatMoney(item->amount), formatMoney(item->tax), formatMoney(item->afterTax),
                      rateText(item), deductionText(item)}
        : QStringList{dash, dash, dash, dash, dash};
    for (const QString &c : cells)
        out += u"<td align=\"right\">"_s + c + u"</td>"_s;
    out += u"</tr>\n"_s;
}

QString resultTable(const Salary &s)
{
    QString out = u"<table class=\"grid\" width=\"100%\" cellspacing=\"0\" cellpadding=\"5\">\n"
                  u"<tr><th></th><th>应税收入</th><th>个人所得税</th><th>实发数</th>"
                  u"<th>税率</th><th>速算扣除数</th></tr>\n"_s;
    appendResultRow(out, u"月应发工资"_s, s.monthly.get());
    appendResultRow(out, u"年终奖金"_s, s.bonus.get());
    appendResultRow(out, u"企业年金"_s, s.annuity.get());
    // The total row fills only the three amount columns and leaves rate and deduction empty.
    out += u"<tr class=\"total\"><td class=\"rowhead\"><b>总计</b></td>"_s;
    for (qint64 v : {s.taxableTotal, s.taxTotal, s.netTotal})
        out += u"<td align=\"right\"><b>"_s + formatMoney(v) + u"</b></td>"_s;
    out += u"<td></td><td></td></tr>\n</table>\n"_s;
    return out;
}

// The memo as the memo dialog shows it: one paragraph per line, the leading
// blanks of a line turned into an indent so that long notes still wrap.
QString memoBox(const QString &memo)
{
    QString out = u"<table class=\"memo\" width=\"100%\" cellspacing=\"0\" cellpadding=\"10\"><tr><td>\n"_s;
    for (const QString &line : memo.split(u'\n')) {
        const QString text = line.trimmed();
        if (text.isEmpty())
            continue;
        // Only spaces count toward the indent; a tab ends the count.
        qsizetype blanks = 0;
        while (blanks < line.size() && line[blanks] == u' ')
            ++blanks;
        // Each full four spaces give 18 pixels: 6 spaces give 18, and 3 give none.
        const int indent = int(blanks / 4) * 18;
        out += u"<p class=\"memoline\" style=\"margin-left:%1px\">"_s.arg(indent) + text.toHtmlEscaped()
            + u"</p>\n"_s;
    }
    out += u"</td></tr></table>\n"_s;
    return out;
}

// With no argument, this gives the 2011 monthly table.
QString rateTable(RateTable table = RateTable::Monthly2011)
{
    const auto rows = TaxRateTable::instance().rows(table);
    const QString heading = table == RateTable::Annual2019 ? u"全年应纳税所得额"_s : u"全月应纳税所得额"_s;
    QString out = u"<table class=\"grid\" width=\"100%\" cellspacing=\"0\" cellpadding=\"5\">\n"
                  u"<tr><th>级数</th><th>"_s + heading + u"</th><th>税率</th><th>速算扣除数（元）</th></tr>\n"_s;
    for (size_t i = 0; i < rows.size(); ++i) {
        const QString lower = formatMoney(rows[i].lowerBound);
        QString range;
        // Each row's range runs from its own lower bound to the next row's. With lower bounds 0, A
        // and B, row 1 reads "up to A", row 2 "A to B" and row 3 "above B".
        if (i == 0)
            range = u"不超过%1元"_s.arg(formatMoney(rows[1].lowerBound));
        else if (i + 1 == rows.size())
            range = u"超过%1元"_s.arg(lower);
        else
            range = u"超过%1元至%2元"_s.arg(lower, formatMoney(rows[i + 1].lowerBound));
        // Levels are numbered from 1.
        out += u"<tr><td align=\"center\">%1</td><td>%2</td><td align=\"center\">%3%</td>"
               u"<td align=\"right\">%4</td></tr>\n"_s
                   .arg(QString::number(i + 1), range, QString::number(rows[i].ratePercent),
                        formatMoney(rows[i].quickDeduction));
    }
    out += u"</table>\n"_s;
    return out;
}

// Every dead zone of the bonus beside the example's wage.
QString deadZoneTable(const AmountSearch &search)
{
    QString out = u"<table class=\"grid\" width=\"100%\" cellspacing=\"0\" cellpadding=\"5\">\n"
                  u"<tr><th>多缴区间：年终奖金（元）</th><th>最合适的奖金（元）</th><th>其税后金额（元）</th></tr>\n"_s;
    // One row for each dead zone the search found: the span of bonuses, the best bonus in it and
    // what that bonus leaves after tax.
    for (const DeadZone &z : search.deadZones()) {
        out += u"<tr><td>%1～%2</td><td align=\"right\">%3</td><td align=\"right\">%4</td></tr>\n"_s
                   .arg(formatMoney(z.first), formatMoney(z.last), formatMoney(z.bestAmount),
                        formatMoney(z.bestAfterTax));
    }
    out += u"</table>\n"_s;
    return out;
}

// The months of a cumulative example's year, as the memo dialog shows them.
QString yearTable(const QList<CumulativeStep> &steps, qint32 thisMonth)
{
    QString out = u"<table class=\"grid\" width=\"100%\" cellspacing=\"0\" cellpadding=\"4\">\n"
                  u"<tr><th>月份</th><th>累计收入</th><th>累计应纳税所得额</th><th>预扣率</th>"
                  u"<th>累计应纳税额</th><th>本月预扣税额</th></tr>\n"_s;
    for (const CumulativeStep &st : steps) {
        // The example's own month is set in bold.
        const bool bold = st.month == thisMonth;
        auto cell = [&](const QString &text, bool center = false) {
            return (center ? u"<td align=\"center\">"_s : u"<td align=\"right\">"_s)
                + (bold ? u"<b>"_s + text + u"</b>"_s : text) + u"</td>"_s;
        };
        // A step without a rate row shows 0%.
        out += u"<tr>"_s + cell(QString::number(st.month) + u'月', true) + cell(formatMoney(st.income))
            + cell(formatMoney(st.taxable)) + cell(QString::number(st.row ? st.row->ratePercent : 0) + u'%', true)
            + cell(formatMoney(st.tax)) + cell(formatMoney(st.monthTax)) + u"</tr>\n"_s;
    }
    out += u"</table>\n"_s;
    return out;
}

// With no monthly item, the bonus search runs without a wage.
std::optional<qint64> monthlyAmountOf(const Salary &s)
{
    return s.monthly ? std::optional<qint64>(s.monthly->amount) : std::nullopt;
}

int lineOf(const QString &text, qsizetype pos)
{
    return int(QStringView(text).left(pos).count(u'\n')) + 1;
}

} // namespace

LawFigures::LawFigures()
{
    buildRateTable();
}

QStringList LawFigures::fieldNames()
{
    return kInputs + kCumulativeFields
        + QStringList{u"monthlyAmount"_s, u"monthlyTax"_s, u"monthlyNet"_s, u"monthlyRate"_s,
                      u"monthlyDeduction"_s, u"bonusTax"_s, u"bonusNet"_s, u"bonusRate"_s,
                      u"bonusDeduction"_s, u"annuityTax"_s, u"annuityNet"_s, u"annuityRate"_s,
                      u"annuityDeduction"_s, u"payableTotal"_s, u"taxTotal"_s, u"netTotal"_s,
                      u"results"_s, u"memo"_s, u"deadZones"_s}
        + kDeadZoneFields;
}

// The first word names the example, and each further word is key=amount with a non-negative
// amount. Since unknown and repeated keys are rejected, a map the size of keys holds every key.
// *id is set only on success, and the exemption must be the standard or the foreign amount.
bool LawFigures::readSettings(const QString &body, const QStringList &keys, QString *id,
                              QMap<QString, qint64> *values, QString *error)
{
    const QStringList words = body.split(u' ', Qt::SkipEmptyParts);
    if (words.isEmpty()) {
        *error = u"example without a name"_s;
        return false;
    }
    for (const QString &word : words.mid(1)) {
        const qsizetype eq = word.indexOf(u'=');
        const QString key = word.left(eq);
        qint64 fen = 0;
        if (eq < 0 || !keys.contains(key) || values->contains(key)
            || parseMoney(QStringView(word).mid(eq + 1), &fen) != MoneyParse::Ok || fen < 0) {
            *error = u"bad setting \"%1\""_s.arg(word);
            return false;
        }
        values->insert(key, fen);
    }
    if (values->size() != keys.size()) {
        *error = u"an example needs %1"_s.arg(keys.join(u", "_s));
        return false;
    }
    const qint64 exemption = values->value(u"exemption"_s);
    if (exemption != TaxCalculator::StandardExemption && exemption != TaxCalculator::ForeignExemption) {
        *error = u"the exemption is 3500 or 4800"_s;
        return false;
    }
    *id = words.first();
    return true;
}

// All three items are set before compute() runs, so the totals and the memo cover the whole
// salary.
void LawFigures::addExample(const QString &id, Example ex, qint64 gross, qint64 insurance, qint64 bonus,
                            qint64 annuity)
{
    // The same calling order as both calculation pages.
    ex.salary.setMonthly(gross, insurance, 1);
    ex.salary.setBonus(bonus);
    ex.salary.setAnnuity(annuity);
    ex.calculator().compute(ex.salary);
    m_examples.insert(id, std::move(ex));
}

// Settings are checked one by one, then as a whole: the five inputs are required; rules and month
// default to 1; amounts not given count as 0; and the rule set decides both the allowed exemptions
// and whether the cumulative settings may appear.
bool LawFigures::define(const QString &body, QString *error)
{
    const QStringList words = body.split(u' ', Qt::SkipEmptyParts);
    if (words.isEmpty()) {
        *error = u"example without a name"_s;
        return false;
    }
    QMap<QString, qint64> values;
    for (const QString &word : words.mid(1)) {
        const qsizetype eq = word.indexOf(u'=');
        const QString key = word.left(eq);
        const QStringView text = QStringView(word).mid(eq + 1);
        qint64 value = 0;
        // eq > 0 rejects both a word without "=" and one with an empty key.
        bool ok = eq > 0 && !values.contains(key);
        // Whole-number keys are parsed with toInt; every other key must be an input or an optional
        // amount. The check for negatives below covers both kinds.
        if (ok && kOptionalNumbers.contains(key))
            value = text.toInt(&ok);
        else if (ok)
            ok = (kInputs.contains(key) || kOptionalAmounts.contains(key))
                && parseMoney(text, &value) == MoneyParse::Ok;
        if (!ok || value < 0) {
            *error = u"bad setting \"%1\""_s.arg(word);
            return false;
        }
        values.insert(key, value);
    }
    for (const QString &key : kInputs) {
        if (!values.contains(key)) {
            *error = u"an example needs gross, insurance, bonus, annuity and exemption"_s;
            return false;
        }
    }
    const std::optional<RuleSet> rules = ruleSetFromNumber(values.value(u"rules"_s, 1));
    if (!rules) {
        *error = u"the rules are 1, 2 or 3"_s;
        return false;
    }
    const RuleSetInfo &info = ruleSetInfo(*rules);
    const qint64 exemption = values.value(u"exemption"_s);
    if (exemption != info.standardExemption && exemption != info.foreignExemption) {
        *error = info.id == RuleSet::Wages2011 ? u"the exemption is 3500 or 4800"_s
                                                : u"the exemption of these rules is 5000"_s;
        return false;
    }
    const qint64 month = values.value(u"month"_s, 1);
    if (month < 1 || month > 12) {
        *error = u"the month is 1 to 12"_s;
        return false;
    }
    if (!info.cumulativeWages) {
        // The same as every optional setting except "rules".
        for (const QString &key : kOptionalAmounts + kOptionalNumbers.mid(1)) {
            if (values.contains(key)) {
                *error = u"\"%1\" belongs to cumulative withholding"_s.arg(key);
                return false;
            }
        }
    }
    Example ex;
    ex.exemption = exemption;
    ex.rules = *rules;
    ex.salary.cumulative.month = qint32(month);
    ex.salary.cumulative.additional = values.value(u"additional"_s);
    ex.salary.cumulative.other = values.value(u"other"_s);
    // Any value other than zero switches these flags on.
    ex.salary.cumulative.bonusMerged = values.value(u"merged"_s) != 0;
    ex.salary.cumulative.lowIncomeLastYear = values.value(u"lowincome"_s) != 0;
    addExample(words.first(), std::move(ex), values.value(u"gross"_s), values.value(u"insurance"_s),
               values.value(u"bonus"_s), values.value(u"annuity"_s));
    return true;
}

// Works backwards from the net wage and net bonus to the gross amounts. It then stores an ordinary
// example with no annuity, so every figure name of an example works on it.
bool LawFigures::defineNetToGross(const QString &body, QString *error)
{
    QString id;
    QMap<QString, qint64> v;
    if (!readSettings(body, kNetInputs, &id, &v, error))
        return false;
    const qint64 exemption = v.value(u"exemption"_s);
    const NetToGross answer = netToGross(TaxCalculator(exemption), v.value(u"wageNet"_s),
                                         v.value(u"insurance"_s), v.value(u"bonusNet"_s));
    // Both a wage and a bonus must be found, or nothing is stored.
    if (!answer.grossWage || !answer.bonus) {
        *error = u"no amount reaches these figures"_s;
        return false;
    }
    Example ex;
    ex.exemption = exemption;
    addExample(id, std::move(ex), *answer.grossWage, v.value(u"insurance"_s), *answer.bonus, 0);
    return true;
}

bool LawFigures::deadZoneField(const Example &ex, const QString &id, const QString &name,
                               QString *out, QString *error) const
{
    const Salary &s = ex.salary;
    if (!s.bonus) {
        *error = u"example \"%1\" has no bonus item"_s.arg(id);
        return false;
    }
    // Searches bonus amounts with the example's wage held fixed; "deadZones" needs only the
    // search, while the other names need the example's own bonus to lie inside a zone.
    const AmountSearch search(bonusForward(ex.calculator(), monthlyAmountOf(s)));
    if (name == u"deadZones") {
        *out = deadZoneTable(search);
        return true;
    }
    const std::optional<DeadZone> zone = search.deadZoneAt(s.bonus->amount);
    if (!zone) {
        *error = u"the bonus of example \"%1\" lies in no dead zone"_s.arg(id);
        return false;
    }
    // The last entry is how much more the best bonus of the zone leaves after tax than the
    // example's bonus does.
    const qint64 values[] = {zone->first, zone->last, zone->bestAmount, zone->bestAfterTax,
                             zone->bestAfterTax - s.bonus->afterTax};
    *out = formatMoney(values[kDeadZoneFields.indexOf(name)]);
    return true;
}

// The 2011 rules are built from the exemption alone; later rule sets take the rule set and whether
// the exemption differs from its standard amount.
TaxCalculator LawFigures::Example::calculator() const
{
    if (rules == RuleSet::Wages2011)
        return TaxCalculator(exemption);
    return TaxCalculator(rules, exemption != ruleSetInfo(rules).standardExemption);
}

bool LawFigures::cumulativeField(const Example &ex, const QString &name, QString *out) const
{
    const Salary &s = ex.salary;
    const TaxCalculator calc = ex.calculator();
    // The step of the example's month and the steps of the whole year, both with the bonus merged
    // into wages if the example says so.
    const CumulativeStep st = calc.cumulativeStep(s, s.cumulative.bonusMerged);
    const QList<CumulativeStep> year = calc.yearSteps(s, s.cumulative.bonusMerged);
    if (name == u"month")
        *out = QString::number(st.month);
    else if (name == u"additional")
        *out = formatMoney(s.cumulative.additional);
    else if (name == u"cumulativeIncome")
        *out = formatMoney(st.income);
    else if (name == u"cumulativeTaxable")
        *out = formatMoney(st.taxable);
    else if (name == u"cumulativeRate")
        *out = QString::number(st.row ? st.row->ratePercent : 0) + u'%';
    else if (name == u"cumulativeTax")
        *out = formatMoney(st.tax);
    else if (name == u"withheldBefore")
        *out = formatMoney(st.withheldBefore);
    else if (name == u"yearTax")
        *out = formatMoney(year.constLast().withheldBefore + year.constLast().monthTax);
    else if (name == u"yearTable")
        *out = yearTable(year, st.month);
    else if (!s.bonus)
        return false;
    else if (name == u"separateYearTax")
        *out = formatMoney(calc.compareBonus(s).separateYearTax);
    else
        *out = formatMoney(calc.compareBonus(s).mergedYearTax);
    return true;
}

// Names are tried in a fixed order: dead-zone figures, then cumulative figures (only under rule
// sets with cumulative withholding), then item figures such as "bonusTax", then plain amounts, and
// then the two tables.
bool LawFigures::field(const QString &id, const QString &name, QString *out, QString *error) const
{
    const auto it = m_examples.constFind(id);
    if (it == m_examples.constEnd()) {
        *error = u"no example \"%1\" defined before this point"_s.arg(id);
        return false;
    }
    const Salary &s = it->salary;
    if (name == u"deadZones" || kDeadZoneFields.contains(name))
        return deadZoneField(*it, id, name, out, error);
    if (kCumulativeFields.contains(name)) {
        if (!ruleSetInfo(it->rules).cumulativeWages || !cumulativeField(*it, name, out)) {
            *error = u"example \"%1\" has no figure \"%2\""_s.arg(id, name);
            return false;
        }
        return true;
    }
    const TaxItem *items[] = {s.monthly.get(), s.bonus.get(), s.annuity.get()};
    const QString prefixes[] = {u"monthly"_s, u"bonus"_s, u"annuity"_s};
    for (int i = 0; i < 3; ++i) {
        // A bare prefix such as "bonus" is skipped here, so it reaches the plain amounts below.
        if (!name.startsWith(prefixes[i]) || name == prefixes[i])
            continue;
        const TaxItem *item = items[i];
        const QString part = name.mid(prefixes[i].size());
        // A missing item is reported before the suffix is checked, so "bonusFoo" on an example
        // without a bonus names the missing item.
        if (!item) {
            *error = u"example \"%1\" has no %2 item"_s.arg(id, prefixes[i]);
            return false;
        }
        // Amount, tax and net exist for every item, but rate and deduction only for an item taxed
        // in a bracket.
        if ((part == u"Rate" || part == u"Deduction") && !item->bracket) {
            *error = u"the %1 item of example \"%2\" is not taxed"_s.arg(prefixes[i], id);
            return false;
        }
        if (part == u"Amount")
            *out = formatMoney(item->amount);
        else if (part == u"Tax")
            *out = formatMoney(item->tax);
        else if (part == u"Net")
            *out = formatMoney(item->afterTax);
        else if (part == u"Rate")
            *out = rateText(item);
        else if (part == u"Deduction")
            *out = deductionText(item);
        else
            break;
        return true;
    }
    const QMap<QString, qint64> plain = {
        {u"gross"_s, s.grossWage},          {u"insurance"_s, s.insurance},
        {u"bonus"_s, amountOf(s.bonus.get())}, {u"annuity"_s, amountOf(s.annuity.get())},
        {u"exemption"_s, it->exemption},    {u"payableTotal"_s, s.payableTotal},
        {u"taxTotal"_s, s.taxTotal},        {u"netTotal"_s, s.netTotal},
    };
    if (plain.contains(name))
        *out = formatMoney(plain.value(name));
    else if (name == u"results")
        *out = resultTable(s);
    else if (name == u"memo")
        *out = memoBox(s.memo);
    else {
        *error = u"unknown figure \"%1\""_s.arg(name);
        return false;
    }
    return true;
}

bool LawFigures::expand(QString &html, QString *error)
{
    // The body of a marker may hold no brace, so "{{a{b}}" is not matched and is caught as a stray
    // "{{" at the end.
    static const QRegularExpression marker(u"\\{\\{([^{}]*)\\}\\}"_s);
    QString out;
    out.reserve(html.size() * 2);
    qsizetype done = 0;
    for (auto it = marker.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // Collapsing whitespace lets a marker span lines and leaves single spaces for splitting
        // its settings.
        const QString body = m.captured(1).simplified();
        QString text, why;
        bool ok = true;
        // The prefix checks come before the dot rule, because settings such as gross=1.50 contain
        // dots; the exemption names are likewise matched before any "name.figure" split.
        if (body.startsWith(u"example:"))
            ok = define(body.mid(8), &why);
        else if (body.startsWith(u"netToGross:"))
            ok = defineNetToGross(body.mid(11), &why);
        else if (body == u"rates")
            text = rateTable();
        else if (body == u"rates:2018")
            text = rateTable(RateTable::Monthly2018);
        else if (body == u"rates:2019")
            text = rateTable(RateTable::Annual2019);
        else if (body == u"exemption.standard")
            text = formatMoney(TaxCalculator::StandardExemption);
        else if (body == u"exemption.foreign")
            text = formatMoney(TaxCalculator::ForeignExemption);
        else if (const qsizetype dot = body.indexOf(u'.'); dot > 0)
            ok = field(body.left(dot), body.mid(dot + 1), &text, &why);
        else {
            ok = false;
            why = u"unknown marker"_s;
        }
        if (!ok) {
            *error = u"line %1: {{%2}}: %3"_s.arg(lineOf(html, m.capturedStart())).arg(body, why);
            return false;
        }
        out += QStringView(html).mid(done, m.capturedStart() - done);
        out += text;
        done = m.capturedEnd();
    }
    out += QStringView(html).mid(done);
    // Any "{{" that no marker consumed is an error.
    if (const qsizetype stray = out.indexOf(u"{{"); stray >= 0) {
        *error = u"unmatched {{ near \"%1\""_s.arg(out.mid(stray, 40).simplified());
        return false;
    }
    // html changes only when every marker succeeded; on failure the caller's text stays as it was.
    html = std::move(out);
    return true;
}
