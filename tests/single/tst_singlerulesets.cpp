// The single page under each rule set: what it asks for, what it shows, the
// 专项附加扣除 form, the bonus advice and the year's table in the memo dialog.

#include "historyfiles.h"
#include "historytable.h"
#include "historylist.h"
#include "pageparts.h"
#include "singlecalcwid.h"
#include "testsupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTextBrowser>
#include <QTimer>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Holds one SingleCalcWid and finds its children by object name. Each test makes its own Page, so
// no widget state carries over from one test to the next.
struct Page
{
    Page()
    {
        widget.resize(1000, 560);
        // Showing the widget is what makes the isVisible checks meaningful. In Qt a child reports
        // visible only when it and all its ancestors are shown.
        widget.show();
    }
    SingleCalcWid widget;
    // findChild searches the whole tree below the widget. It gives null when no child has that
    // name and type.
    template <typename T = QWidget>
    T *find(const char *name) { return widget.findChild<T *>(QString::fromLatin1(name)); }
    QDoubleSpinBox *box(const char *name) { return find<QDoubleSpinBox>(name); }
    QCheckBox *check(const char *name) { return find<QCheckBox>(name); }
    void press(const char *name) { QTest::mouseClick(find<QPushButton>(name), Qt::LeftButton); }
    void choose(RuleSet rules)
    {
        auto *combo = find<QComboBox>("ruleSetChoice");
        // Picks the item whose text is ruleSetName(rules), so the combo's item texts must match
        // those names.
        combo->setCurrentIndex(combo->findText(ruleSetName(rules)));
    }
    // The deduction and month boxes are filled only while additionalBox is visible. Under rule
    // sets that hide them, `additional` and `month` are ignored. Pressing calcButton last computes
    // from all the values just set.
    void enter(double gross, double insurance, double bonus, double additional = 0, int month = 1)
    {
        box("grossWageBox")->setValue(gross);
        box("insuranceBox")->setValue(insurance);
        box("bonusBox")->setValue(bonus);
        if (box("additionalBox")->isVisible()) {
            box("additionalBox")->setValue(additional);
            find<QSpinBox>("monthBox")->setValue(month);
        }
        press("calcButton");
    }
    QString cell(int r, int c)
    {
        const QTableWidgetItem *item = find<QTableWidget>("resultTable")->item(r, c);
        // A cell with no item reads as an empty string. This lets a test compare against QString()
        // for a row that was not computed.
        return item ? item->text() : QString();
    }
};

// Runs `act` and answers the modal dialog it opens with `answer`.
void withDialog(const std::function<void()> &act, const std::function<void(QDialog *)> &answer)
{
    bool answered = false;
    // The timer is queued before act() because the modal dialog's exec blocks. The timer then
    // fires inside that dialog's event loop, while the dialog is the active modal widget.
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        answer(dialog);
        answered = true;
        // Accepting closes the dialog so that exec, and with it act(), returns.
        dialog->accept();
    });
    act();
    // If the timer never ran while a dialog was open, or its QVERIFY failed and returned from the
    // lambda early, `answered` stays false and the failure shows here.
    QVERIFY(answered);
}

} // namespace

class TestSingleRuleSets : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest runs init before every test function. Emptying the history directory means each test
    // starts with no saved files; historyKeepsRuleFigures counts on exactly one.
    void init() { QDir(HistoryFiles::directory()).removeRecursively(); }
    void exemptionOfTheRulesShown_data();
    void exemptionOfTheRulesShown();
    void fieldsPerRuleSet_data();
    void fieldsPerRuleSet();
    void marchUnderCumulativeWithholding();
    void typedYearToDate();
    void bonusAdvice_data();
    void bonusAdvice();
    void deductionForm();
    void transitionIgnoresAnnuity();
    void historyKeepsRuleFigures();
    void olderFilesOpenUnder2011Rules_data();
    void olderFilesOpenUnder2011Rules();
};

// For each rule set, the rows give the expected page layout: the year-so-far inputs, whether the
// annuity can be entered, the label of the standard allowance, and whether the foreign-staff
// allowance is offered.
void TestSingleRuleSets::fieldsPerRuleSet_data()
{
    QTest::addColumn<RuleSet>("rules");
    QTest::addColumn<bool>("cumulative");
    QTest::addColumn<bool>("annuity");
    QTest::addColumn<QString>("standardText");
    QTest::addColumn<bool>("foreign");
    QTest::newRow("2011") << RuleSet::Wages2011 << false << true << u"3500元"_s << true;
    QTest::newRow("late 2018") << RuleSet::Transition2018 << false << false << u"5000元"_s << false;
    QTest::newRow("from 2019") << RuleSet::Cumulative2019 << true << false << u"5000元"_s << false;
}

void TestSingleRuleSets::fieldsPerRuleSet()
{
    QFETCH(RuleSet, rules);
    QFETCH(bool, cumulative);
    QFETCH(bool, annuity);
    QFETCH(QString, standardText);
    QFETCH(bool, foreign);

    Page page;
    QCOMPARE(page.widget.ruleSet(), RuleSet::Wages2011); // the default
    // The foreign allowance is chosen first, so the test can see whether a rule-set change keeps
    // that choice or drops it.
    page.find<QRadioButton>("foreignExemption")->setChecked(true);
    QSignalSpy changed(&page.widget, &SingleCalcWid::ruleSetChanged);
    page.choose(rules);
    // Wages2011 is already the current item, so choosing it again changes nothing and emits no
    // signal. Each other rule set emits exactly one.
    QCOMPARE(changed.size(), rules == RuleSet::Wages2011 ? 0 : 1);
    QCOMPARE(page.widget.ruleSet(), rules);
    QCOMPARE(page.find("cumulativeInputs")->isVisible(), cumulative);
    QCOMPARE(page.box("annuityBox")->isEnabled(), annuity);
    QCOMPARE(page.find("annuityNote")->isVisible(), !annuity);
    QCOMPARE(page.find<QRadioButton>("standardExemption")->text(), standardText);
    QCOMPARE(page.find<QRadioButton>("foreignExemption")->isEnabled(), foreign);
    // The foreign choice survives only where it stays enabled. Elsewhere the box falls back to the
    // standard allowance.
    QCOMPARE(page.find<QRadioButton>("foreignExemption")->isChecked(), foreign);
    QVERIFY(!page.find("bonusAdvice")->isVisible());
    // The year so far is asked for only when the earlier months differ.
    if (cumulative) {
        QVERIFY(page.check("sameAsThisMonthBox")->isChecked());
        QVERIFY(!page.find("yearToDate")->isVisible());
        // Unticking the box reveals the fields for figures from earlier months.
        page.check("sameAsThisMonthBox")->click();
        QVERIFY(page.find("yearToDate")->isVisible());
    }
    // Back to the 2011 rules, the page is as it always was.
    page.choose(RuleSet::Wages2011);
    QVERIFY(!page.find("cumulativeInputs")->isVisible());
    QVERIFY(!page.find("annuityNote")->isVisible());
    QVERIFY(page.box("annuityBox")->isEnabled());
    QCOMPARE(page.find<QRadioButton>("standardExemption")->text(), u"3500元"_s);
}

void TestSingleRuleSets::marchUnderCumulativeWithholding()
{
    Page page;
    page.choose(RuleSet::Cumulative2019);
    // The March worked numbers are as follows. 30,000 − 4,500 = 25,500. Cumulative taxable income
    // is 3 × (25,500 − 5,000 − 2,000) = 55,500, taxed at 10% − 2,520 = 3,030. January and February
    // give 37,000 → 1,180. So March withholds 3,030 − 1,180 = 1,850.
    page.enter(30000, 4500, 0, 2000, 3);
    QCOMPARE(page.cell(0, 1), u"25,500"_s);
    QCOMPARE(page.cell(0, 2), u"1,850"_s);
    QCOMPARE(page.cell(0, 3), u"23,650"_s);
    QCOMPARE(page.cell(0, 4), u"10%"_s);
    QCOMPARE(page.cell(0, 5), u"2,520"_s);
    QCOMPARE(page.cell(3, 2), u"1,850"_s);
    QVERIFY(page.widget.memo().startsWith(u"1、月应发工资（累计预扣法，第3个月）\n"_s));

    QStringList march, december;
    int rows = 0;
    QString text;
    // Each row of the year table is read while the dialog is still open. Row index 2 is March and
    // row index 11 is December.
    withDialog([&] { page.press("memoButton"); }, [&](QDialog *dialog) {
        auto *year = dialog->findChild<QTableWidget *>(u"yearTable"_s);
        QVERIFY(year);
        rows = year->rowCount();
        for (int c = 0; c < year->columnCount(); ++c) {
            march << year->item(2, c)->text();
            december << year->item(11, c)->text();
        }
        text = dialog->findChild<QTextBrowser *>()->toPlainText();
    });
    QCOMPARE(rows, 12);
    QCOMPARE(march, (QStringList{u"3月"_s, u"90,000"_s, u"55,500"_s, u"10%"_s, u"3,030"_s, u"1,850"_s}));
    // December works out as 12 × 18,500 = 222,000 taxable, at 20% − 16,920 = 27,480. November
    // gives 203,500 → 23,780, so December withholds 3,700.
    QCOMPARE(december, (QStringList{u"12月"_s, u"360,000"_s, u"222,000"_s, u"20%"_s, u"27,480"_s, u"3,700"_s}));
    // The dialog's text view shows exactly the page's memo.
    QCOMPARE(text, page.widget.memo());

    // The 2011 rules show no year table.
    page.choose(RuleSet::Wages2011);
    // With only three arguments, `additional` and `month` default to 0 and 1. Here they are not
    // used anyway, because the 2011 page hides those boxes.
    page.enter(30000, 4500, 0);
    withDialog([&] { page.press("memoButton"); },
               [&](QDialog *dialog) { QVERIFY(!dialog->findChild<QTableWidget *>(u"yearTable"_s)); });
}

void TestSingleRuleSets::typedYearToDate()
{
    Page page;
    page.choose(RuleSet::Cumulative2019);
    page.check("sameAsThisMonthBox")->click();
    // These typed figures equal what two earlier months of the same pay would give: 2 × 30,000
    // income and 1,180 already withheld. So March again comes to 1,850.
    const std::pair<const char *, double> before[] = {
        {"incomeBeforeBox", 60000}, {"insuranceBeforeBox", 9000}, {"additionalBeforeBox", 4000},
        {"otherBeforeBox", 0}, {"withheldBeforeBox", 1180}};
    for (const auto &[name, value] : before)
        page.box(name)->setValue(value);
    page.enter(30000, 4500, 0, 2000, 3);
    QCOMPARE(page.cell(0, 2), u"1,850"_s);
    // Over-withheld earlier: nothing this month, nothing refunded.
    page.box("withheldBeforeBox")->setValue(5000);
    page.enter(30000, 4500, 0, 2000, 3);
    QCOMPARE(page.cell(0, 2), u"0"_s);
}

void TestSingleRuleSets::bonusAdvice_data()
{
    QTest::addColumn<double>("gross");
    QTest::addColumn<bool>("merged");
    QTest::addColumn<QString>("advice");
    QTest::addColumn<QString>("bonusTax");
    // With a 36,001 bonus taxed on its own, 36,001 ÷ 12 falls in the 10% bracket, giving 3,600.1 −
    // 210 = 3,390.1. Adding the year's wage tax of 27,480 gives 30,870.1. Merging gives 258,001 at
    // 20% − 16,920 = 34,680.2.
    QTest::newRow("high wage, separately")
        << 30000.0 << false
        << u"全年个税：年终奖单独计税30,870.1元，并入当月工资34,680.2元，单独计税多得3,810.1元。"_s
        << u"3,390.1"_s;
    // With no wage and January only, merging taxes 36,001 − 5,000 = 31,001 at 3%, which is 930.03.
    // That is lower than the separate 3,390.1.
    QTest::newRow("no wage, merged")
        << 0.0 << true
        << u"全年个税：年终奖单独计税3,390.1元，并入当月工资930.03元，并入当月工资多得2,460.07元。"_s
        << u"930.03"_s;
}

void TestSingleRuleSets::bonusAdvice()
{
    QFETCH(double, gross);
    QFETCH(bool, merged);
    QFETCH(QString, advice);
    QFETCH(QString, bonusTax);

    Page page;
    page.choose(RuleSet::Cumulative2019);
    page.check("bonusMergedBox")->setChecked(merged);
    // A nonzero wage is entered for month 12 with insurance and deductions, so the whole year's
    // wages count. A zero wage is entered alone in month 1.
    page.enter(gross, gross ? 4500 : 0, 36001, gross ? 2000 : 0, gross ? 12 : 1);
    QVERIFY(page.find("bonusAdvice")->isVisible());
    QCOMPARE(page.find<QLabel>("bonusAdvice")->text(), advice);
    QCOMPARE(page.cell(1, 2), bonusTax);
    // No bonus, no advice.
    page.enter(gross, 0, 0);
    QVERIFY(!page.find("bonusAdvice")->isVisible());
}

void TestSingleRuleSets::deductionForm()
{
    Page page;
    page.choose(RuleSet::Cumulative2019);
    // Only the last two housing choices are compared. Their totals differ by 500, which shows that
    // one housing amount replaces the other rather than adding to it.
    withDialog([&] { page.press("deductionFormButton"); }, [](QDialog *form) {
        form->findChild<QSpinBox *>(u"childrenBox"_s)->setValue(2);
        auto *elderly = form->findChild<QComboBox *>(u"elderlyChoice"_s);
        elderly->setCurrentIndex(2); // a share among siblings
        auto *share = form->findChild<QDoubleSpinBox *>(u"elderlyShareBox"_s);
        QVERIFY(share->isEnabled());
        share->setValue(2000); // more than the 1,500 allowed
        QCOMPARE(share->value(), 1500.0);
        // Housing is one choice: the rent replaces the loan interest.
        auto *housing = form->findChild<QComboBox *>(u"housingChoice"_s);
        housing->setCurrentIndex(1);
        QCOMPARE(form->findChild<QLabel *>(u"formTotal"_s)->text(), u"6,500 元"_s);
        housing->setCurrentIndex(2);
        QCOMPARE(form->findChild<QLabel *>(u"formTotal"_s)->text(), u"7,000 元"_s);
    });
    // Accepting the form writes its total into the page's deduction box.
    QCOMPARE(page.box("additionalBox")->value(), 7000.0);
    // The form opens again as it was left; cancelling keeps the box.
    page.box("additionalBox")->setValue(123);
    bool reopened = false;
    // A timer is set up by hand here instead of using withDialog, because withDialog always
    // accepts and this case needs the reject path.
    QTimer::singleShot(0, [&] {
        auto *form = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        QVERIFY(form);
        reopened = form->findChild<QSpinBox *>(u"childrenBox"_s)->value() == 2;
        form->reject();
    });
    page.press("deductionFormButton");
    QVERIFY(reopened);
    // A rejected form writes nothing back, so the value typed by hand stays.
    QCOMPARE(page.box("additionalBox")->value(), 123.0);
}

void TestSingleRuleSets::transitionIgnoresAnnuity()
{
    Page page;
    // The annuity is set while the 2011 rules still enable its box; the transition rules then
    // disable it.
    page.box("annuityBox")->setValue(800);
    page.choose(RuleSet::Transition2018);
    page.enter(8000, 0, 0);
    // 8,000 − 5,000 = 3,000 falls in the first bracket, which has no quick deduction (column 5
    // reads 0).
    QCOMPARE(page.cell(0, 2), u"90"_s); // 3,000 × 3 %
    QCOMPARE(page.cell(0, 5), u"0"_s);
    QCOMPARE(page.cell(2, 1), QString()); // the disabled annuity is not computed
    QVERIFY(page.widget.memo().contains(u"减除费用=8,000-5,000=3,000元"_s));
}

void TestSingleRuleSets::historyKeepsRuleFigures()
{
    Page page;
    page.choose(RuleSet::Cumulative2019);
    withDialog([&] { page.press("deductionFormButton"); }, [](QDialog *form) {
        form->findChild<QSpinBox *>(u"infantsBox"_s)->setValue(1);
        form->findChild<QComboBox *>(u"housingChoice"_s)->setCurrentIndex(4);
        form->findChild<QCheckBox *>(u"educationBox"_s)->setChecked(true);
    });
    page.box("otherBox")->setValue(200.5);
    page.check("lowIncomeBox")->setChecked(true);
    page.check("bonusMergedBox")->setChecked(true);
    page.check("sameAsThisMonthBox")->setChecked(false);
    const std::pair<const char *, double> before[] = {
        {"incomeBeforeBox", 48000.25}, {"insuranceBeforeBox", 4000}, {"additionalBeforeBox", 3200},
        {"otherBeforeBox", 801}, {"withheldBeforeBox", 12.34}};
    for (const auto &[name, value] : before)
        page.box(name)->setValue(value);
    page.find<QSpinBox>("monthBox")->setValue(5);
    page.box("grossWageBox")->setValue(12000);
    page.box("insuranceBox")->setValue(1000);
    page.box("bonusBox")->setValue(20000);
    // Calculating saves the entry to history, and the second Page below reads it back.
    page.press("calcButton");
    const QString memo = page.widget.memo();
    const QString advice = page.find<QLabel>("bonusAdvice")->text();
    const QString monthTax = page.cell(0, 2);

    Page reopened;
    // QTRY_COMPARE keeps processing events and retrying until the list shows the one saved entry
    // or its timeout ends.
    QTRY_COMPARE(reopened.find<HistoryList>("historyList")->rowCount(), 1);
    // A new page starts under the 2011 rules; only opening the entry switches it.
    QCOMPARE(reopened.widget.ruleSet(), RuleSet::Wages2011);
    reopened.widget.openHistory(0, 0);
    QCOMPARE(reopened.widget.ruleSet(), RuleSet::Cumulative2019);
    QVERIFY(reopened.find("yearToDate")->isVisible());
    QCOMPARE(reopened.find<QSpinBox>("monthBox")->value(), 5);
    // The three choices made in the form add up to the 3,200 put in the deduction box.
    QCOMPARE(reopened.box("additionalBox")->value(), 2000 + 800 + 400.0);
    QCOMPARE(reopened.box("otherBox")->value(), 200.5);
    for (const auto &[name, value] : before)
        QCOMPARE(reopened.box(name)->value(), value);
    QVERIFY(reopened.check("lowIncomeBox")->isChecked());
    QVERIFY(reopened.check("bonusMergedBox")->isChecked());
    QVERIFY(!reopened.check("sameAsThisMonthBox")->isChecked());
    QCOMPARE(reopened.widget.memo(), memo);
    QCOMPARE(reopened.cell(0, 2), monthTax);
    QCOMPARE(reopened.find<QLabel>("bonusAdvice")->text(), advice);
    int yearRows = 0;
    withDialog([&] { reopened.press("memoButton"); }, [&](QDialog *dialog) {
        yearRows = dialog->findChild<QTableWidget *>(u"yearTable"_s)->rowCount();
    });
    // With month 5 and earlier figures typed, the year table has 8 rows. Compare that with 12 rows
    // for the March case above.
    QCOMPARE(yearRows, 8); // May to December
    // The form opens as it was filled in.
    withDialog([&] { reopened.press("deductionFormButton"); }, [](QDialog *form) {
        QCOMPARE(form->findChild<QSpinBox *>(u"infantsBox"_s)->value(), 1);
        QCOMPARE(form->findChild<QComboBox *>(u"housingChoice"_s)->currentIndex(), 4);
        QVERIFY(form->findChild<QCheckBox *>(u"educationBox"_s)->isChecked());
    });
}

void TestSingleRuleSets::olderFilesOpenUnder2011Rules_data()
{
    QTest::addColumn<QByteArray>("tail"); // what follows the result table
    QTest::addColumn<bool>("opens");
    // Builds the figures written after the result table: rule-set number, month, and the remaining
    // fields, in the stream version used by HistoryFiles.
    auto figures = [](qint32 rules, qint32 month) {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(HistoryFiles::StreamVersion);
        out << rules << month << 0.0 << 0.0 << true;
        for (int i = 0; i < 5; ++i)
            out << 0.0;
        out << false << false << qint32(0) << qint32(0) << qint32(0) << 0.0 << qint32(0) << false;
        return bytes;
    };
    QTest::newRow("file from before the rule sets") << QByteArray() << true;
    QTest::newRow("rule set 2") << figures(2, 1) << true;
    // An unknown rule-set number, a month past 12 or a tail cut to 20 bytes must each make the
    // load fail.
    QTest::newRow("unknown rule set") << figures(7, 1) << false;
    QTest::newRow("month 13") << figures(3, 13) << false;
    QTest::newRow("cut short") << figures(3, 1).left(20) << false;
}

void TestSingleRuleSets::olderFilesOpenUnder2011Rules()
{
    QFETCH(QByteArray, tail);
    QFETCH(bool, opens);

    // A file as the page wrote it before it knew rule sets.
    QTableWidget table(4, 7);
    table.setItem(0, 2, new QTableWidgetItem(u"345"_s));
    const QString path = QDir(HistoryFiles::directory()).filePath(u"old.sc"_s);
    QVERIFY(HistoryFiles::write(path, [&](QDataStream &out) {
        // This header and table follow the layout the page wrote before it had rule sets.
        out << u"18-05-02 10:00"_s << 8000.0 << 0.0 << 0.0 << 0.0 << true << u"1、月应发工资\n"_s;
        HistoryFiles::writeTable(out, &table);
        // writeRawData appends the tail bytes as they are. `<<` on a QByteArray would put a length
        // in front of them.
        out.writeRawData(tail.constData(), int(tail.size()));
    }));

    Page page;
    // Choosing Cumulative2019 before loading shows a failed load leaving both the rule set and the
    // empty wage untouched.
    page.choose(RuleSet::Cumulative2019);
    page.widget.load(path);
    if (!opens) {
        QCOMPARE(page.widget.ruleSet(), RuleSet::Cumulative2019);
        QCOMPARE(page.box("grossWageBox")->value(), 0.0);
        return;
    }
    // An empty tail opens under the 2011 rules, and rule-set number 2 opens under Transition2018.
    QCOMPARE(page.widget.ruleSet(), tail.isEmpty() ? RuleSet::Wages2011 : RuleSet::Transition2018);
    QCOMPARE(page.box("grossWageBox")->value(), 8000.0);
    QCOMPARE(page.cell(0, 2), u"345"_s);
    QCOMPARE(page.widget.memo(), u"1、月应发工资\n"_s);
}

void TestSingleRuleSets::exemptionOfTheRulesShown_data()
{
    QTest::addColumn<int>("rules");
    QTest::addColumn<bool>("foreign");
    QTest::addColumn<qint64>("exemption");
    QTest::addColumn<bool>("foreignEnabled");
    // Allowances are in fen: 350000 is 3,500 yuan and 480000 is 4,800 yuan.
    QTest::newRow("2011, standard") << int(RuleSet::Wages2011) << false << qint64(350000) << true;
    QTest::newRow("2011, foreign staff") << int(RuleSet::Wages2011) << true << qint64(480000) << true;
    // One allowance for everybody: the foreign choice goes back to standard.
    QTest::newRow("2019, foreign chosen before") << int(RuleSet::Cumulative2019) << true << qint64(500000) << false;
}

void TestSingleRuleSets::exemptionOfTheRulesShown()
{
    // The box gives the allowance it shows, whichever rules it shows.
    QFETCH(int, rules);
    QFETCH(bool, foreign);
    QFETCH(qint64, exemption);
    QFETCH(bool, foreignEnabled);
    ExemptionBox box;
    // The foreign choice is set before the rules are shown. This lets the 2019 row check that
    // showing those rules replaces it with the single 5,000 allowance.
    box.setStandard(!foreign);
    box.showRuleSet(ruleSetInfo(RuleSet(rules)));
    QCOMPARE(box.exemption(), exemption);
    QCOMPARE(box.findChild<QRadioButton *>(u"foreignExemption"_s)->isEnabled(), foreignEnabled);
}

VARO_TEST_MAIN(TestSingleRuleSets)
#include "tst_singlerulesets.moc"
