// The calculation memo, character for character, and formatMoney.

#include "money.h"
#include "salary.h"
#include "taxcalculator.h"
#include "taxrate.h"
#include "testsupport.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Builds a Salary with one item of each kind from fen amounts, runs a TaxCalculator made from the
// exemption alone, and returns the memo that compute leaves on the salary. The default exemption
// appears in the expected memos as 3,500.
QString memoOf(qint64 gross, qint64 insurance, qint64 bonus, qint64 annuity,
               qint64 exemption = TaxCalculator::StandardExemption)
{
    Salary s;
    s.setMonthly(gross, insurance, 1);
    s.setBonus(bonus);
    s.setAnnuity(annuity);
    // compute fills s in place, so s.memo holds text only after this call.
    TaxCalculator(exemption).compute(s);
    return s.memo;
}

// Notes block that the expected memo ends with. In these tests it appears exactly in the cases
// that have an annuity: the bonus-only row lists 说明 as absent, and the annuity-only row expects
// it.
const QString kNotes = QStringLiteral(
    "\n说明：\n"
    "    1、国税函[2009]694号第六条规定：企业年金是指企业及其职工按照《企业年金试行办法》的规定，在依法参加基本养老保险的基础上，自愿建立的补充养老保险。对个人取得本通知 规定之外的其他补充养老保险收入，应全额并入当月工资、薪金所得依法征收个人所得税。 \n\n"
    "    2、在雇员当月工资薪金所得低于税法规定的费用扣除额时，若同时存在年金和全年一次性奖金的情况，我们先用“全年一次性奖金”补差额，不足部分再考虑用年金方式计算。 \n\n"
    "    3、由于年金的缴费部分不计算在雇员的应发工资中，所以应发数合计和实发数合计中均不包括年金。\n\n");

} // namespace

class TestMemo : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // buildRateTable must run before any compute. initTestCase runs once, before the first test
    // slot.
    void initTestCase() { buildRateTable(); }

    void wholeMemo_data();
    void wholeMemo();
    void sectionLines_data();
    void sectionLines();
    void formatMoneyText_data();
    void formatMoneyText();
};

// In the all-three row the wage of 2,000 is 1,500 short of 3,500. The 1,000 bonus covers 1,000 of
// that and leaves 0 taxable. The remaining 500 comes off the 3,000 annuity: 2,500×10%−105=145. The
// gross total of 3,000 counts only the wage and the bonus.
void TestMemo::wholeMemo_data()
{
    // wholeMemo reads the list by position. The exemption column is absent, so these rows use the
    // default.
    QTest::addColumn<QList<qint64>>("input"); // gross, insurance, bonus, annuity
    QTest::addColumn<QString>("memo");

    // Worked: 10,000−1,500=8,500; 8,500−3,500=5,000; 5,000×20%−555=445; net
    // 10,000−1,500−445=8,055.
    QTest::newRow("wages only") << QList<qint64>{1000000, 150000, 0, 0}
        << QStringLiteral(
               "1、月应发工资\n"
               "    【月应税收入】=月应发工资-三险一金=10,000-1,500=8,500元\n"
               "    【应纳税所得额】=月应税收入-免征额=8,500-3,500=5,000元\n"
               "        适用税率20% 速算扣除数555\n"
               "    【缴纳个税】=应纳税所得额×税率-速算扣除数=5,000×20%-555=445元\n"
               "合计\n"
               "    【应发数合计】=10,000元\n"
               "    【缴纳个税合计】=445元\n"
               "    【实发数合计】=8,055元\n");

    // A negative difference (0−3,500) is printed as 0 with rate 0% and deduction 0. A zero bonus
    // and a zero annuity add no sections 2 or 3.
    QTest::newRow("no items") << QList<qint64>{0, 0, 0, 0}
        << QStringLiteral(
               "1、月应发工资\n"
               "    【月应税收入】=月应发工资-三险一金=0-0=0元\n"
               "    【应纳税所得额】=月应税收入-免征额=0-3,500=0元\n"
               "        适用税率0% 速算扣除数0\n"
               "    【缴纳个税】=应纳税所得额×税率-速算扣除数=0×0%-0=0元\n"
               "合计\n"
               "    【应发数合计】=0元\n"
               "    【缴纳个税合计】=0元\n"
               "    【实发数合计】=0元\n");

    // Wage below the exemption, bonus fills part of the gap, annuity the rest.
    QTest::newRow("all three items") << QList<qint64>{200000, 0, 100000, 300000}
        << QStringLiteral(
               "1、月应发工资\n"
               "    【月应税收入】=月应发工资-三险一金=2,000-0=2,000元\n"
               "    【应纳税所得额】=月应税收入-免征额=2,000-3,500=0元\n"
               "        适用税率0% 速算扣除数0\n"
               "    【缴纳个税】=应纳税所得额×税率-速算扣除数=0×0%-0=0元\n"
               "2、年终奖金\n"
               "    【应纳税所得额】=年终奖金-(免征额-月应税收入)=1,000-(3,500-2,000)=0元\n"
               "        应纳税所得额÷12=0÷12=0元 适用税率0% 速算扣除数0\n"
               "    【缴纳个税】=应纳税所得额×税率-速算扣除数=0×0%-0=0元\n"
               "3、年金(企业缴费部分)\n"
               "    【应纳税所得额】=企业年金-(免征额-月应税收入-年终奖金)=3,000-(3,500-2,000-1,000)=2,500元\n"
               "        适用税率10% 速算扣除数105\n"
               "    【缴纳个税】=应纳税所得额×税率-速算扣除数=2,500×10%-105=145元\n"
               "合计\n"
               "    【应发数合计】=3,000元\n"
               "    【缴纳个税合计】=145元\n"
               "    【实发数合计】=3,000元\n")
               + kNotes;
}

// The comparison is exact, including every newline, indent and thousands separator, so any change
// to the memo wording fails here.
void TestMemo::wholeMemo()
{
    QFETCH(QList<qint64>, input);
    QFETCH(QString, memo);
    QCOMPARE(memoOf(input[0], input[1], input[2], input[3]), memo);
}

void TestMemo::sectionLines_data()
{
    // Unlike wholeMemo_data, a fifth value is passed through memoOf as the exemption.
    QTest::addColumn<QList<qint64>>("input"); // gross, insurance, bonus, annuity, exemption
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");

    // Wage 5,000 is above the 3,500 exemption, so the bonus line takes the short form with no gap
    // term. 18,000.12×10%−105=1,695.012 is shown as 1,695.01. With no annuity there is no annuity
    // section and no notes.
    QTest::newRow("bonus short line") << QList<qint64>{500000, 0, 1800012, 0, 350000}
        << QStringList{u"2、年终奖金\n"_s,
                       u"    【应纳税所得额】=年终奖金=18,000.12=18,000.12元\n"_s,
                       // the display rounds the twelfth, the bracket lookup truncates
                       u"        应纳税所得额÷12=18,000.12÷12=1,500.01元 适用税率10% 速算扣除数105\n"_s,
                       u"=18,000.12×10%-105=1,695.01元\n"_s}
        << QStringList{u"年金"_s, u"说明"_s};
    // Exemption 4,800 and wage 3,000 leave a gap of 1,800. 10,000−1,800=8,200; 8,200÷12=683.33
    // falls in the 3% row with deduction 0, giving 246.
    QTest::newRow("bonus long line, foreign staff") << QList<qint64>{300000, 0, 1000000, 0, 480000}
        << QStringList{u"=年终奖金-(免征额-月应税收入)=10,000-(4,800-3,000)=8,200元\n"_s,
                       u"应纳税所得额÷12=8,200÷12=683.33元 适用税率3% 速算扣除数0\n"_s,
                       u"=8,200×3%-0=246元\n"_s}
        << QStringList{u"年金"_s};
    // With no bonus the annuity is numbered 2, so section numbers count only the items present.
    // The missing bonus still appears as 0 in the annuity formula.
    QTest::newRow("annuity without bonus is section 2") << QList<qint64>{200000, 0, 0, 300000, 350000}
        << QStringList{u"2、年金(企业缴费部分)\n"_s,
                       u"=企业年金-(免征额-月应税收入-年终奖金)=3,000-(3,500-2,000-0)=1,500元\n"_s,
                       u"\n说明：\n"_s}
        << QStringList{u"年终奖金\n"_s};
    // Wage 3,000 is 500 short, and the 10,000 bonus covers it. The annuity therefore takes the
    // short form: 2,000×10%−105=95.
    QTest::newRow("bonus fills the whole gap") << QList<qint64>{300000, 0, 1000000, 200000, 350000}
        << QStringList{u"3、年金(企业缴费部分)\n    【应纳税所得额】=企业年金=2,000元\n"_s,
                       u"=2,000×10%-105=95元\n"_s}
        << QStringList{u"免征额-月应税收入-年终奖金"_s};
    // A bonus of −100 fen still gets its section. It is printed as 0 and taxed on 0.
    QTest::newRow("negative bonus still shown") << QList<qint64>{0, 0, -100, 0, 350000}
        << QStringList{u"=年终奖金-(免征额-月应税收入)=0-(3,500-0)=0元\n"_s}
        << QStringList{};
}

// Substring checks let each row pin only the lines it is about. The failure message prints the
// whole memo for context.
void TestMemo::sectionLines()
{
    QFETCH(QList<qint64>, input);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    const QString memo = memoOf(input[0], input[1], input[2], input[3], input[4]);
    for (const QString &text : present)
        QVERIFY2(memo.contains(text), qPrintable(u"missing: "_s + text + u"\nin:\n"_s + memo));
    for (const QString &text : absent)
        QVERIFY2(!memo.contains(text), qPrintable(u"unexpected: "_s + text));
}

// formatMoney takes fen. It drops trailing zeros of the fraction, and the point too when the
// fraction is zero. It puts a comma every three integer digits and a minus sign on negatives. For
// example, 100000010 becomes 1,000,000.10 and then 1,000,000.1.
void TestMemo::formatMoneyText_data()
{
    QTest::addColumn<qint64>("fen");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << qint64(0) << u"0"_s;
    QTest::newRow("one fen") << qint64(1) << u"0.01"_s;
    QTest::newRow("five fen") << qint64(5) << u"0.05"_s;
    QTest::newRow("ten fen") << qint64(10) << u"0.1"_s;
    QTest::newRow("fifty fen") << qint64(50) << u"0.5"_s;
    QTest::newRow("one yuan") << qint64(100) << u"1"_s;
    QTest::newRow("cents") << qint64(12345) << u"123.45"_s;
    QTest::newRow("thousand") << qint64(100000) << u"1,000"_s;
    QTest::newRow("exemption") << qint64(350000) << u"3,500"_s;
    QTest::newRow("millions") << qint64(123456789) << u"1,234,567.89"_s;
    QTest::newRow("one jiao") << qint64(100000010) << u"1,000,000.1"_s;
    // The expected text keeps all 19 digits of the largest qint64, more than a double holds
    // exactly.
    QTest::newRow("largest") << std::numeric_limits<qint64>::max() << u"92,233,720,368,547,758.07"_s;
    QTest::newRow("negative") << qint64(-123456) << u"-1,234.56"_s;
}

void TestMemo::formatMoneyText()
{
    QFETCH(qint64, fen);
    QFETCH(QString, text);
    QCOMPARE(formatMoney(fen), text);
}

VARO_TEST_CORE_MAIN(TestMemo)
#include "tst_memo.moc"
