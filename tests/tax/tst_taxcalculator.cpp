// The tax of wages, bonus and annuity, and the Salary record's own rules.

#include "salary.h"
#include "taxcalculator.h"
#include "taxrate.h"
#include "testsupport.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Rate of an item: −1 when the item is absent, 0 when it got no bracket.
int rateOf(const std::unique_ptr<TaxItem> &item)
{
    if (!item)
        return -1;
    return item->bracket ? item->bracket->ratePercent : 0;
}

// Runs one Salary through a fresh calculator built with the given exemption; months defaults to 1,
// so every total equals a single month unless a caller passes a count, as totalsOverMonths passes
// 12.
Salary computed(qint64 exemption, qint64 gross, qint64 insurance, qint64 bonus, qint64 annuity,
                qint32 months = 1)
{
    Salary s;
    s.setMonthly(gross, insurance, months);
    s.setBonus(bonus);
    s.setAnnuity(annuity);
    TaxCalculator(exemption).compute(s);
    return s;
}

} // namespace

class TestTaxCalculator : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { buildRateTable(); }

    void rateTable();
    void roundHalfUpValues_data();
    void roundHalfUpValues();
    void items_data();
    void items();
    void totalsOverMonths();
    void recomputeReplacesBrackets();
    void setters();
    void copyDuplicatesItems();
};

void TestTaxCalculator::rateTable()
{
    buildRateTable(); // a second call changes nothing
    const auto rows = TaxRateTable::instance().rows();
    // Every rate, bound and quick deduction is checked by value, so a changed row fails here
    // before it skews the item rows below.
    QCOMPARE(rows.size(), size_t(7));
    const int rates[] = {3, 10, 20, 25, 30, 35, 45};
    const int bounds[] = {0, 150000, 450000, 900000, 3500000, 5500000, 8000000};
    const int deductions[] = {0, 10500, 55500, 100500, 275500, 550500, 1350500};
    for (size_t i = 0; i < 7; ++i) {
        QCOMPARE(rows[i].ratePercent, rates[i]);
        QCOMPARE(rows[i].lowerBound, bounds[i]);
        QCOMPARE(rows[i].quickDeduction, deductions[i]);
    }
    // A bound belongs to the lower row; nothing at or below zero has one.
    const TaxRateTable &t = TaxRateTable::instance();
    // The pairs on each side of a bound show that 150000 itself stays in the 3% row and one fen
    // more moves to 10%; zero and negatives get no row, which is why an amount at the exemption
    // has rate 0 in items_data.
    QCOMPARE(t.findBracket(150000), &rows[0]);
    QCOMPARE(t.findBracket(150001), &rows[1]);
    QCOMPARE(t.findBracket(8000001), &rows[6]);
    QCOMPARE(t.findBracket(0), nullptr);
    QCOMPARE(t.findBracket(-5), nullptr);
}

void TestTaxCalculator::roundHalfUpValues_data()
{
    QTest::addColumn<double>("d");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("half up") << 2.5 << qint64(3);
    QTest::newRow("below half") << 15000.1 << qint64(15000);
    // Halves go toward positive infinity, so −2.5 gives −2 while −2.6 still gives −3.
    QTest::newRow("negative half toward +inf") << -2.5 << qint64(-2);
    QTest::newRow("negative") << -2.6 << qint64(-3);
    QTest::newRow("tiny") << 0.03 << qint64(0);
    // Out-of-range input is clamped to the qint64 maximum, and NaN maps to 0.
    QTest::newRow("huge saturates") << 1e300 << std::numeric_limits<qint64>::max();
    QTest::newRow("nan") << std::nan("") << qint64(0);
}

void TestTaxCalculator::roundHalfUpValues()
{
    QFETCH(double, d);
    QFETCH(qint64, expected);
    QCOMPARE(roundHalfUp(d), expected);
}

void TestTaxCalculator::items_data()
{
    QTest::addColumn<qint64>("exemption");
    QTest::addColumn<qint64>("gross");
    QTest::addColumn<qint64>("insurance");
    QTest::addColumn<qint64>("bonus");
    QTest::addColumn<qint64>("annuity");
    // rate, tax, after tax of each item; rate −1 for an absent item
    QTest::addColumn<QList<qint64>>("monthly");
    QTest::addColumn<QList<qint64>>("bonusItem");
    QTest::addColumn<QList<qint64>>("annuityItem");

    // Amounts are whole fen: at the standard exemption a gross of 350000 leaves nothing taxable,
    // so that row has rate 0.
    const qint64 std = TaxCalculator::StandardExemption;
    const QList<qint64> none{-1, 0, 0};
    auto row = [&](const char *name, qint64 ex, qint64 g, qint64 i, qint64 b, qint64 a,
                   QList<qint64> m, QList<qint64> bi, QList<qint64> ai) {
        QTest::newRow(name) << ex << g << i << b << a << m << bi << ai;
    };
    // 500000 leaves 150000 taxable, the top of the first row: 3% of it is 4500, and after tax is
    // gross less insurance less tax.
    row("monthly 3% row", std, 500000, 0, 0, 0, {3, 4500, 495500}, none, none);
    // 150001 taxable falls in the 10% row: 15000.1 − 10500 = 4500.1 rounds to 4500, so the tax
    // stays continuous across the bound.
    row("monthly first fen of 10%", std, 500001, 0, 0, 0, {10, 4500, 495501}, none, none);
    row("monthly at exemption", std, 350000, 0, 0, 0, {0, 0, 350000}, none, none);
    row("monthly one fen above", std, 350001, 0, 0, 0, {3, 0, 350001}, none, none);
    // Insurance comes off before the exemption: 1000000 − 150000 − 350000 = 500000 in the 20% row,
    // 100000 − 55500 = 44500, and after tax is 1000000 − 150000 − 44500.
    row("after insurance", std, 1000000, 150000, 0, 0, {20, 44500, 805500}, none, none);
    row("bound 4500 lower row", std, 800000, 0, 0, 0, {10, 34500, 765500}, none, none);
    row("bound 4500 upper row", std, 800001, 0, 0, 0, {20, 34500, 765501}, none, none);
    // 8000000 taxable in the 35% row and 8000001 in the 45% row both give 2249500 once the quick
    // deductions apply, so the rows meet without a jump.
    row("bound 80000 lower row", std, 8350000, 0, 0, 0, {35, 2249500, 6100500}, none, none);
    row("bound 80000 upper row", std, 8350001, 0, 0, 0, {45, 2249500, 6100501}, none, none);
    // 35 × 5500090 / 100 = 1925031.5 exactly: a true half goes up.
    row("true half in 35% row", std, 5500090 + 350000, 0, 0, 0,
        {35, 1925032 - 550500, 5850090 - (1925032 - 550500)}, none, none);
    // 600 is 3% of 20000, so the foreign exemption leaves 20000 of this 500000 gross taxable.
    row("foreign staff", TaxCalculator::ForeignExemption, 500000, 0, 0, 0, {3, 600, 499400}, none, none);
    // Insurance above the wage clamps the amount to 0 rather than going negative, and the item
    // gets no bracket.
    row("insurance above wage", std, 100000, 200000, 0, 0, {0, 0, 0}, none, none);
    // The bonus is divided by 12 only to choose the row: 1800000 / 12 = 150000 stays at 3%, and
    // that rate then applies to the whole bonus, giving 54000.
    row("bonus on the bound", std, 350000, 0, 1800000, 0, {0, 0, 350000}, {3, 54000, 1746000}, none);
    // 1800011 / 12 truncates to 150000, so eleven more fen keep the 3% row; the tax of 54000.33
    // rounds down.
    row("bonus 11 fen over", std, 350000, 0, 1800011, 0, {0, 0, 350000}, {3, 54000, 1746011}, none);
    // At 1800012 the twelfth is 150001, in the 10% row: 180001.2 − 10500 = 169501.2 rounds to
    // 169501. The deduction applies once, not twelve times, so one fen more costs over 115000 in
    // tax.
    row("bonus cliff", std, 350000, 0, 1800012, 0, {0, 0, 350000}, {10, 169501, 1630511}, none);
    // A wage of 300000 leaves 50000 of exemption unused, and it comes off the bonus: 950000 at 3%
    // is 28500, while after tax keeps the full bonus less that tax.
    row("leftover exemption on bonus", std, 300000, 0, 1000000, 0, {0, 0, 300000}, {3, 28500, 971500}, none);
    // The leftover exemption swallows the bonus: nothing taxed, all paid out.
    row("bonus absorbed", std, 200000, 0, 100000, 0, {0, 0, 200000}, {0, 0, 100000}, none);
    row("foreign staff bonus", TaxCalculator::ForeignExemption, 300000, 0, 1000000, 0,
        {0, 0, 300000}, {3, 24600, 975400}, none);
    // The unused exemption goes to the bonus first and the rest to the annuity: 150000 − 100000
    // leaves 50000, so 250000 of the annuity is taxed in the 10% row, 25000 − 10500 = 14500.
    row("bonus fills gap before annuity", std, 200000, 0, 100000, 300000,
        {0, 0, 200000}, {0, 0, 100000}, {10, 14500, 285500});
    row("annuity takes whole gap", std, 200000, 0, 0, 300000, {0, 0, 200000}, none, {3, 4500, 295500});
    row("annuity absorbed", std, 100000, 0, 0, 100000, {0, 0, 100000}, none, {0, 0, 100000});
    // The annuity is taxed as one month with no division: 1000000 lands in the 25% row, and 250000
    // − 100500 = 149500.
    row("annuity as a month", std, 500000, 0, 0, 1000000, {3, 4500, 495500}, none, {25, 149500, 850500});
    row("no items", std, 0, 0, 0, 0, none, none, none);
    // A negative bonus is kept as an item of amount 0, unlike a zero bonus, so its rate reads 0
    // rather than −1.
    row("negative bonus", std, 0, 0, -500, 0, none, {0, 0, 0}, none);
}

void TestTaxCalculator::items()
{
    QFETCH(qint64, exemption);
    QFETCH(qint64, gross);
    QFETCH(qint64, insurance);
    QFETCH(qint64, bonus);
    QFETCH(qint64, annuity);
    QFETCH(QList<qint64>, monthly);
    QFETCH(QList<qint64>, bonusItem);
    QFETCH(QList<qint64>, annuityItem);

    const Salary s = computed(exemption, gross, insurance, bonus, annuity);
    const std::pair<const std::unique_ptr<TaxItem> *, QList<qint64>> checks[] = {
        {&s.monthly, monthly}, {&s.bonus, bonusItem}, {&s.annuity, annuityItem}};
    for (const auto &[item, expected] : checks) {
        QCOMPARE(rateOf(*item), expected[0]);
        // Tax and after tax are read only when the item exists; an absent item is checked through
        // rate −1 alone.
        if (*item) {
            QCOMPARE((*item)->tax, expected[1]);
            QCOMPARE((*item)->afterTax, expected[2]);
        }
    }
    // Totals follow the items; the annuity only counts in the tax total.
    const qint64 mTax = s.monthly ? s.monthly->tax : 0;
    const qint64 bTax = s.bonus ? s.bonus->tax : 0;
    const qint64 aTax = s.annuity ? s.annuity->tax : 0;
    QCOMPARE(s.taxTotal, mTax + bTax + aTax);
    // Gross stands for the whole wage because computed defaults to one month; the annuity is in
    // neither the payable nor the net total.
    QCOMPARE(s.payableTotal, gross + amountOf(s.bonus.get()));
    QCOMPARE(s.netTotal, amountOf(s.monthly.get()) + amountOf(s.bonus.get()) - mTax - bTax);
}

void TestTaxCalculator::totalsOverMonths()
{
    // This is the "after insurance" wage over twelve months. Its monthly amount of 850000 exceeds
    // the exemption, so no exemption is left for the bonus or the annuity.
    const Salary s = computed(TaxCalculator::StandardExemption, 1000000, 150000, 1200000, 300000, 12);
    QCOMPARE(s.monthly->tax, qint64(44500));
    QCOMPARE(s.grossWageTotal, qint64(12000000));
    QCOMPARE(s.monthlyTaxTotal, qint64(534000));
    QCOMPARE(s.monthlyNetTotal, qint64(805500 * 12));
    QCOMPARE(s.payableTotal, qint64(12000000 + 1200000));
    // The taxable total is the wage after insurance times twelve plus the whole bonus, with no
    // exemption taken off.
    QCOMPARE(s.taxableTotal, qint64(850000 * 12 + 1200000));
    // The bonus twelfth is 100000, which is in the 3% row, so the whole bonus pays 3%.
    QCOMPARE(s.bonus->tax, qint64(1200000 * 3 / 100));
    QCOMPARE(s.annuity->tax, qint64(300000 * 10 / 100 - 10500));
    QCOMPARE(s.taxTotal, qint64(534000 + 36000 + 19500));
    QCOMPARE(s.netTotal, qint64(850000 * 12 + 1200000 - 534000 - 36000));
}

void TestTaxCalculator::recomputeReplacesBrackets()
{
    Salary s;
    s.setMonthly(1000000, 0, 1);
    TaxCalculator calc;
    calc.compute(s);
    QCOMPARE(s.monthly->bracket->ratePercent, 20);
    // Computing again with a wage at the exemption must clear the earlier 20% bracket, so the item
    // can't keep a stale rate.
    s.setMonthly(300000, 0, 1);
    calc.compute(s);
    QCOMPARE(s.monthly->bracket, nullptr);
    QCOMPARE(s.monthly->tax, qint64(0));
}

void TestTaxCalculator::setters()
{
    Salary s;
    QCOMPARE(s.months, 1);
    QVERIFY(!s.monthly && !s.bonus && !s.annuity);
    QVERIFY(s.memo.isEmpty());

    // Insurance above the wage still creates an item, clamped to 0; a zero wage with zero
    // insurance removes it.
    s.setMonthly(100000, 200000, 1);
    QVERIFY(s.monthly);
    QCOMPARE(s.monthly->amount, qint64(0));
    s.setMonthly(0, 0, 1);
    QVERIFY(!s.monthly);

    s.setBonus(5000);
    QCOMPARE(s.bonus->amount, qint64(5000));
    // A negative amount clamps to 0 but keeps the item; only an exact 0 clears it, here and for
    // the annuity.
    s.setBonus(-1);
    QVERIFY(s.bonus);
    QCOMPARE(s.bonus->amount, qint64(0));
    s.setBonus(0);
    QVERIFY(!s.bonus);

    s.setAnnuity(-7);
    QCOMPARE(s.annuity->amount, qint64(0));
    s.setAnnuity(0);
    QVERIFY(!s.annuity);
}

void TestTaxCalculator::copyDuplicatesItems()
{
    Salary s = computed(TaxCalculator::StandardExemption, 1000000, 0, 500000, 100000);
    Salary copy(s);
    // The copy owns new items, yet the bracket pointers are equal because both point into the same
    // TaxRateTable rows.
    QVERIFY(copy.monthly && copy.monthly.get() != s.monthly.get());
    QVERIFY(copy.bonus.get() != s.bonus.get() && copy.annuity.get() != s.annuity.get());
    QCOMPARE(copy.monthly->bracket, s.monthly->bracket);
    QCOMPARE(copy.memo, s.memo);
    QCOMPARE(copy.taxTotal, s.taxTotal);

    Salary assigned;
    // Clearing the source's bonus after assignment must leave the assigned bonus at 500000, so
    // assignment copies the items rather than sharing them.
    assigned = s;
    s.setBonus(0);
    QVERIFY(assigned.bonus);
    QCOMPARE(assigned.bonus->amount, qint64(500000));
}

VARO_TEST_CORE_MAIN(TestTaxCalculator)
#include "tst_taxcalculator.moc"
