// The single calculation page driven as a user does: fill the boxes, press
// 计算, read the result table, open the memo, reopen history.

#include "amountsearch.h"
#include "historyfiles.h"
#include "historylist.h"
#include "money.h"
#include "nettogrossdlg.h"
#include "singlecalcwid.h"
#include "taxcalculator.h"
#include "testsupport.h"
#include "userprompt.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTextBrowser>
#include <QTimer>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Owns a shown SingleCalcWid and finds its children by object name, searching the whole widget
// tree. Each test builds its own, so the only state carried between tests is the history
// directory, which init() empties. Each helper expects the name it is given to match an existing
// child.
struct Page
{
    Page()
    {
        widget.resize(1000, 560);
        // Shown at once: visibility checks, focus and key events need a visible window. Tests that
        // need an active window still wait for it, and a test that needs another size resizes
        // again.
        widget.show();
    }
    SingleCalcWid widget;
    QDoubleSpinBox *box(const char *name) { return widget.findChild<QDoubleSpinBox *>(QString::fromLatin1(name)); }
    QTableWidget *result() { return widget.findChild<QTableWidget *>(u"resultTable"_s); }
    HistoryList *history() { return widget.findChild<HistoryList *>(u"historyList"_s); }
    QRadioButton *radio(const char *name) { return widget.findChild<QRadioButton *>(QString::fromLatin1(name)); }
    // A real left click at the button's centre, so the button reacts as it would to a user. A
    // modal dialog opened by the click blocks here until it is closed, which is why tests that
    // open one close it from a zero-delay timer started beforehand.
    void press(const char *name) { QTest::mouseClick(widget.findChild<QPushButton *>(QString::fromLatin1(name)), Qt::LeftButton); }

    // Fills the four amounts with setValue rather than typing, picks the exemption, then presses
    // 计算. The tests rely on each call adding one history entry: deadZoneWarning expects two rows
    // after one enter() and one click, and 13 calls leave 12 rows.
    void enter(double gross, double insurance, double bonus, double annuity, bool foreign = false)
    {
        box("grossWageBox")->setValue(gross);
        box("insuranceBox")->setValue(insurance);
        box("bonusBox")->setValue(bonus);
        box("annuityBox")->setValue(annuity);
        radio(foreign ? "foreignExemption" : "standardExemption")->setChecked(true);
        press("calcButton");
    }
    // Columns 1 to 5 of result row r. Column 0 holds the row's label (总计, 月应发工资) and is skipped. A
    // missing item counts as an empty string, so a row the calculation left blank equals five
    // empty strings, as in `empty` below and QStringList(5) in clearedBoxIsZero.
    QStringList row(int r)
    {
        QStringList cells;
        for (int c = 1; c <= 5; ++c) {
            const QTableWidgetItem *item = result()->item(r, c);
            cells << (item ? item->text() : QString());
        }
        return cells;
    }
};

// Names of the saved .sc files, files only, sorted by name. Used to check how many calculations
// stay on disk.
QStringList historyFiles()
{
    return QDir(HistoryFiles::directory()).entryList({u"*.sc"_s}, QDir::Files, QDir::Name);
}

void clearHistory()
{
    // Deletes the directory with everything in it; QDir also returns success when it does not
    // exist.
    QDir(HistoryFiles::directory()).removeRecursively();
}

} // namespace

class TestSingleCalcWid : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before every test function and every data row, so history counts always start from
    // zero.
    void init() { clearHistory(); }
    void figures_data();
    void figures();
    void memoNeedsCalculation();
    void memoDialogShowsMemo();
    void reopenRestoresWithoutRecomputing();
    void thirteenCalculationsKeepTwelve();
    void startupListsHistory();
    void damagedFileChangesNothing();
    void deadZoneWarning_data();
    void deadZoneWarning();
    void netToGrossFillsIn();
    void enterComputes_data();
    void enterComputes();
    void opensReadyForTyping();
    void tabVisitsEachPartOnce_data();
    void tabVisitsEachPartOnce();
    void keysActLikeClicks();
    void focusedButtonShowsIt();
    void wheelNeedsFocus_data();
    void wheelNeedsFocus();
    void clearedBoxIsZero_data();
    void clearedBoxIsZero();
    void refusedKeysAreExplained_data();
    void refusedKeysAreExplained();
    void historyShowsWholeAmounts_data();
    void historyShowsWholeAmounts();
    void notesStateTheRules_data();
    void notesStateTheRules();
    void smallestWindowKeepsPartsApart();
};

// Rows are wage, bonus, annuity and 总计. Columns are amount, tax, after tax, rate and quick
// deduction. Worked: 8,000 less the 3,500 exemption is 4,500; 10% of that less 105 gives 345. With
// the foreign 4,800 exemption, 3,200 × 10% − 105 gives 215.
void TestSingleCalcWid::figures_data()
{
    QTest::addColumn<QList<double>>("input"); // gross, insurance, bonus, annuity
    QTest::addColumn<bool>("foreign");
    QTest::addColumn<QList<QStringList>>("rows");
    const QStringList empty{QString(), QString(), QString(), QString(), QString()};

    QTest::newRow("all zero") << QList<double>{0, 0, 0, 0} << false
        << QList<QStringList>{empty, empty, empty, {u"0"_s, u"0"_s, u"0"_s, QString(), QString()}};
    QTest::newRow("8000 on the bound") << QList<double>{8000, 0, 0, 0} << false
        << QList<QStringList>{{u"8,000"_s, u"345"_s, u"7,655"_s, u"10%"_s, u"105"_s}, empty, empty,
                              {u"8,000"_s, u"345"_s, u"7,655"_s, QString(), QString()}};
    QTest::newRow("8000 foreign staff") << QList<double>{8000, 0, 0, 0} << true
        << QList<QStringList>{{u"8,000"_s, u"215"_s, u"7,785"_s, u"10%"_s, u"105"_s}, empty, empty,
                              {u"8,000"_s, u"215"_s, u"7,785"_s, QString(), QString()}};
    // 0.29 is 28.999… fen in binary: the box value rounds to the nearest fen.
    QTest::newRow("0.29 stays 29 fen") << QList<double>{3500.29, 0, 0, 0} << false
        << QList<QStringList>{{u"3,500.29"_s, u"0.01"_s, u"3,500.28"_s, u"3%"_s, u"0"_s}, empty, empty,
                              {u"3,500.29"_s, u"0.01"_s, u"3,500.28"_s, QString(), QString()}};
    // The bonus row shows the whole bonus; its tax uses the leftover exemption.
    QTest::newRow("wage below exemption with bonus and annuity") << QList<double>{3000, 0, 10000, 2000} << false
        << QList<QStringList>{{u"3,000"_s, u"0"_s, u"3,000"_s, QString(), QString()},
                              {u"10,000"_s, u"285"_s, u"9,715"_s, u"3%"_s, u"0"_s},
                              {u"2,000"_s, u"95"_s, u"1,905"_s, u"10%"_s, u"105"_s},
                              {u"13,000"_s, u"380"_s, u"12,715"_s, QString(), QString()}};
}

void TestSingleCalcWid::figures()
{
    QFETCH(QList<double>, input);
    QFETCH(bool, foreign);
    QFETCH(QList<QStringList>, rows);
    Page page;
    page.enter(input[0], input[1], input[2], input[3], foreign);
    for (int r = 0; r < 4; ++r)
        QCOMPARE(page.row(r), rows[r]);
    // Only the total row's label is checked; row() skips column 0.
    QCOMPARE(page.result()->item(3, 0)->text(), u"总计"_s);
    QVERIFY(page.widget.memo().startsWith(u"1、月应发工资\n"_s));
}

// Installs its own handler that records each box and answers OK. The lambda captures `shown` by
// reference, so it is removed right after the press, before `shown` goes out of scope.
void TestSingleCalcWid::memoNeedsCalculation()
{
    Page page;
    QList<UserPrompt::Message> shown;
    UserPrompt::setMessageHandler([&](QWidget *, const UserPrompt::Message &m) {
        shown << m;
        return QMessageBox::Ok;
    });
    page.press("memoButton");
    UserPrompt::setMessageHandler({});
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].icon, QMessageBox::Warning);
    QCOMPARE(shown[0].title, u"信息提示"_s);
    QCOMPARE(shown[0].text, u"查看计算过程前，请先计算薪资的个人所得税。"_s);
}

// The memo dialog is modal, so press() blocks in its event loop. The zero-delay timer fires inside
// that loop, reads the active modal dialog, and rejects it so that press() returns.
void TestSingleCalcWid::memoDialogShowsMemo()
{
    Page page;
    page.enter(0, 0, 0, 0); // even all zeros leave a memo to show
    QString title;
    QString text;
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        title = dialog->windowTitle();
        text = dialog->findChild<QTextBrowser *>()->toPlainText();
        QCOMPARE(dialog->size(), QSize(800, 600));
        dialog->reject();
    });
    page.press("memoButton");
    QCOMPARE(title, u"个税计算过程"_s);
    QCOMPARE(text, page.widget.memo());
}

// Saves a calculation, then makes a different one, so the memo and rows checked later can only
// match if they came from the saved file.
void TestSingleCalcWid::reopenRestoresWithoutRecomputing()
{
    Page page;
    page.enter(12345.67, 1500.5, 30000, 800, true);
    const QString memo = page.widget.memo();
    QList<QStringList> rows;
    for (int r = 0; r < 4; ++r)
        rows << page.row(r);
    const QString path = page.history()->pathAt(0);
    QVERIFY(QFile::exists(path));

    page.enter(1, 2, 3, 4, false);
    QVERIFY(page.widget.memo() != memo);

    // A second page, as after a restart, opens the saved calculation.
    Page reopened;
    // The list of a new page may fill in later, so QTRY_COMPARE retries until it reaches two rows.
    // Newest comes first: the earlier calculation is row 1.
    QTRY_COMPARE(reopened.history()->rowCount(), 2);
    QCOMPARE(reopened.history()->pathAt(1), path);
    // A click selects the row and the double click on the same cell opens it.
    const QPoint where = reopened.history()->visualItemRect(reopened.history()->item(1, 0)).center();
    QTest::mouseClick(reopened.history()->viewport(), Qt::LeftButton, {}, where);
    QTest::mouseDClick(reopened.history()->viewport(), Qt::LeftButton, {}, where);
    QCOMPARE(reopened.box("grossWageBox")->value(), 12345.67);
    QCOMPARE(reopened.box("insuranceBox")->value(), 1500.5);
    QCOMPARE(reopened.box("bonusBox")->value(), 30000.0);
    QCOMPARE(reopened.box("annuityBox")->value(), 800.0);
    QVERIFY(reopened.radio("foreignExemption")->isChecked());
    QCOMPARE(reopened.widget.memo(), memo);
    for (int r = 0; r < 4; ++r)
        QCOMPARE(reopened.row(r), rows[r]);
    QCOMPARE(reopened.result()->item(0, 0)->text(), u"月应发工资"_s);
}

// Gross wages 4,000 to 4,012. History keeps twelve: the top row shows the newest, and the first
// calculation's file is deleted from disk.
void TestSingleCalcWid::thirteenCalculationsKeepTwelve()
{
    Page page;
    QString first;
    for (int i = 0; i < 13; ++i) {
        page.enter(4000 + i, 0, 0, 0);
        if (i == 0)
            first = page.history()->pathAt(0);
    }
    QCOMPARE(page.history()->rowCount(), 12);
    QCOMPARE(page.history()->item(0, 1)->text(), u"4,012"_s);
    QCOMPARE(historyFiles().size(), 12);
    QVERIFY(!QFile::exists(first));
}

// The inner block destroys the first page before `later` is built, as after a restart. Of 15
// calculations, 12 files remain. Column 1 of the newest row is the wage (5,014) and column 2 the
// bonus (100).
void TestSingleCalcWid::startupListsHistory()
{
    {
        Page page;
        for (int i = 0; i < 15; ++i)
            page.enter(5000 + i, 0, 100, 0);
    }
    QCOMPARE(historyFiles().size(), 12);
    Page later;
    QTRY_COMPARE(later.history()->rowCount(), 12);
    QCOMPARE(later.history()->item(0, 1)->text(), u"5,014"_s);
    QCOMPARE(later.history()->item(0, 2)->text(), u"100"_s);
}

// Starts from a good saved file and writes four damaged copies of it. Each load, and a load of a
// path that does not exist, must leave the boxes, the memo and the first result row as they were
// after the 9,000 calculation.
void TestSingleCalcWid::damagedFileChangesNothing()
{
    Page page;
    page.enter(9000, 0, 0, 0);
    const QString good = page.history()->pathAt(0);
    QFile file(good);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();

    const QString memo = page.widget.memo();
    const QStringList row0 = page.row(0);
    const QList<QByteArray> damaged{
        bytes.left(bytes.size() / 2),               // truncated
        bytes.left(bytes.size() - 8) + QByteArray(8, '\xff'), // cells cut
        QByteArray(64, '\xff'),                      // absurd counts
        QByteArray(),
    };
    // The same damaged.sc path is overwritten on each pass, so only one extra file is in the
    // history directory.
    for (const QByteArray &content : damaged) {
        const QString path = QDir(HistoryFiles::directory()).filePath(u"damaged.sc"_s);
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(content);
        out.close();
        page.widget.load(path);
        QCOMPARE(page.box("grossWageBox")->value(), 9000.0);
        QCOMPARE(page.widget.memo(), memo);
        QCOMPARE(page.row(0), row0);
    }
    page.widget.load(u"/no/such/file.sc"_s);
    QCOMPARE(page.widget.memo(), memo);
}

// Worked: with a 8,000 wage the exemption is used up. A 18,000.11 bonus is 1,500.01 a month, taxed
// at 3%: 540, so 17,460.11 is left. A 18,001 bonus is 1,500.08 a month, taxed at 10% − 105:
// 1,695.10, so 16,305.90 is left, 1,154.21 less. At 19,283.45 the after-tax figure is one fen
// short of 17,460.11, and 19,283.46 reaches it, so no warning there.
void TestSingleCalcWid::deadZoneWarning_data()
{
    QTest::addColumn<QList<double>>("input"); // gross, bonus
    QTest::addColumn<bool>("foreign");
    QTest::addColumn<QString>("warning");     // empty: none shown
    QTest::addColumn<double>("best");
    QTest::addColumn<QStringList>("bestRow");  // the bonus row after the click

    const QString first = u"年终奖金落在 18,000.12～19,283.45 元的多缴税区间，税后比发 18,000.11 元少 %1 元，"
                          "点此改为 18,000.11 元"_s;
    const QStringList firstRow{u"18,000.11"_s, u"540"_s, u"17,460.11"_s, u"3%"_s, u"0"_s};
    QTest::newRow("18,001") << QList<double>{8000, 18001} << false << first.arg(u"1,154.21"_s)
                            << 18000.11 << firstRow;
    QTest::newRow("end of the zone") << QList<double>{8000, 19283.45} << false << first.arg(u"0.01"_s)
                                     << 18000.11 << firstRow;
    QTest::newRow("foreign staff, same zone") << QList<double>{10000, 18001} << true
                                              << first.arg(u"1,154.21"_s) << 18000.11 << firstRow;
    // 500 yuan of unused exemption moves the zone up by as much.
    QTest::newRow("low wage") << QList<double>{3000, 18501} << false
        << u"年终奖金落在 18,500.12～19,783.45 元的多缴税区间，税后比发 18,500.11 元少 1,154.21 元，"
           "点此改为 18,500.11 元"_s
        << 18500.11 << QStringList{u"18,500.11"_s, u"540"_s, u"17,960.11"_s, u"3%"_s, u"0"_s};
    // 18,000 is exactly 1,500 a month, still at 3%, so no warning. For the low wage, 18,001 less
    // the 500 unused exemption is 17,501, below its zone.
    QTest::newRow("on the edge") << QList<double>{8000, 18000} << false << QString() << 0.0 << QStringList();
    QTest::newRow("past the zone") << QList<double>{8000, 19283.46} << false << QString() << 0.0 << QStringList();
    QTest::newRow("low wage below its zone") << QList<double>{3000, 18001} << false << QString() << 0.0
                                             << QStringList();
    QTest::newRow("no bonus") << QList<double>{8000, 0} << false << QString() << 0.0 << QStringList();
}

// The warning is a button named deadZoneWarning, visible only when one is expected. Clicking it
// sets the bonus to the best amount, computes again (a second history row), and hides the warning.
void TestSingleCalcWid::deadZoneWarning()
{
    QFETCH(QList<double>, input);
    QFETCH(bool, foreign);
    QFETCH(QString, warning);
    QFETCH(double, best);
    QFETCH(QStringList, bestRow);
    Page page;
    auto *line = page.widget.findChild<QPushButton *>(u"deadZoneWarning"_s);
    page.enter(input[0], 0, input[1], 0, foreign);
    QCOMPARE(line->isVisible(), !warning.isEmpty());
    if (warning.isEmpty())
        return;
    QCOMPARE(line->text(), warning);

    page.press("deadZoneWarning");
    QCOMPARE(page.box("bonusBox")->value(), best);
    QCOMPARE(page.row(1), bestRow);
    QVERIFY(!line->isVisible());
    QCOMPARE(page.history()->rowCount(), 2); // the click computes like 计算
}

void TestSingleCalcWid::netToGrossFillsIn()
{
    Page page;
    page.box("annuityBox")->setValue(1000); // left alone: it changes neither figure
    qint64 gross = -1;
    qint64 bonus = -1;
    QStringList answers;
    // The same zero-delay timer pattern as in memoDialogShowsMemo. Here fillButton closes the
    // dialog.
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<NetToGrossDlg *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), u"税后反算"_s);
        dialog->findChild<QDoubleSpinBox *>(u"wageTargetBox"_s)->setValue(8000);
        dialog->findChild<QDoubleSpinBox *>(u"targetInsuranceBox"_s)->setValue(1200);
        dialog->findChild<QDoubleSpinBox *>(u"bonusTargetBox"_s)->setValue(17460.11);
        dialog->findChild<QRadioButton *>(u"foreignExemption"_s)->setChecked(true);
        gross = dialog->grossWage();
        bonus = dialog->bonus();
        answers << dialog->findChild<QLabel *>(u"grossWageAnswer"_s)->text()
                << dialog->findChild<QLabel *>(u"bonusAnswer"_s)->text();
        QTest::mouseClick(dialog->findChild<QPushButton *>(u"fillButton"_s), Qt::LeftButton);
    });
    page.press("netToGrossButton");

    // The best bonus of the first zone, never one inside it.
    QCOMPARE(bonus, qint64(1800011));
    QCOMPARE(answers, (QStringList{formatMoney(gross) + u" 元"_s, u"18,000.11 元"_s}));
    QCOMPARE(page.box("grossWageBox")->value(), fenToYuan(gross));
    QCOMPARE(page.box("insuranceBox")->value(), 1200.0);
    QCOMPARE(page.box("bonusBox")->value(), 18000.11);
    QCOMPARE(page.box("annuityBox")->value(), 1000.0);
    QVERIFY(page.radio("foreignExemption")->isChecked());
    // Computed forward, the page shows the targets reached to the fen.
    QCOMPARE(page.row(0)[2], u"8,000"_s);
    QCOMPARE(page.row(1)[2], u"17,460.11"_s);
    QVERIFY(!page.widget.findChild<QPushButton *>(u"deadZoneWarning"_s)->isVisible());

    // The dialog's figures are the smallest: one fen less falls short.
    const ItemForward wage = wageForward(TaxCalculator(TaxCalculator::ForeignExemption), 120000);
    QVERIFY(wage(gross - 1).afterTax < 800000);
}

void TestSingleCalcWid::enterComputes_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<int>("key");
    // Return is the main keyboard key and Enter the keypad one; each box is tried with one of
    // them.
    QTest::newRow("gross wage, Return") << u"grossWageBox"_s << int(Qt::Key_Return);
    QTest::newRow("insurance, Enter") << u"insuranceBox"_s << int(Qt::Key_Enter);
    QTest::newRow("bonus, Return") << u"bonusBox"_s << int(Qt::Key_Return);
    QTest::newRow("annuity, Enter") << u"annuityBox"_s << int(Qt::Key_Enter);
}

// Enter computes from the text just typed, as 计算 does.
void TestSingleCalcWid::enterComputes()
{
    QFETCH(QString, box);
    QFETCH(int, key);
    Page page;
    // Sets 1234 first, then replaces it by typing over the selection, so the memo shows whether
    // the calculation used the typed 8000 or the old value.
    auto *amount = page.widget.findChild<QDoubleSpinBox *>(box);
    amount->setValue(1234);
    amount->setFocus();
    amount->selectAll();
    QTest::keyClicks(amount, u"8000"_s);
    QTest::keyClick(amount, Qt::Key(key));
    QCOMPARE(page.history()->rowCount(), 1);
    QCOMPARE(amount->value(), 8000.0);
    QVERIFY2(page.widget.memo().contains(u"8,000"_s), qPrintable(page.widget.memo()));
    QVERIFY(!page.widget.memo().contains(u"1,234"_s));
}

namespace {

// Sends the key to whichever widget has focus now, and returns the widget that has focus
// afterwards.
QWidget *pressKey(int key, Qt::KeyboardModifiers modifiers = {})
{
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);
    return QApplication::focusWidget();
}

QString focusName()
{
    // Empty when no widget has focus, so a lost focus shows up in compared lists.
    return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
}

} // namespace

// The first amount has the focus, and typing replaces the 0.00 there and in
// every box reached by Tab.
void TestSingleCalcWid::opensReadyForTyping()
{
    Page page;
    QVERIFY(QTest::qWaitForWindowActive(&page.widget));
    QCOMPARE(focusName(), u"grossWageBox"_s);
    // Nothing is selected by hand: the boxes must replace their 0.00 on their own. Worked: 8,000
    // less 500 insurance is 7,500; 7,500 − 3,500 = 4,000 at 10% − 105 gives 295, so 7,205 is left.
    QTest::keyClicks(QApplication::focusWidget(), u"8000"_s);
    pressKey(Qt::Key_Tab);
    QTest::keyClicks(QApplication::focusWidget(), u"500"_s);
    pressKey(Qt::Key_Return);
    QCOMPARE(page.row(0), (QStringList{u"7,500"_s, u"295"_s, u"7,205"_s, u"10%"_s, u"105"_s}));
}

// Tab goes through the inputs, the exemption, the buttons, each table and the
// help links once, in reading order, and comes round again; Shift+Tab back.
void TestSingleCalcWid::tabVisitsEachPartOnce_data()
{
    // Each list gives the focus after each Tab, starting from grossWageBox and ending back on it.
    // helpLinks appears twice because the Tab goes to each of its two links in turn.
    QTest::addColumn<int>("ruleSet"); // index in the rule set choice
    QTest::addColumn<QStringList>("stops");
    const QStringList buttons{u"ruleSetChoice"_s, u"standardExemption"_s, u"calcButton"_s, u"resultTable"_s};
    const QStringList tail{u"memoButton"_s, u"historyList"_s, u"helpLinks"_s, u"helpLinks"_s, u"grossWageBox"_s};
    QTest::newRow("2011 rules") << 0
        << QStringList{u"insuranceBox"_s, u"bonusBox"_s, u"annuityBox"_s} + buttons + QStringList{u"netToGrossButton"_s} + tail;
    // No annuity box here: the employer's contribution is not taxed then.
    QTest::newRow("cumulative withholding")
        << 2 << QStringList{u"insuranceBox"_s, u"bonusBox"_s, u"monthBox"_s, u"additionalBox"_s,
                            u"deductionFormButton"_s, u"otherBox"_s, u"sameAsThisMonthBox"_s, u"lowIncomeBox"_s,
                            u"bonusMergedBox"_s} + buttons + tail; // 税后反算 is off here
}

void TestSingleCalcWid::tabVisitsEachPartOnce()
{
    QFETCH(int, ruleSet);
    QFETCH(QStringList, stops);
    Page page;
    QVERIFY(QTest::qWaitForWindowActive(&page.widget));
    page.widget.findChild<QComboBox *>(u"ruleSetChoice"_s)->setCurrentIndex(ruleSet);
    // Gives the result table and the history list rows, so both take part in the Tab order with
    // content.
    page.enter(5000, 0, 3000, 0); // rows in the result table and the history
    page.box("grossWageBox")->setFocus();
    QStringList forward;
    for (qsizetype i = 0; i < stops.size(); ++i) {
        pressKey(Qt::Key_Tab);
        forward << focusName();
    }
    QCOMPARE(forward, stops);
    QStringList backward;
    // Three Shift+Tabs from grossWageBox go back through the two links and then the history list.
    for (int i = 0; i < 3; ++i) {
        pressKey(Qt::Key_Backtab, Qt::ShiftModifier);
        backward << focusName();
    }
    QCOMPARE(backward, (QStringList{u"helpLinks"_s, u"helpLinks"_s, u"historyList"_s}));
}

// Without a mouse: arrows choose the exemption, Enter presses the focused
// button, follows a help link and opens a history row.
void TestSingleCalcWid::keysActLikeClicks()
{
    Page page;
    QVERIFY(QTest::qWaitForWindowActive(&page.widget));
    QSignalSpy links(&page.widget, &SingleCalcWid::linkClicked);
    // From annuityBox, two Tabs pass ruleSetChoice and reach the exemption, as in the 2011 stop
    // list.
    page.box("annuityBox")->setFocus();
    pressKey(Qt::Key_Tab);
    pressKey(Qt::Key_Tab);
    QCOMPARE(focusName(), u"standardExemption"_s);
    pressKey(Qt::Key_Right);
    QVERIFY(page.radio("foreignExemption")->isChecked());
    QCOMPARE(focusName(), u"foreignExemption"_s);
    page.box("grossWageBox")->setValue(8000);

    pressKey(Qt::Key_Tab);
    QCOMPARE(focusName(), u"calcButton"_s);
    pressKey(Qt::Key_Return);
    // The computation that Return triggered used the foreign exemption: 3,200 × 10% − 105 = 215.
    QCOMPARE(page.row(0), (QStringList{u"8,000"_s, u"215"_s, u"7,785"_s, u"10%"_s, u"105"_s}));

    // The new standard-exemption calculation goes to the top, so opening row 1 with Down and
    // Return brings back 8,000 and the foreign exemption.
    page.enter(100, 0, 0, 0, false); // a second row, so that the first is a choice
    page.history()->setFocus(Qt::TabFocusReason);
    QCOMPARE(page.history()->currentRow(), 0);
    QVERIFY(page.history()->item(0, 2)->isSelected());
    pressKey(Qt::Key_Down);
    pressKey(Qt::Key_Return);
    QCOMPARE(page.box("grossWageBox")->value(), 8000.0);
    QVERIFY(page.radio("foreignExemption")->isChecked());

    pressKey(Qt::Key_Tab);
    QCOMPARE(focusName(), u"helpLinks"_s);
    // Return follows the first link; Tab then moves to the second, and keypad Enter follows it.
    // The spy records one linkClicked per link.
    pressKey(Qt::Key_Return);
    pressKey(Qt::Key_Tab);
    pressKey(Qt::Key_Enter);
    QCOMPARE(links.size(), 2);
    QVERIFY(links[0][0].toString().endsWith(u"/help/使用帮助.pdf"_s));
    QVERIFY(links[1][0].toString().endsWith(u"/help/相关法规.pdf"_s));

    page.widget.findChild<QPushButton *>(u"memoButton"_s)->setFocus();
    bool memoShown = false;
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        memoShown = dialog && dialog->windowTitle() == u"个税计算过程"_s;
        if (dialog)
            dialog->reject();
    });
    pressKey(Qt::Key_Return);
    QVERIFY(memoShown);
}

// A focused button looks different from the same button without focus.
void TestSingleCalcWid::focusedButtonShowsIt()
{
    Page page;
    QVERIFY(QTest::qWaitForWindowActive(&page.widget));
    // Focus is first moved to a box, so the first grab is of the button without focus. The second
    // grab is taken after the button gets Tab focus.
    for (const QString &name : {u"calcButton"_s, u"memoButton"_s}) {
        auto *button = page.widget.findChild<QPushButton *>(name);
        page.box("grossWageBox")->setFocus();
        const QImage plain = button->grab().toImage();
        button->setFocus(Qt::TabFocusReason);
        QVERIFY(button->hasFocus());
        QVERIFY2(button->grab().toImage() != plain, qPrintable(name));
    }
}

void TestSingleCalcWid::wheelNeedsFocus_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<double>("start");
    QTest::addColumn<bool>("focused");
    QTest::addColumn<double>("after");
    // 7,000 becomes 6,997 and month 6 becomes 3, so each wheel step changes the focused box by one
    // unit.
    QTest::newRow("amount, unfocused") << u"grossWageBox"_s << QByteArray("value") << 7000.0 << false << 7000.0;
    QTest::newRow("amount at 0, unfocused") << u"annuityBox"_s << QByteArray("value") << 0.0 << false << 0.0;
    QTest::newRow("amount, focused") << u"grossWageBox"_s << QByteArray("value") << 7000.0 << true << 6997.0;
    QTest::newRow("month, unfocused") << u"monthBox"_s << QByteArray("value") << 6.0 << false << 6.0;
    QTest::newRow("month, focused") << u"monthBox"_s << QByteArray("value") << 6.0 << true << 3.0;
    QTest::newRow("rule set, unfocused") << u"ruleSetChoice"_s << QByteArray("currentIndex") << 2.0 << false << 2.0;
}

// Three wheel steps down over a box change it only while it is the box being
// typed in, and never take the focus.
void TestSingleCalcWid::wheelNeedsFocus()
{
    QFETCH(QString, box);
    QFETCH(QByteArray, property);
    QFETCH(double, start);
    QFETCH(bool, focused);
    QFETCH(double, after);
    Page page;
    QVERIFY(QTest::qWaitForWindowActive(&page.widget));
    // Cumulative withholding, so that the month shows too.
    page.widget.findChild<QComboBox *>(u"ruleSetChoice"_s)->setCurrentIndex(2);
    auto *target = page.widget.findChild<QWidget *>(box);
    QVERIFY(target && target->isVisible());
    // The start value goes through the property system under the column's property name: value for
    // the boxes, currentIndex for the rule set choice.
    target->setProperty(property, start);
    (focused ? target : page.box("bonusBox"))->setFocus();
    const QPointF centre = QRectF(target->rect()).center();
    for (int step = 0; step < 3; ++step) {
        // angleDelta −120 is one notch down. sendEvent delivers it straight to the target,
        // whatever is under the cursor.
        QWheelEvent wheel(centre, target->mapToGlobal(centre), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &wheel);
    }
    QCOMPARE(target->property(property).toDouble(), after);
    // Neither case may move focus: in the unfocused case bonusBox keeps it.
    QCOMPARE(target->hasFocus(), focused);
}

void TestSingleCalcWid::clearedBoxIsZero_data()
{
    QTest::addColumn<bool>("byEnter");
    QTest::newRow("计算") << false;
    QTest::newRow("Enter") << true;
}

// An amount deleted from its box is 0 when computing, not the old amount.
void TestSingleCalcWid::clearedBoxIsZero()
{
    QFETCH(bool, byEnter);
    Page page;
    QVERIFY(QTest::qWaitForWindowActive(&page.widget));
    page.enter(8000, 0, 3000, 0);
    QDoubleSpinBox *bonus = page.box("bonusBox");
    // Tab focus selects the box's whole text, so Delete empties it.
    bonus->setFocus(Qt::TabFocusReason);
    pressKey(Qt::Key_Delete);
    QCOMPARE(bonus->text(), QString());
    if (byEnter)
        pressKey(Qt::Key_Return);
    else
        page.press("calcButton");
    QCOMPARE(bonus->value(), 0.0);
    // A bonus of 0 leaves the bonus row blank; the total is the wage alone, and the history's
    // bonus column shows 0.
    QCOMPARE(page.row(1), QStringList(5));
    QCOMPARE(page.row(3).first(), u"8,000"_s);
    QCOMPARE(page.history()->item(0, 2)->text(), u"0"_s);
}

void TestSingleCalcWid::refusedKeysAreExplained_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("hint"); // empty: none

    // Tab focus selects 0.00, so accepted digits replace it; a refused first key leaves 0.00
    // shown. 999,999,999.99 is the largest amount, so a tenth digit before the point is refused.
    QTest::newRow("minus sign") << u"-"_s << u"0.00"_s << u"金额不能为负数。"_s;
    QTest::newRow("minus after digits") << u"12-"_s << u"12"_s << u"金额不能为负数。"_s;
    QTest::newRow("tenth digit") << u"1234567890"_s << u"123456789"_s << u"金额不能超过 999,999,999.99 元。"_s;
    QTest::newRow("third decimal") << u"12.345"_s << u"12.34"_s << u"金额最多两位小数（精确到分）。"_s;
    QTest::newRow("letter") << u"12a"_s << u"12"_s << u"金额只能由数字和一个小数点组成。"_s;
    QTest::newRow("second point") << u"1.2."_s << u"1.2"_s << u"金额只能由数字和一个小数点组成。"_s;
    QTest::newRow("largest amount") << u"999999999.99"_s << u"999999999.99"_s << QString();
}

// A keystroke the box refuses leaves the amount as it was and says why.
void TestSingleCalcWid::refusedKeysAreExplained()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QString, hint);
    Page page;
    QVERIFY(QTest::qWaitForWindowActive(&page.widget));
    QDoubleSpinBox *box = page.box("annuityBox");
    box->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(box, typed);
    QCOMPARE(box->text(), shown);
    // The hint is looked up as a child of the box. Its geometry is compared with the box's bottom
    // edge in global coordinates, so it must sit below the box.
    auto *label = box->findChild<QLabel *>(u"inputHint"_s);
    QVERIFY(label);
    QCOMPARE(label->isVisible(), !hint.isEmpty());
    if (!hint.isEmpty()) {
        QCOMPARE(label->text(), hint);
        QVERIFY(label->geometry().top() >= box->mapToGlobal(QPoint(0, box->height())).y());
        QTest::keyClick(box, Qt::Key_5); // still there after a key the box takes
        QVERIFY(label->isVisible());
        pressKey(Qt::Key_Tab); // gone when the box is left
        QVERIFY(!label->isVisible());
    }
}

void TestSingleCalcWid::historyShowsWholeAmounts_data()
{
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("text");
    QTest::newRow("largest") << 999999999.99 << u"999,999,999.99"_s;
    QTest::newRow("millions") << 12345678.9 << u"12,345,678.9"_s;
    QTest::newRow("small") << 5000.0 << u"5,000"_s;
}

// Each amount in the history list can be read whole: it fits its column, or
// its tool tip gives it.
void TestSingleCalcWid::historyShowsWholeAmounts()
{
    QFETCH(double, amount);
    QFETCH(QString, text);
    Page page;
    // The same amount goes in as wage and bonus, so history columns 1 and 2 both show it. Trailing
    // zeros are dropped: 12,345,678.9 and 5,000.
    page.enter(amount, 0, amount, 0);
    HistoryList *list = page.history();
    for (int column : {1, 2}) {
        const QTableWidgetItem *cell = list->item(0, column);
        QCOMPARE(cell->text(), text);
        // Room for text is the cell's width less the style's focus frame margin plus one pixel on
        // each side.
        const int room = list->visualItemRect(cell).width() - 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
        const bool fits = QFontMetrics(list->font()).horizontalAdvance(text) <= room;
        QVERIFY2(fits || cell->toolTip() == text, qPrintable(u"column %1 cuts %2"_s.arg(column).arg(text)));
    }
}

void TestSingleCalcWid::notesStateTheRules_data()
{
    QTest::addColumn<QString>("phrase");
    QTest::newRow("months") << u"2011年9月至2018年9月"_s;
    QTest::newRow("exemptions") << u"免征额3500元（外籍人员4800元）"_s;
    QTest::newRow("brackets") << u"七级超额累进税率"_s;
    QTest::newRow("later rules") << u"2018年10月起另有规定"_s;
    QTest::newRow("annuity ruling") << u"国税函〔2009〕694号"_s;
    QTest::newRow("replaced") << u"自2014年1月1日起已由财税〔2013〕103号取代"_s;
}

// Under the 2011 rules, the page says which months those rules belong to.
void TestSingleCalcWid::notesStateTheRules()
{
    // No rule set is chosen, so the page shows its first one, the 2011 rules.
    QFETCH(QString, phrase);
    Page page;
    const auto *notes = page.widget.findChild<QLabel *>(u"notes"_s);
    QVERIFY(notes);
    QVERIFY2(notes->text().contains(phrase), qPrintable(notes->text()));
}

// In the smallest window the main window allows, the page's parts do not run
// into each other: the notes scroll instead.
void TestSingleCalcWid::smallestWindowKeepsPartsApart()
{
    Page page;
    // Per the comment, the main window's smallest size less its title bar and frame.
    page.widget.resize(898, 499); // 900 × 600 less the title bar and frame
    QVERIFY(QTest::qWaitForWindowExposed(&page.widget));
    // The child's rectangle in the page's coordinates. QRect::bottom() is the last row the widget
    // covers, so bottom() < top() means the two share no row of pixels.
    auto frame = [&](const QString &name) {
        const auto *w = page.widget.findChild<QWidget *>(name);
        return QRect(w->mapTo(&page.widget, QPoint(0, 0)), w->size());
    };
    const QList<std::pair<QString, QString>> aboveBelow{
        {u"grossWageBox"_s, u"bonusBox"_s}, {u"bonusBox"_s, u"resultTable"_s}, {u"calcButton"_s, u"resultTable"_s},
        {u"resultTable"_s, u"memoButton"_s}, {u"memoButton"_s, u"notesArea"_s}};
    for (const auto &[above, below] : aboveBelow)
        QVERIFY2(frame(above).bottom() < frame(below).top(), qPrintable(above + u" runs into "_s + below));
    QVERIFY(frame(u"notesArea"_s).bottom() < page.widget.height());
}

VARO_TEST_MAIN(TestSingleCalcWid)
#include "tst_singlecalcwid.moc"
