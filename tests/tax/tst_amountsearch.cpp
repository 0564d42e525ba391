// Dead zones of the bonus and the amounts that leave a wanted figure after
// tax, checked against plain scans over the engine.

#include "amountsearch.h"
#include "ruleset.h"
#include "taxcalculator.h"
#include "taxrate.h"
#include "testsupport.h"

#include <QtTest>

Q_DECLARE_METATYPE(RuleSet)

namespace {

constexpr qint64 Standard = TaxCalculator::StandardExemption;
constexpr qint64 Foreign = TaxCalculator::ForeignExemption;
constexpr qint64 NoWage = -1; // no monthly item at all

std::optional<qint64> wageItem(qint64 monthlyAmount)
{
    return monthlyAmount == NoWage ? std::nullopt : std::optional<qint64>(monthlyAmount);
}

// Every amount from 0 to max in turn: an amount is dead when some smaller one
// left more; the best is the first amount that left the most so far.
QList<DeadZone> scannedZones(const ItemForward &forward, qint64 max)
{
    QList<DeadZone> zones;
    qint64 best = -1;
    qint64 bestAt = 0;
    for (qint64 x = 0; x <= max; ++x) {
        const qint64 net = forward(x).afterTax;
        if (net < best) {
            if (!zones.isEmpty() && zones.last().last == x - 1 && zones.last().bestAmount == bestAt)
                zones.last().last = x;
            else
                zones.append({x, x, bestAt, best});
        } else if (net > best) {
            best = net;
            bestAt = x;
        }
    }
    return zones;
}

// The most that any amount below `amount` leaves after tax.
qint64 mostLeftBelow(const AmountSearch &search, const ItemForward &forward, qint64 amount)
{
    if (amount == 0)
        return -1;
    const std::optional<DeadZone> zone = search.deadZoneAt(amount - 1);
    return zone ? zone->bestAfterTax : forward(amount - 1).afterTax;
}

} // namespace

class TestAmountSearch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { buildRateTable(); }

    void zonesMatchScan_data();
    void zonesMatchScan();
    void zonesOfFullWage_data();
    void zonesOfFullWage();
    void zonesOfLaterRules();
    void zoneAt_data();
    void zoneAt();
    void wageRoundTrip_data();
    void wageRoundTrip();
    void bonusRoundTrip_data();
    void bonusRoundTrip();
    void netToGrossTogether();
};

void TestAmountSearch::zonesMatchScan_data()
{
    QTest::addColumn<RuleSet>("rules");
    QTest::addColumn<bool>("foreign");
    QTest::addColumn<qint64>("monthlyAmount");
    QTest::addColumn<qint64>("max");
    // Wages at or above the exemption share one set of zones; a low wage
    // moves them up by its unused exemption. 120,000 yuan holds the first
    // three edges of the 2011 rules and the whole of their zones; 170,000
    // the first two of the later rules.
    constexpr qint64 max2011 = 12000000;
    constexpr qint64 maxLater = 17000000;
    const struct {
        const char *name; RuleSet rules; bool foreign; qint64 monthly; qint64 max;
    } rows[] = {
        {"standard full wage", RuleSet::Wages2011, false, 800000, max2011},
        {"standard wage at exemption", RuleSet::Wages2011, false, Standard, max2011},
        {"standard low wage", RuleSet::Wages2011, false, 200000, max2011},
        {"standard wage one fen short", RuleSet::Wages2011, false, Standard - 1, max2011},
        {"standard no wage", RuleSet::Wages2011, false, NoWage, max2011},
        {"foreign full wage", RuleSet::Wages2011, true, 900000, max2011},
        {"foreign low wage", RuleSet::Wages2011, true, 123456, max2011},
        {"foreign zero wage", RuleSet::Wages2011, true, 0, max2011},
        {"late 2018 low wage", RuleSet::Transition2018, false, 300000, maxLater},
        {"from 2019, bonus on its own", RuleSet::Cumulative2019, false, 200000, maxLater},
    };
    for (const auto &r : rows)
        QTest::newRow(r.name) << r.rules << r.foreign << r.monthly << r.max;
}

void TestAmountSearch::zonesMatchScan()
{
    QFETCH(RuleSet, rules);
    QFETCH(bool, foreign);
    QFETCH(qint64, monthlyAmount);
    QFETCH(qint64, max);
    const ItemForward forward = bonusForward(TaxCalculator(rules, foreign), wageItem(monthlyAmount));
    const QList<DeadZone> expected = scannedZones(forward, max);
    QVERIFY(expected.size() >= 2);
    const AmountSearch search(forward, max);
    QCOMPARE(search.deadZones(), expected);
    // The quick question for one amount agrees at both ends of every zone.
    for (const DeadZone &z : expected) {
        QCOMPARE(search.deadZoneAt(z.first), z);
        QCOMPARE(search.deadZoneAt(z.last), z);
        QCOMPARE(search.deadZoneAt(z.first - 1), std::optional<DeadZone>());
        if (z.last < max)
            QCOMPARE(search.deadZoneAt(z.last + 1), std::optional<DeadZone>());
    }
}

void TestAmountSearch::zonesOfFullWage_data()
{
    QTest::addColumn<qint64>("exemption");
    QTest::addColumn<qint64>("monthlyAmount");
    QTest::addColumn<qint64>("shift"); // the unused exemption taken off the bonus
    QTest::newRow("standard") << Standard << qint64(1000000) << qint64(0);
    QTest::newRow("foreign") << Foreign << qint64(480000) << qint64(0);
    QTest::newRow("standard low wage") << Standard << qint64(300000) << qint64(50000);
    QTest::newRow("foreign no wage") << Foreign << NoWage << Foreign;
}

void TestAmountSearch::zonesOfFullWage()
{
    QFETCH(qint64, exemption);
    QFETCH(qint64, monthlyAmount);
    QFETCH(qint64, shift);
    const ItemForward forward = bonusForward(TaxCalculator(exemption), wageItem(monthlyAmount));
    const QList<DeadZone> zones = AmountSearch(forward).deadZones();

    // One zone above each bracket edge but the first: the twelfth of the
    // taxable bonus truncated to the fen keeps the lower rate for 11 fen more.
    const auto bounds = TaxRateTable::instance().rows();
    QCOMPARE(zones.size(), qsizetype(bounds.size() - 1));
    for (qsizetype i = 0; i < zones.size(); ++i) {
        const DeadZone &z = zones[i];
        const qint64 edge = qint64(bounds[i + 1].lowerBound) * 12 + 11 + shift;
        QCOMPARE(z.first, edge + 1);
        QCOMPARE(z.bestAmount, edge);
        QCOMPARE(z.bestAfterTax, forward(edge).afterTax);
        // Only the ends are checked here; the scan above covers the inside.
        QVERIFY(forward(z.first).afterTax < z.bestAfterTax);
        QVERIFY(forward(z.last).afterTax < z.bestAfterTax);
        QVERIFY(forward(z.last + 1).afterTax >= z.bestAfterTax);
    }
    if (shift == 0 && exemption == Standard) {
        // 18,000.11 keeps 17,460.11; up to 19,283.45 a bonus keeps less, and
        // above 54,000.11 up to 60,187.61.
        QCOMPARE(zones[0], (DeadZone{1800012, 1928345, 1800011, 1746011}));
        QCOMPARE(zones[1].last, qint64(6018761));
    }
}

void TestAmountSearch::zonesOfLaterRules()
{
    // The bonus on its own from 2019: its twelfth taken exactly, so the zone
    // starts one fen above 36,000; 38,566.67 keeps as much as 36,000 again.
    const ItemForward forward = bonusForward(TaxCalculator(RuleSet::Cumulative2019, false), 2000000);
    const QList<DeadZone> zones = AmountSearch(forward).deadZones();
    QVERIFY(zones.size() >= 2);
    QCOMPARE(zones[0], (DeadZone{3600001, 3856666, 3600000, 3492000}));
    QCOMPARE(zones[1].first, qint64(14400001));
    QCOMPARE(zones[1].last + 1, qint64(16050000));
}

void TestAmountSearch::zoneAt_data()
{
    QTest::addColumn<qint64>("bonus");
    QTest::addColumn<bool>("dead");
    QTest::addColumn<qint64>("best");
    QTest::newRow("at the edge") << qint64(1800000) << false << qint64(0);
    QTest::newRow("last fen of the lower rate") << qint64(1800011) << false << qint64(0);
    QTest::newRow("18,001") << qint64(1800100) << true << qint64(1800011);
    QTest::newRow("end of the zone") << qint64(1928345) << true << qint64(1800011);
    QTest::newRow("past the zone") << qint64(1928346) << false << qint64(0);
    QTest::newRow("top bracket zone") << qint64(96000012) << true << qint64(96000011);
    QTest::newRow("zero") << qint64(0) << false << qint64(0);
    QTest::newRow("beyond the cap") << MaxMoneyFen + 1 << false << qint64(0);
}

void TestAmountSearch::zoneAt()
{
    QFETCH(qint64, bonus);
    QFETCH(bool, dead);
    QFETCH(qint64, best);
    const AmountSearch search(bonusForward(TaxCalculator(Standard), 600000));
    const std::optional<DeadZone> zone = search.deadZoneAt(bonus);
    QCOMPARE(zone.has_value(), dead);
    if (zone) {
        QCOMPARE(zone->bestAmount, best);
        QVERIFY(zone->contains(bonus));
        QCOMPARE(search.deadZones().count(*zone), 1);
    }
}

void TestAmountSearch::wageRoundTrip_data()
{
    QTest::addColumn<qint64>("exemption");
    QTest::addColumn<qint64>("insurance");
    QTest::addColumn<qint64>("target");
    const ItemForward top = wageForward(TaxCalculator(Standard), 150000);
    const struct { const char *name; qint64 exemption; qint64 insurance; qint64 target; } rows[] = {
        {"zero", Standard, 0, 0},
        {"zero with insurance", Standard, 150000, 0},
        {"one fen", Standard, 0, 1},
        {"at the exemption", Standard, 0, 350000},
        {"just above the exemption", Standard, 0, 350001},
        {"net of the first bound", Standard, 0, 495500},
        {"one fen over the first bound", Standard, 0, 495501},
        {"net of the 4,500 bound", Standard, 100000, 765500},
        {"foreign net of 8,000", Foreign, 0, 778500},
        {"foreign plain figure", Foreign, 222222, 1234567},
        {"top bracket", Standard, 300000, 50000000},
        {"odd fen in the top bracket", Standard, 0, 987654321},
        {"net at the cap", Standard, 150000, top(MaxMoneyFen).afterTax},
    };
    for (const auto &r : rows)
        QTest::newRow(r.name) << r.exemption << r.insurance << r.target;
}

void TestAmountSearch::wageRoundTrip()
{
    QFETCH(qint64, exemption);
    QFETCH(qint64, insurance);
    QFETCH(qint64, target);
    const ItemForward forward = wageForward(TaxCalculator(exemption), insurance);
    const std::optional<qint64> gross = AmountSearch(forward).smallestReaching(target);
    QVERIFY(gross.has_value());
    QVERIFY(forward(*gross).afterTax >= target);
    if (*gross > 0)
        QVERIFY(forward(*gross - 1).afterTax < target);
    // The wage after tax never falls as the gross grows, so nothing further
    // below can reach it either.
    QVERIFY(AmountSearch(forward).deadZones().isEmpty());

    // What the cap cannot reach is no answer at all.
    const qint64 most = forward(MaxMoneyFen).afterTax;
    QCOMPARE(AmountSearch(forward).smallestReaching(most + 1), std::optional<qint64>());
}

void TestAmountSearch::bonusRoundTrip_data()
{
    QTest::addColumn<qint64>("exemption");
    QTest::addColumn<qint64>("monthlyAmount");
    QTest::addColumn<qint64>("target");
    QTest::addColumn<qint64>("expected"); // when known by hand, else −1
    constexpr qint64 any = -1;
    const qint64 most = bonusForward(TaxCalculator(Standard), 600000)(MaxMoneyFen).afterTax;
    auto row = [](const char *name, qint64 ex, qint64 m, qint64 target, qint64 e) {
        QTest::newRow(name) << ex << m << target << e;
    };
    row("zero", Standard, 600000, 0, 0);
    row("one fen", Standard, 600000, 1, 1);
    row("what 18,000 keeps", Standard, 600000, 1746000, 1800000);
    row("best of the first zone", Standard, 600000, 1746011, 1800011);
    row("one fen more than the best", Standard, 600000, 1746012, 1928347);
    row("what 54,000 keeps", Standard, 600000, 4730500, any);
    row("inside the top rate", Standard, 600000, 123456789, any);
    row("at the cap", Standard, 600000, most, any);
    row("low wage keeps all", Standard, 200000, 150000, 150000);
    row("low wage above its edge", Standard, 200000, 1746011, any);
    row("foreign low wage", Foreign, 100000, 5000000, any);
    row("foreign no wage", Foreign, NoWage, 480000, 480000);
}

void TestAmountSearch::bonusRoundTrip()
{
    QFETCH(qint64, exemption);
    QFETCH(qint64, monthlyAmount);
    QFETCH(qint64, target);
    QFETCH(qint64, expected);
    const ItemForward forward = bonusForward(TaxCalculator(exemption), wageItem(monthlyAmount));
    const AmountSearch search(forward);
    const std::optional<qint64> bonus = search.smallestReaching(target);
    QVERIFY(bonus.has_value());
    if (expected >= 0)
        QCOMPARE(*bonus, expected);
    QVERIFY(forward(*bonus).afterTax >= target);
    QVERIFY(mostLeftBelow(search, forward, *bonus) < target);
    QVERIFY(!search.deadZoneAt(*bonus));

    const qint64 most = forward(MaxMoneyFen).afterTax;
    QCOMPARE(search.smallestReaching(most + 1), std::optional<qint64>());
}

void TestAmountSearch::netToGrossTogether()
{
    // 8,000 after tax with 1,200 of insurance, and 20,000 of bonus after tax.
    const TaxCalculator calculator(Standard);
    const NetToGross answer = netToGross(calculator, 800000, 120000, 2000000);
    QVERIFY(answer.grossWage && answer.bonus);
    Salary salary;
    salary.setMonthly(*answer.grossWage, 120000, 1);
    salary.setBonus(*answer.bonus);
    calculator.computeFigures(salary);
    QVERIFY(salary.monthly->afterTax >= 800000);
    QVERIFY(salary.bonus->afterTax >= 2000000);
    salary.setMonthly(*answer.grossWage - 1, 120000, 1);
    salary.setBonus(*answer.bonus - 1);
    calculator.computeFigures(salary);
    QVERIFY(salary.monthly->afterTax < 800000);
    QVERIFY(salary.bonus->afterTax < 2000000);

    // A wage no gross reaches under the limit leaves the bonus unanswered.
    const NetToGross none = netToGross(calculator, 100000000, 0, 100, 10000000);
    QVERIFY(!none.grossWage && !none.bonus);
}

VARO_TEST_CORE_MAIN(TestAmountSearch)
#include "tst_amountsearch.moc"
