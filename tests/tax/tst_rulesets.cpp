// The later rule sets: the 5,000 deduction of late 2018, cumulative
// withholding from 2019 with its separately taxed bonus, the 专项附加扣除
// form, and their memos.

#include "additionaldeductions.h"
#include "amountsearch.h"
#include "ruleset.h"
#include "salary.h"
#include "taxcalculator.h"
#include "taxrate.h"
#include "testsupport.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Fen per yuan, so rows can be written in yuan.
constexpr qint64 Yuan = 100;

// Brace initialisation fills the fields in order, so {gross, insurance} leaves additional and
// other at 0.
struct Wage
{
    qint64 gross = 0;
    qint64 insurance = 0;
    qint64 additional = 0;
    qint64 other = 0;
};

// Builds a salary for the cumulative rules: one monthly item, an optional bonus, and the month and
// deductions on s.cumulative. sameAsThisMonth keeps its default, which the memo in memoCumulative
// shows repeats this month for earlier months. Tests that type earlier months in set it to false.
Salary cumulativeSalary(const Wage &w, qint32 month, qint64 bonus = 0, bool merged = false)
{
    Salary s;
    s.setMonthly(w.gross, w.insurance, 1);
    s.setBonus(bonus);
    s.cumulative.month = month;
    s.cumulative.additional = w.additional;
    s.cumulative.other = w.other;
    s.cumulative.bonusMerged = merged;
    return s;
}

// Shared calculators for the late-2018 and 2019 rules. The second argument false selects the
// non-foreign exemption, which ruleSetData checks against true.
const TaxCalculator kRules2(RuleSet::Transition2018, false);
const TaxCalculator kRules3(RuleSet::Cumulative2019, false);

// The year's total is the last step's tax withheld before it plus its own month tax.
qint64 yearTax(const Salary &s, bool withBonus = false)
{
    const CumulativeStep last = kRules3.yearSteps(s, withBonus).constLast();
    return last.withheldBefore + last.monthTax;
}

// Returns 0 when the item is absent or has no bracket, so a row can expect rate 0 for nothing
// taxable.
int rateOf(const TaxItem *item)
{
    return item && item->bracket ? item->bracket->ratePercent : 0;
}

} // namespace

class TestRuleSets : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { buildRateTable(); }

    void ruleSetData();
    void publishedMonths_data();
    void publishedMonths();
    void givenYearToDate();
    void annualEdges_data();
    void annualEdges();
    void lowIncomeLastYear_data();
    void lowIncomeLastYear();
    void noRefund();
    void separateBonus_data();
    void separateBonus();
    void bonusSeparateOrMerged_data();
    void bonusSeparateOrMerged();
    void transitionMonthly_data();
    void transitionMonthly();
    void annuityNotTaxed();
    void deductionForm_data();
    void deductionForm();
    void bonusDeadZones_data();
    void bonusDeadZones();
    void netToGrossRoundTrip_data();
    void netToGrossRoundTrip();
    void memoTransition();
    void memoCumulative();
    void memoCumulativeBonus();
};

// ruleSetFromNumber accepts 1 to 3 and rejects 0 and 4. The foreign flag changes the exemption
// only under Wages2011.
void TestRuleSets::ruleSetData()
{
    QCOMPARE(allRuleSets().size(), size_t(3));
    QCOMPARE(ruleSetName(RuleSet::Wages2011), u"2011年9月—2018年9月"_s);
    QCOMPARE(ruleSetName(RuleSet::Transition2018), u"2018年10月—12月"_s);
    QCOMPARE(ruleSetName(RuleSet::Cumulative2019), u"2019年起（累计预扣法）"_s);
    QCOMPARE(ruleSetFromNumber(3), std::optional(RuleSet::Cumulative2019));
    QCOMPARE(ruleSetFromNumber(0), std::nullopt);
    QCOMPARE(ruleSetFromNumber(4), std::nullopt);
    // Foreign staff keep 4,800 only under the 2011 rules.
    QCOMPARE(TaxCalculator(RuleSet::Wages2011, true).exemption(), qint64(480000));
    QCOMPARE(TaxCalculator(RuleSet::Transition2018, true).exemption(), qint64(500000));
    QCOMPARE(TaxCalculator(RuleSet::Cumulative2019, true).exemption(), qint64(500000));
}

// In the 30,000 case the monthly taxable amount is 30,000−4,500−2,000−5,000=18,500. January:
// 18,500×3%=555. February: 37,000×10%−2,520=1,180, less 555 gives 625. March: 55,500 gives 3,030,
// less 1,180 gives 1,850. Year: 222,000 is 11,880+78,000×20%=27,480. Month 0 and month 13 clamp to
// January and December.
void TestRuleSets::publishedMonths_data()
{
    QTest::addColumn<qint64>("gross");
    QTest::addColumn<qint64>("insurance");
    QTest::addColumn<qint64>("additional");
    QTest::addColumn<qint32>("month");
    QTest::addColumn<qint64>("monthTax");
    QTest::addColumn<qint64>("yearTax");

    const qint64 y = Yuan;
    QTest::newRow("10000 January") << 10000 * y << 1500 * y << 1000 * y << 1 << 75 * y << 900 * y;
    QTest::newRow("10000 December") << 10000 * y << 1500 * y << 1000 * y << 12 << 75 * y << 900 * y;
    QTest::newRow("30000 January") << 30000 * y << 4500 * y << 2000 * y << 1 << 555 * y << 27480 * y;
    QTest::newRow("30000 February") << 30000 * y << 4500 * y << 2000 * y << 2 << 625 * y << 27480 * y;
    QTest::newRow("30000 March") << 30000 * y << 4500 * y << 2000 * y << 3 << 1850 * y << 27480 * y;
    QTest::newRow("30000 December") << 30000 * y << 4500 * y << 2000 * y << 12 << 3700 * y << 27480 * y;
    QTest::newRow("50000 year") << 50000 * y << 3000 * y << 2000 * y << 1 << 1480 * y << 91080 * y;
    QTest::newRow("20000 August") << 20000 * y << 1000 * y << 0 * y << 8 << 1400 * y << 16680 * y;
    QTest::newRow("month 0 taken as January") << 30000 * y << 4500 * y << 2000 * y << 0 << 555 * y << 27480 * y;
    QTest::newRow("month 13 taken as December") << 30000 * y << 4500 * y << 2000 * y << 13 << 3700 * y << 27480 * y;
}

// The same wage every month gives twelve steps from January, whatever the month. afterTax
// subtracts only insurance and tax, not the additional deduction.
void TestRuleSets::publishedMonths()
{
    QFETCH(qint64, gross);
    QFETCH(qint64, insurance);
    QFETCH(qint64, additional);
    QFETCH(qint32, month);
    QFETCH(qint64, monthTax);
    QFETCH(qint64, yearTax);

    Salary s = cumulativeSalary({gross, insurance, additional}, month);
    kRules3.compute(s);
    QCOMPARE(s.monthly->tax, monthTax);
    QCOMPARE(s.monthly->afterTax, gross - insurance - monthTax);
    QCOMPARE(s.taxTotal, monthTax);
    // Qualified because the local yearTax from QFETCH hides the helper.
    QCOMPARE(::yearTax(s), yearTax);

    const QList<CumulativeStep> year = kRules3.yearSteps(s, false);
    QCOMPARE(year.size(), qsizetype(12));
    QCOMPARE(year.first().month, 1);
    QCOMPARE(year.last().month, 12);
    qint64 sum = 0;
    for (const CumulativeStep &st : year)
        sum += st.monthTax;
    QCOMPARE(sum, yearTax);
}

void TestRuleSets::givenYearToDate()
{
    // March of the 30,000 case with January and February typed in by hand
    // gives what the repeated months give.
    Salary s = cumulativeSalary({3000000, 450000, 200000}, 3);
    s.cumulative.sameAsThisMonth = false;
    // The five values are the two earlier months of the 30,000 case: income 60,000, insurance
    // 9,000, additional 4,000, other 0, and 1,180 already withheld.
    s.cumulative.before = {6000000, 900000, 400000, 0, 118000};
    kRules3.compute(s);
    QCOMPARE(s.monthly->tax, qint64(185000));
    QCOMPARE(s.monthly->bracket->ratePercent, 10);
    QCOMPARE(s.monthly->bracket->quickDeduction, 252000);
    // The year then runs from March on.
    const QList<CumulativeStep> year = kRules3.yearSteps(s, false);
    // Ten steps, March to December, still total 27,480 because March repeats the earlier months'
    // amounts.
    QCOMPARE(year.size(), qsizetype(10));
    QCOMPARE(year.first().month, 3);
    QCOMPARE(yearTax(s), qint64(2748000));

    // Tax left over from earlier months is due even in a month without pay.
    Salary unpaid = cumulativeSalary({}, 2);
    unpaid.cumulative.sameAsThisMonth = false;
    unpaid.cumulative.before = {2000000, 0, 0, 0, 0};
    kRules3.compute(unpaid);
    // A monthly item exists even with zero pay, and it is checked before being dereferenced.
    QVERIFY(unpaid.monthly);
    QCOMPARE(unpaid.monthly->tax, qint64(30000)); // (20,000 − 10,000) × 3 %
}

// At each edge the lower rate applies, and one fen above it the higher rate gives the same tax
// once rounded to fen. For example, 36,000.01×10%−2,520=1,080.001 becomes 1,080. One fen taxable
// has a 3% bracket but 0 tax. Nothing taxable has no bracket.
void TestRuleSets::annualEdges_data()
{
    QTest::addColumn<qint64>("taxable"); // cumulative taxable income in January, fen
    QTest::addColumn<int>("rate");
    QTest::addColumn<qint64>("tax");

    const qint64 y = Yuan;
    QTest::newRow("36000") << 36000 * y << 3 << 1080 * y;
    QTest::newRow("36000.01") << 36000 * y + 1 << 10 << 1080 * y;
    QTest::newRow("144000") << 144000 * y << 10 << 11880 * y;
    QTest::newRow("144000.01") << 144000 * y + 1 << 20 << 11880 * y;
    QTest::newRow("300000") << 300000 * y << 20 << 43080 * y;
    QTest::newRow("300000.01") << 300000 * y + 1 << 25 << 43080 * y;
    QTest::newRow("420000") << 420000 * y << 25 << 73080 * y;
    QTest::newRow("420000.01") << 420000 * y + 1 << 30 << 73080 * y;
    QTest::newRow("660000") << 660000 * y << 30 << 145080 * y;
    QTest::newRow("660000.01") << 660000 * y + 1 << 35 << 145080 * y;
    QTest::newRow("960000") << 960000 * y << 35 << 250080 * y;
    QTest::newRow("960000.01") << 960000 * y + 1 << 45 << 250080 * y;
    QTest::newRow("one fen") << qint64(1) << 3 << qint64(0);
    QTest::newRow("nothing taxable") << qint64(0) << 0 << qint64(0);
}

void TestRuleSets::annualEdges()
{
    QFETCH(qint64, taxable);
    QFETCH(int, rate);
    QFETCH(qint64, tax);

    // January's single 5,000 deduction makes the cumulative taxable amount exactly the row's
    // figure.
    Salary s = cumulativeSalary({500000 + taxable}, 1);
    kRules3.compute(s);
    QCOMPARE(rateOf(s.monthly.get()), rate);
    QCOMPARE(s.monthly->tax, tax);
}

void TestRuleSets::lowIncomeLastYear_data()
{
    QTest::addColumn<bool>("lowIncome");
    QTest::addColumn<qint32>("month");
    QTest::addColumn<qint64>("monthTax");
    QTest::addColumn<qint64>("yearTax");

    // 8,000 a month with 1,000 insurance: 7,000 a month after insurance.
    QTest::newRow("5000 a month, January") << false << 1 << qint64(6000) << qint64(72000);
    QTest::newRow("5000 a month, December") << false << 12 << qint64(6000) << qint64(72000);
    QTest::newRow("60000 from January, January") << true << 1 << qint64(0) << qint64(72000);
    QTest::newRow("60000 from January, August") << true << 8 << qint64(0) << qint64(72000);
    QTest::newRow("60000 from January, September") << true << 9 << qint64(9000) << qint64(72000);
    QTest::newRow("60000 from January, December") << true << 12 << qint64(21000) << qint64(72000);
}

void TestRuleSets::lowIncomeLastYear()
{
    QFETCH(bool, lowIncome);
    QFETCH(qint32, month);
    QFETCH(qint64, monthTax);
    QFETCH(qint64, yearTax);

    Salary s = cumulativeSalary({800000, 100000}, month);
    s.cumulative.lowIncomeLastYear = lowIncome;
    kRules3.compute(s);
    QCOMPARE(s.monthly->tax, monthTax);
    // 84,000 − 60,000 = 24,000 taxable in the year either way.
    QCOMPARE(::yearTax(s), yearTax);
    // The flag makes the deduction a flat 60,000 in any month. Otherwise it is 5,000 times the
    // month.
    QCOMPARE(kRules3.cumulativeStep(s, false).deduction, lowIncome ? qint64(6000000) : 500000 * month);
}

void TestRuleSets::noRefund()
{
    // More withheld in earlier months than the year so far owes: nothing is
    // withheld and nothing refunded.
    Salary s = cumulativeSalary({1000000}, 3);
    s.cumulative.sameAsThisMonth = false;
    // Cumulative income 30,000 less 15,000 is 15,000, and 15,000×3%=450 against 500 already
    // withheld.
    s.cumulative.before = {2000000, 0, 0, 0, 50000};
    kRules3.compute(s);
    const CumulativeStep st = kRules3.cumulativeStep(s, false);
    QCOMPARE(st.tax, qint64(45000));
    QCOMPARE(s.monthly->tax, qint64(0));
    QCOMPARE(s.monthly->afterTax, qint64(1000000));
    QVERIFY(s.memo.contains(u"【本月应预扣税额】=累计应纳税额-累计已预扣税额=450-500，为负数，不退税，本月为0元\n"_s));
}

void TestRuleSets::separateBonus_data()
{
    QTest::addColumn<qint64>("bonus");
    QTest::addColumn<int>("rate");
    QTest::addColumn<qint64>("tax");

    QTest::newRow("36000") << qint64(3600000) << 3 << qint64(108000);
    QTest::newRow("36000.11 by its exact twelfth") << qint64(3600011) << 10 << qint64(339001);
    QTest::newRow("36001") << qint64(3600100) << 10 << qint64(339010);
    QTest::newRow("144000") << qint64(14400000) << 10 << qint64(1419000);
    QTest::newRow("144000.01") << qint64(14400001) << 20 << qint64(2739000);
    QTest::newRow("123456.78") << qint64(12345678) << 10 << qint64(1213568);
    QTest::newRow("960000.01 top row") << qint64(96000001) << 45 << qint64(41684000);
}

void TestRuleSets::separateBonus()
{
    QFETCH(qint64, bonus);
    QFETCH(int, rate);
    QFETCH(qint64, tax);

    // Without a wage: the cumulative rules take no shortfall off the bonus.
    Salary s = cumulativeSalary({}, 1, bonus);
    kRules3.compute(s);
    QCOMPARE(rateOf(s.bonus.get()), rate);
    QCOMPARE(s.bonus->tax, tax);
    QCOMPARE(s.bonus->afterTax, bonus - tax);
    QCOMPARE(s.taxTotal, tax);

    // The late-2018 rules tax the same bonus alike once the wage covers 5,000.
    Salary t;
    t.setMonthly(500000, 0, 1);
    t.setBonus(bonus);
    kRules2.compute(t);
    QCOMPARE(t.bonus->tax, tax);
}

void TestRuleSets::bonusSeparateOrMerged_data()
{
    QTest::addColumn<qint64>("gross");
    QTest::addColumn<qint64>("insurance");
    QTest::addColumn<qint64>("additional");
    QTest::addColumn<qint32>("month");
    QTest::addColumn<qint64>("bonus");
    QTest::addColumn<qint64>("separateYear");
    QTest::addColumn<qint64>("mergedYear");
    QTest::addColumn<qint64>("mergedBonusTax"); // the bonus's share of this month's withholding

    // A high wage: merging lifts the bonus into 20 %, on its own it pays 10 %.
    QTest::newRow("high wage, December") << qint64(3000000) << qint64(450000) << qint64(200000) << 12
        << qint64(3600100) << qint64(2748000 + 339010) << qint64(3468020) << qint64(720020);
    // No wage: merged, the bonus uses the month's deduction and the 3 % row.
    QTest::newRow("no wage, January") << qint64(0) << qint64(0) << qint64(0) << 1
        << qint64(3600100) << qint64(339010) << qint64(93003) << qint64(93003);
    // A small bonus on a low wage: both end in the 3 % row, merged is cheaper
    // by the unused deductions.
    QTest::newRow("low wage, small bonus") << qint64(400000) << qint64(0) << qint64(0) << 12
        << qint64(1000000) << qint64(30000) << qint64(0) << qint64(0);
}

void TestRuleSets::bonusSeparateOrMerged()
{
    QFETCH(qint64, gross);
    QFETCH(qint64, insurance);
    QFETCH(qint64, additional);
    QFETCH(qint32, month);
    QFETCH(qint64, bonus);
    QFETCH(qint64, separateYear);
    QFETCH(qint64, mergedYear);
    QFETCH(qint64, mergedBonusTax);

    Salary s = cumulativeSalary({gross, insurance, additional}, month, bonus);
    // compareBonus works from the inputs alone and needs no compute beforehand.
    const BonusComparison cmp = kRules3.compareBonus(s);
    QCOMPARE(cmp.separateYearTax, separateYear);
    QCOMPARE(cmp.mergedYearTax, mergedYear);

    // Merged, the month's withholding grows by the bonus's share, and the
    // wage's own figure stays what it is without the bonus.
    Salary merged = cumulativeSalary({gross, insurance, additional}, month, bonus, true);
    kRules3.compute(merged);
    Salary plain = cumulativeSalary({gross, insurance, additional}, month);
    kRules3.compute(plain);
    const qint64 wageTax = plain.monthly ? plain.monthly->tax : 0;
    QCOMPARE(merged.monthly ? merged.monthly->tax : 0, wageTax);
    QCOMPARE(merged.bonus->tax, mergedBonusTax);
    QCOMPARE(merged.taxTotal, wageTax + mergedBonusTax);
    QCOMPARE(kRules3.cumulativeStep(merged, true).monthTax, wageTax + mergedBonusTax);
}

// Monthly-table edges above the 5,000 deduction follow the same pattern as annualEdges. In the
// shortfall rows, 10,000−1,000=9,000÷12=750 at 3% gives 270. 36,000÷12=3,000 gives 1,080.
// 36,000.01 gives 3,600.001−210, which is 3,390.
void TestRuleSets::transitionMonthly_data()
{
    QTest::addColumn<qint64>("gross");
    QTest::addColumn<qint64>("bonus");
    QTest::addColumn<int>("rate");
    QTest::addColumn<qint64>("tax");
    QTest::addColumn<qint64>("bonusTax");

    const qint64 d = 500000;
    QTest::newRow("at the deduction") << d << qint64(0) << 0 << qint64(0) << qint64(0);
    QTest::newRow("3000") << d + 300000 << qint64(0) << 3 << qint64(9000) << qint64(0);
    QTest::newRow("3000.01") << d + 300001 << qint64(0) << 10 << qint64(9000) << qint64(0);
    QTest::newRow("12000") << d + 1200000 << qint64(0) << 10 << qint64(99000) << qint64(0);
    QTest::newRow("12000.01") << d + 1200001 << qint64(0) << 20 << qint64(99000) << qint64(0);
    QTest::newRow("25000") << d + 2500000 << qint64(0) << 20 << qint64(359000) << qint64(0);
    QTest::newRow("25000.01") << d + 2500001 << qint64(0) << 25 << qint64(359000) << qint64(0);
    QTest::newRow("35000") << d + 3500000 << qint64(0) << 25 << qint64(609000) << qint64(0);
    QTest::newRow("35000.01") << d + 3500001 << qint64(0) << 30 << qint64(609000) << qint64(0);
    QTest::newRow("55000") << d + 5500000 << qint64(0) << 30 << qint64(1209000) << qint64(0);
    QTest::newRow("55000.01") << d + 5500001 << qint64(0) << 35 << qint64(1209000) << qint64(0);
    QTest::newRow("80000") << d + 8000000 << qint64(0) << 35 << qint64(2084000) << qint64(0);
    QTest::newRow("80000.01") << d + 8000001 << qint64(0) << 45 << qint64(2084000) << qint64(0);
    // A wage of 4,000 leaves 1,000 of the deduction to the bonus.
    QTest::newRow("shortfall off the bonus") << qint64(400000) << qint64(1000000) << 0 << qint64(0) << qint64(27000);
    QTest::newRow("shortfall keeps the bonus at 3%") << qint64(400000) << qint64(3700000) << 0 << qint64(0) << qint64(108000);
    QTest::newRow("shortfall, one fen into 10%") << qint64(400000) << qint64(3700001) << 0 << qint64(0) << qint64(339000);
}

void TestRuleSets::transitionMonthly()
{
    QFETCH(qint64, gross);
    QFETCH(qint64, bonus);
    QFETCH(int, rate);
    QFETCH(qint64, tax);
    QFETCH(qint64, bonusTax);

    // Both values of the foreign flag must give the same result, because these rules use 5,000
    // either way.
    for (const bool foreign : {false, true}) {
        Salary s;
        s.setMonthly(gross, 0, 1);
        s.setBonus(bonus);
        TaxCalculator(RuleSet::Transition2018, foreign).compute(s);
        QCOMPARE(rateOf(s.monthly.get()), rate);
        QCOMPARE(s.monthly->tax, tax);
        // Bonus tax is checked only in rows that set a bonus.
        if (bonus)
            QCOMPARE(s.bonus->tax, bonusTax);
    }
}

void TestRuleSets::annuityNotTaxed()
{
    // Under both later rule sets the annuity passes untaxed with no bracket, and the memo cites
    // the notice.
    for (const TaxCalculator *calc : {&kRules2, &kRules3}) {
        Salary s;
        s.setMonthly(300000, 0, 1);
        s.setAnnuity(500000);
        calc->compute(s);
        QCOMPARE(s.annuity->tax, qint64(0));
        QCOMPARE(s.annuity->afterTax, qint64(500000));
        QCOMPARE(s.annuity->bracket, nullptr);
        QCOMPARE(s.taxTotal, qint64(0));
        QVERIFY(s.memo.contains(u"财税〔2013〕103号"_s));
    }
}

// Monthly amounts: 2,000 per child, 1,000 for loan interest, rent of 1,500, 1,100 or 800, and 400
// for education. The elderly share is counted only when shared, capped at 1,500. In the everything
// row, 2,000 + 5,000 (infant with only child) + 1,500 + 400 = 8,900. Negative counts add nothing.
void TestRuleSets::deductionForm_data()
{
    using H = AdditionalDeductions::Housing;
    using E = AdditionalDeductions::Elderly;
    QTest::addColumn<AdditionalDeductions>("form");
    QTest::addColumn<qint64>("total");

    auto form = [](qint32 children, qint32 infants, E elderly, qint64 share, H housing, bool education) {
        AdditionalDeductions f;
        f.children = children;
        f.infants = infants;
        f.elderly = elderly;
        f.elderlyShare = share;
        f.housing = housing;
        f.continuingEducation = education;
        return f;
    };
    QTest::newRow("nothing") << AdditionalDeductions{} << qint64(0);
    QTest::newRow("two children") << form(2, 0, E::None, 0, H::None, false) << qint64(400000);
    QTest::newRow("infant and only child") << form(0, 1, E::OnlyChild, 0, H::None, false) << qint64(500000);
    QTest::newRow("share of the elderly") << form(0, 0, E::Shared, 100000, H::None, false) << qint64(100000);
    QTest::newRow("share capped at 1500") << form(0, 0, E::Shared, 300000, H::None, false) << qint64(150000);
    QTest::newRow("share ignored unless shared") << form(0, 0, E::None, 100000, H::None, false) << qint64(0);
    QTest::newRow("loan interest") << form(0, 0, E::None, 0, H::LoanInterest, false) << qint64(100000);
    QTest::newRow("rent large city") << form(0, 0, E::None, 0, H::RentLargeCity, false) << qint64(150000);
    QTest::newRow("rent medium city") << form(0, 0, E::None, 0, H::RentMediumCity, false) << qint64(110000);
    QTest::newRow("rent small city") << form(0, 0, E::None, 0, H::RentSmallCity, false) << qint64(80000);
    QTest::newRow("continuing education") << form(0, 0, E::None, 0, H::None, true) << qint64(40000);
    QTest::newRow("everything") << form(1, 1, E::OnlyChild, 0, H::RentLargeCity, true) << qint64(890000);
    QTest::newRow("negative counts") << form(-3, -1, E::None, 0, H::None, false) << qint64(0);
}

void TestRuleSets::deductionForm()
{
    QFETCH(AdditionalDeductions, form);
    QFETCH(qint64, total);
    QCOMPARE(form.monthlyTotal(), total);
}

void TestRuleSets::bonusDeadZones_data()
{
    QTest::addColumn<RuleSet>("rules");
    QTest::addColumn<qint64>("monthly"); // taxable monthly amount beside the bonus
    QTest::addColumn<QList<DeadZone>>("firstZones");

    // By the exact twelfth: the zone starts one fen above the edge and runs
    // to the last bonus that still leaves less than the edge itself.
    const QList<DeadZone> zones{{3600001, 3856666, 3600000, 3492000}, {14400001, 16049999, 14400000, 12981000}};
    QTest::newRow("from 2019") << RuleSet::Cumulative2019 << qint64(3000000) << zones;
    QTest::newRow("from 2019, no wage") << RuleSet::Cumulative2019 << qint64(0) << zones;
    QTest::newRow("late 2018") << RuleSet::Transition2018 << qint64(500000) << zones;
    // A wage 1,000 short of the deduction moves the zones up by 1,000.
    QTest::newRow("late 2018, wage 4000")
        << RuleSet::Transition2018 << qint64(400000)
        << QList<DeadZone>{{3700001, 3956666, 3700000, 3592000}, {14500001, 16149999, 14500000, 13081000}};
}

void TestRuleSets::bonusDeadZones()
{
    QFETCH(RuleSet, rules);
    QFETCH(qint64, monthly);
    QFETCH(QList<DeadZone>, firstZones);

    const TaxCalculator calc(rules, false);
    // The search covers bonuses up to 200,000 yuan.
    const AmountSearch search(bonusForward(calc, monthly), 20000000);
    const QList<DeadZone> zones = search.deadZones();
    QVERIFY(zones.size() >= firstZones.size());
    QCOMPARE(zones.mid(0, firstZones.size()), firstZones);
    // Brute force over the engine around the first edge.
    const ItemForward forward = bonusForward(calc, monthly);
    const DeadZone &z = firstZones[0];
    // Each bonus from three fen below the zone to three above it must lie inside the zone exactly
    // when it keeps less than the best amount does and exceeds that amount.
    for (qint64 b = z.first - 3; b <= z.last + 3; ++b) {
        const bool lower = forward(b).afterTax < z.bestAfterTax;
        QCOMPARE(z.contains(b), lower && b > z.bestAmount);
    }
}

void TestRuleSets::netToGrossRoundTrip_data()
{
    QTest::addColumn<RuleSet>("rules");
    QTest::addColumn<qint64>("wageAfterTax");
    QTest::addColumn<qint64>("bonusAfterTax");
    QTest::newRow("late 2018") << RuleSet::Transition2018 << qint64(2000000) << qint64(3492000);
    QTest::newRow("late 2018, low") << RuleSet::Transition2018 << qint64(300000) << qint64(100000);
    // The wage as the year's first month, with nothing withheld before it.
    QTest::newRow("from 2019") << RuleSet::Cumulative2019 << qint64(2500000) << qint64(3492001);
    QTest::newRow("from 2019, zero") << RuleSet::Cumulative2019 << qint64(0) << qint64(0);
}

// netToGross must return the smallest wage and bonus that reach the targets. Each must reach its
// target, and one fen less must fall short.
void TestRuleSets::netToGrossRoundTrip()
{
    QFETCH(RuleSet, rules);
    QFETCH(qint64, wageAfterTax);
    QFETCH(qint64, bonusAfterTax);

    const TaxCalculator calc(rules, false);
    const qint64 insurance = 100000;
    const NetToGross found = netToGross(calc, wageAfterTax, insurance, bonusAfterTax, 50000000);
    // Every row here expects both amounts to be found.
    QVERIFY(found.grossWage && found.bonus);
    auto forward = [&](qint64 gross, qint64 bonus) {
        // Month 1, so nothing counts as withheld before.
        Salary s = cumulativeSalary({gross, insurance}, 1, bonus);
        calc.compute(s);
        return std::pair{s.monthly ? s.monthly->afterTax : 0, s.bonus ? s.bonus->afterTax : 0};
    };
    const auto [wageNet, bonusNet] = forward(*found.grossWage, *found.bonus);
    QVERIFY(wageNet >= wageAfterTax);
    QVERIFY(bonusNet >= bonusAfterTax);
    if (*found.grossWage > 0)
        QVERIFY(forward(*found.grossWage - 1, *found.bonus).first < wageAfterTax);
    if (*found.bonus > 0)
        QVERIFY(forward(*found.grossWage, *found.bonus - 1).second < bonusAfterTax);
}

// Wage 4,000 leaves 1,000 of the deduction to the bonus. The twelfth is shown as above 3,000
// rather than as a value. Net: 41,000.01−3,390=37,610.01.
void TestRuleSets::memoTransition()
{
    Salary s;
    s.setMonthly(400000, 0, 1);
    s.setBonus(3700001);
    kRules2.compute(s);
    QCOMPARE(s.memo,
             u"1、月应发工资\n"
             "    【月应税收入】=月应发工资-三险一金=4,000-0=4,000元\n"
             "    【应纳税所得额】=月应税收入-减除费用=4,000-5,000=0元\n"
             "        适用税率0% 速算扣除数0\n"
             "    【缴纳个税】=应纳税所得额×税率-速算扣除数=0×0%-0=0元\n"
             "2、年终奖金\n"
             "    【应纳税所得额】=年终奖金-(减除费用-月应税收入)=37,000.01-(5,000-4,000)=36,000.01元\n"
             "        应纳税所得额÷12=36,000.01÷12>3,000元 适用税率10% 速算扣除数210\n"
             "    【缴纳个税】=应纳税所得额×税率-速算扣除数=36,000.01×10%-210=3,390元\n"
             "合计\n"
             "    【应发数合计】=41,000.01元\n"
             "    【缴纳个税合计】=3,390元\n"
             "    【实发数合计】=37,610.01元\n"
             "\n说明：\n"
             "    1、财税〔2018〕98号规定：2018年10月1日至12月31日，纳税人的工资、薪金所得，先行以每月收入额减除费用五千元"
             "以及专项扣除后的余额为应纳税所得额，依照个人所得税税率表（按月换算后）计算缴纳税款。\n\n"
             "    2、全年一次性奖金按国税发〔2005〕9号的办法计税：当月工资薪金所得低于减除费用的，先用奖金补足差额，"
             "再除以12个月，按其商数依照按月换算后的税率表确定适用税率和速算扣除数。\n\n"_s);
}

// The March row of the 30,000 case, with earlier months repeated by default. Net:
// 30,000−4,500−1,850=23,650.
void TestRuleSets::memoCumulative()
{
    Salary s = cumulativeSalary({3000000, 450000, 200000}, 3);
    kRules3.compute(s);
    QCOMPARE(s.memo,
             u"1、月应发工资（累计预扣法，第3个月）\n"
             "    【月应税收入】=月应发工资-三险一金=30,000-4,500=25,500元\n"
             "    前2个月按与本月相同的收入和扣除计算，已预扣税额1,180元\n"
             "    【累计收入】=前几个月累计收入+本月收入=60,000+30,000=90,000元\n"
             "    【累计减除费用】=5,000×3=15,000元\n"
             "    【累计专项扣除】=9,000+4,500=13,500元\n"
             "    【累计专项附加扣除】=4,000+2,000=6,000元\n"
             "    【累计其他扣除】=0+0=0元\n"
             "    【累计预扣预缴应纳税所得额】=累计收入-累计减除费用-累计专项扣除-累计专项附加扣除-累计其他扣除"
             "=90,000-15,000-13,500-6,000-0=55,500元\n"
             "        适用预扣率10% 速算扣除数2,520\n"
             "    【累计应纳税额】=累计预扣预缴应纳税所得额×预扣率-速算扣除数=55,500×10%-2,520=3,030元\n"
             "    【本月应预扣税额】=累计应纳税额-累计已预扣税额=3,030-1,180=1,850元\n"
             "合计\n"
             "    【应发数合计】=30,000元\n"
             "    【缴纳个税合计】=1,850元\n"
             "    【实发数合计】=23,650元\n"
             "\n说明：\n"
             "    1、国家税务总局公告2018年第61号规定：扣缴义务人向居民个人支付工资、薪金所得时，按照累计预扣法计算预扣税款，"
             "并按月办理扣缴申报。本期应预扣预缴税额=（累计预扣预缴应纳税所得额×预扣率-速算扣除数）-累计减免税额-"
             "累计已预扣预缴税额，余额为负值时，暂不退税。\n\n"_s);
}

// December of the 30,000 case with a 36,001 bonus. The separate case states the comparison figures
// from bonusSeparateOrMerged. The merged case with low income shows the flat 60,000 deduction
// line.
void TestRuleSets::memoCumulativeBonus()
{
    struct Case
    {
        bool merged;
        bool lowIncome;
        QStringList lines;
    };
    const Case cases[] = {
        {false, false,
         {u"2、年终奖金（单独计税）\n"_s,
          u"        年终奖金÷12=36,001÷12≈3,000.08元 按月换算后的税率表 适用税率10% 速算扣除数210\n"_s,
          u"    【缴纳个税】=应纳税所得额×税率-速算扣除数=36,001×10%-210=3,390.1元\n"_s,
          u"    【全年个税比较】（以后各月与本月相同）单独计税30,870.1元，并入当月工资34,680.2元，单独计税少缴3,810.1元\n"_s,
          u"财政部 税务总局公告2023年第30号"_s}},
        {true, true,
         {u"2、年终奖金（并入当月工资）\n"_s,
          u"    【累计减除费用】=60,000元（上年度工资薪金收入不超过6万元，自1月份起按全年6万元扣除）\n"_s,
          u"国家税务总局公告2020年第19号"_s}},
    };
    for (const Case &c : cases) {
        Salary s = cumulativeSalary({3000000, 450000, 200000}, 12, 3600100, c.merged);
        s.cumulative.lowIncomeLastYear = c.lowIncome;
        kRules3.compute(s);
        for (const QString &line : c.lines)
            QVERIFY2(s.memo.contains(line), qPrintable(line + u"\n---\n"_s + s.memo));
    }
}

VARO_TEST_CORE_MAIN(TestRuleSets)
#include "tst_rulesets.moc"
