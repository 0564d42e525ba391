/*
 * The single-calculation page. Four amount boxes, the rule-set and exemption choices and the
 * cumulative inputs feed computedSalary(), which builds a Salary and has a TaxCalculator for the
 * chosen rules compute it. calc() shows that result in the table, the bonus advice and the
 * dead-zone line, keeps the memo and year steps for the memo dialog, and then saves a history file
 * that load() can read back. showRuleSet() runs on every rule-set change and shows or hides the
 * parts that rule set uses. The history list is filled just after construction, and
 * double-clicking a row loads that file.
 */
#include "singlecalcwid.h"
#include "cumulativeinputs.h"
#include "displaymemodlg.h"
#include "nettogrossdlg.h"
#include "moneybox.h"
#include "rulesetbox.h"

#include "historytable.h"
#include "historylist.h"
#include "money.h"
#include "pageparts.h"
#include "rulesnote.h"
#include "salary.h"
#include "taxcalculator.h"
#include "taxrate.h"
#include "userprompt.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTableWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The cap for each figure of the months before this one, for example 11 × 999,999,999.99 =
// 10,999,999,999.89 yuan. A single box's cap would reject sums a real year can reach.
constexpr double MaxYearValue = 11 * MoneyBox::MaxValue; // the year before December
// The result table has four rows: wage, bonus, annuity and total. It has seven columns, the last a
// 1-pixel empty column that stretches. load() checks a stored table against these same sizes.
constexpr int ResultRows = 4;
constexpr int ResultColumns = 7;

MoneyBox *moneyBox(const QString &name, QWidget *parent)
{
    auto *box = new MoneyBox(parent);
    box->setObjectName(name);
    return box;
}

// Links a keyboard can follow: Tab into the label lands on its first link
// (Shift+Tab on its last), not on the label with no link chosen.
class LinkLabel : public QLabel
{
public:
    using QLabel::QLabel;

protected:
    void focusInEvent(QFocusEvent *event) override
    {
        QLabel::focusInEvent(event);
        // Calling QLabel::focusNextPrevChild steps among the label's own links, forward to the
        // first link on Tab and backward to the last on Shift+Tab.
        if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason)
            QLabel::focusNextPrevChild(event->reason() == Qt::TabFocusReason);
    }
};

// isfinite rejects NaN and infinity before the range test. Without it, NaN would fail both
// comparisons silently and infinity would fail only the upper bound.
bool isBoxValue(double v)
{
    return std::isfinite(v) && v >= 0 && v <= MoneyBox::MaxValue;
}

// The rule set and its extra figures follow the result table in a history
// file, so that files from before the rule sets end where they always did.
void writeRuleFigures(QDataStream &out, RuleSet rules, const CumulativeMonth &m,
                      const AdditionalDeductions &form)
{
    // The field order here must match readRuleFigures exactly. Money goes out as yuan doubles,
    // enums as qint32, and the counts and flags as their own types.
    out << qint32(rules) << m.month << fenToYuan(m.additional) << fenToYuan(m.other) << m.sameAsThisMonth
        << fenToYuan(m.before.income) << fenToYuan(m.before.insurance) << fenToYuan(m.before.additional)
        << fenToYuan(m.before.other) << fenToYuan(m.before.withheld) << m.lowIncomeLastYear << m.bonusMerged
        << form.children << form.infants << qint32(form.elderly) << fenToYuan(form.elderlyShare)
        << qint32(form.housing) << form.continuingEducation;
}

// False for figures no page could have written.
bool readRuleFigures(QDataStream &in, RuleSet *rules, CumulativeMonth *m, AdditionalDeductions *form)
{
    // All fields are read into locals or *m and *form first. The stream status and every range are
    // then checked together, and the money is converted to fen only after all checks pass. The
    // five before values are read in the order they were written: income, insurance, additional,
    // other, withheld.
    qint32 ruleNumber = 0, elderly = 0, housing = 0;
    double additional = 0, other = 0, share = 0;
    double before[5] = {};
    in >> ruleNumber >> m->month >> additional >> other >> m->sameAsThisMonth;
    for (double &v : before)
        in >> v;
    in >> m->lowIncomeLastYear >> m->bonusMerged >> form->children >> form->infants >> elderly >> share
        >> housing >> form->continuingEducation;
    const auto known = ruleSetFromNumber(ruleNumber);
    // The elderly and housing numbers must lie between 0 and the last enumerator named here. An
    // added enumerator beyond those would be rejected as damaged.
    bool sound = in.status() == QDataStream::Ok && known && m->month >= 1 && m->month <= 12
        && isBoxValue(additional) && isBoxValue(other)
        && form->children >= 0 && form->children <= AdditionalDeductions::MaxChildren
        && form->infants >= 0 && form->infants <= AdditionalDeductions::MaxChildren
        && elderly >= 0 && elderly <= qint32(AdditionalDeductions::Elderly::Shared)
        && housing >= 0 && housing <= qint32(AdditionalDeductions::Housing::RentSmallCity)
        && std::isfinite(share) && share >= 0 && yuanToFen(share) <= AdditionalDeductions::ElderlyShareLimit;
    for (double v : before)
        sound = sound && std::isfinite(v) && v >= 0 && v <= MaxYearValue;
    if (!sound)
        return false;
    *rules = *known;
    m->additional = yuanToFen(additional);
    m->other = yuanToFen(other);
    m->before = {yuanToFen(before[0]), yuanToFen(before[1]), yuanToFen(before[2]), yuanToFen(before[3]),
                 yuanToFen(before[4])};
    form->elderly = AdditionalDeductions::Elderly(elderly);
    form->elderlyShare = yuanToFen(share);
    form->housing = AdditionalDeductions::Housing(housing);
    return true;
}

// The notes under the result table: what the rules in force take for granted.
QString notesOf(RuleSet rules)
{
    // The transition and cumulative rule sets return their own notes. Wages2011 breaks out to the
    // text after the switch, which also serves any other value. That text ends with
    // wages2011RulesNote() as its fourth item.
    switch (rules) {
    case RuleSet::Transition2018:
        return u"1、财税〔2018〕98号：2018年10月1日至12月31日，工资薪金所得每月减除费用5000元，"
               "适用按月换算后的税率表。\n"
               "2、在雇员当月工资薪金所得低于5000元时，先用“全年一次性奖金”补差额，再按奖金除以12个月的商数确定税率。\n"
               "3、最后一行的实发数总计，不包含企业年金。"_s;
    case RuleSet::Cumulative2019:
        return u"1、国家税务总局公告2018年第61号：本月应预扣税额=累计应纳税额-累计已预扣税额，为负数时不退税。\n"
               "2、财政部 税务总局公告2023年第30号：全年一次性奖金可单独计税，也可并入当月工资，执行至2027年12月31日。"_s;
    case RuleSet::Wages2011:
        break;
    }
    return u"1、国税函[2009]694号第六条规定：企业年金是指企业及其职工按照《企业年金试行办法》的规定，"
           "在依法参加基本养老保险的基础上，自愿建立的补充养老保险。对个人取得本通知规定之外的其他补充养老保险收入，"
           "应全额并入当月工资、薪金所得依法征收个人所得税。\n"
           "2、在雇员当月工资薪金所得低于税法规定的费用扣除额时，若同时存在年金和全年一次性奖金的情况，"
           "我们先用“全年一次性奖金”补差额，不足部分再考虑用年金方式计算。\n"
           "3、最后一行的实发数总计，不包含扣税后的企业年金。\n"
           "4、"_s + wages2011RulesNote();
}

} // namespace

SingleCalcWid::SingleCalcWid(QWidget *parent)
    : QWidget(parent)
{
    // The rule set and the exemption side by side in one panel of the column.
    auto *choices = new QWidget;
    m_ruleSet = new RuleSetBox(choices);
    m_exemption = new ExemptionBox(choices);
    auto *choiceLayout = new QVBoxLayout(choices);
    choiceLayout->setContentsMargins(0, 0, 0, 0);
    choiceLayout->setSpacing(0);
    choiceLayout->addWidget(m_ruleSet);
    choiceLayout->addWidget(m_exemption);
    // The panel's height is the sum of the two boxes' heights, so both must already have fixed
    // sizes. RuleSetBox fixes its own at 62.
    choices->setFixedSize(260, m_ruleSet->height() + m_exemption->height());
    m_history = new HistoryList(u"月应发工资"_s, u"年终奖金"_s);
    m_history->setObjectName(u"historyList"_s);
    connect(m_history, &QTableWidget::cellDoubleClicked, this, &SingleCalcWid::openHistory);
    PageParts::arrange(this, buildCalculationPanel(),
                       {choices, PageParts::historyPanel(m_history, this), buildContactBox()});
    // The page is updated before the signal goes on, so listeners see the page under the new
    // rules.
    connect(m_ruleSet, &RuleSetBox::ruleSetChanged, this, [this](RuleSet rules) {
        showRuleSet();
        Q_EMIT ruleSetChanged(rules);
    });
    // The combo got its items before this connection existed, so no signal reached the page yet.
    // This call sets the initial state.
    showRuleSet();

    // This must follow arrange(), which builds the panel and the contact box whose widgets the
    // order names.
    setKeyboardOrder();

    buildRateTable();
    // The history directory is read from the event loop 10 ms later, not inside the constructor.
    QTimer::singleShot(10, this, &SingleCalcWid::searchHistory);
}

// Four stops are found by object name: ruleSetChoice, calcButton, memoButton and helpLinks.
// Renaming one of those objects drops it from the search. The loop chains neighbouring pairs, so n
// widgets take n − 1 setTabOrder calls.
void SingleCalcWid::setKeyboardOrder()
{
    // Tab follows the work: the amounts (and the figures cumulative
    // withholding asks for), the rule set and the exemption, 计算, what it
    // gives, then the history and the help links. Each table is one stop.
    // Of the two exemption buttons only the checked one takes Tab; the
    // arrows choose between them.
    QList<QWidget *> order{m_grossWage, m_insurance, m_bonus, m_annuity};
    order << m_cumulative->keyboardOrder() << findChild<QComboBox *>(u"ruleSetChoice"_s);
    for (QRadioButton *choice : m_exemption->findChildren<QRadioButton *>())
        order << choice;
    order << findChild<QPushButton *>(u"calcButton"_s) << m_result << m_deadZoneWarning << m_netToGross
          << findChild<QPushButton *>(u"memoButton"_s)
          << m_history << findChild<QLabel *>(u"helpLinks"_s);
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
    // The page opens ready for typing the first amount.
    m_grossWage->setFocus();
}

QWidget *SingleCalcWid::buildCalculationPanel()
{
    auto *panel = new QWidget(this);
    auto *layout = new QVBoxLayout(panel);
    layout->setSpacing(5);
    layout->setContentsMargins(30, 20, 20, 0);

    auto *title = new QLabel(u"用于计算月工资、年终一次性奖金、年金的个人所得税。"_s, panel);
    QFont titleFont = title->font();
    titleFont.setPointSize(12);
    titleFont.setBold(true);
    title->setFont(titleFont);
    title->setStyleSheet(u"color:gray;"_s);
    layout->addWidget(title);

    m_grossWage = moneyBox(u"grossWageBox"_s, panel);
    m_insurance = moneyBox(u"insuranceBox"_s, panel);
    m_bonus = moneyBox(u"bonusBox"_s, panel);
    m_annuity = moneyBox(u"annuityBox"_s, panel);

    auto *inputs = new QGridLayout;
    inputs->setContentsMargins(0, 10, 0, 0);
    inputs->setHorizontalSpacing(10);
    inputs->setVerticalSpacing(8);
    // Labels sit in grid columns 0 and 2 with their boxes in columns 1 and 3. Column 4 is a
    // spacer, the 计算 button spans both rows in column 5, and column 6 takes the spare width.
    const struct { const char16_t *label; MoneyBox *box; int row; int column; } fields[] = {
        {u"月应发工资", m_grossWage, 0, 0}, {u"三险一金", m_insurance, 0, 2},
        {u"年终奖金", m_bonus, 1, 0},       {u"企业年金", m_annuity, 1, 2},
    };
    for (const auto &f : fields) {
        auto *label = new QLabel(QString::fromUtf16(f.label), panel);
        label->setBuddy(f.box);
        inputs->addWidget(label, f.row, f.column, Qt::AlignRight | Qt::AlignVCenter);
        inputs->addWidget(f.box, f.row, f.column + 1);
    }
    inputs->setColumnMinimumWidth(3, 150);

    auto *calcButton = new QPushButton(QIcon(u":/contentWidget/calc"_s), u"计算"_s, panel);
    calcButton->setObjectName(u"calcButton"_s);
    calcButton->setIconSize(QSize(45, 45));
    calcButton->setFixedSize(120, 50);
    QFont buttonFont = calcButton->font();
    buttonFont.setPointSize(12);
    calcButton->setFont(buttonFont);
    calcButton->setStyleSheet(PageParts::GreenButtonStyle);
    calcButton->setCursor(Qt::PointingHandCursor);
    calcButton->setAutoDefault(true); // Enter presses it when it has the focus
    connect(calcButton, &QPushButton::clicked, this, &SingleCalcWid::calc);
    // Enter in any of the four boxes calculates, as does a request from the cumulative inputs.
    for (const auto &f : fields)
        connect(f.box, &MoneyBox::returnPressed, this, &SingleCalcWid::calc);
    inputs->addItem(new QSpacerItem(20, 10, QSizePolicy::Fixed), 0, 4);
    inputs->addWidget(calcButton, 0, 5, 2, 1, Qt::AlignVCenter);
    inputs->setColumnStretch(6, 1);
    layout->addLayout(inputs);

    m_annuityNote = new QLabel(u"企业年金：规定标准内的单位缴费不征税，超过部分请计入月应发工资（财税〔2013〕103号）。"_s, panel);
    m_annuityNote->setObjectName(u"annuityNote"_s);
    m_annuityNote->setStyleSheet(u"color:gray;"_s);
    layout->addWidget(m_annuityNote);
    m_cumulative = new CumulativeInputs(panel);
    m_cumulative->setObjectName(u"cumulativeInputs"_s);
    connect(m_cumulative, &CumulativeInputs::calculationRequested, this, &SingleCalcWid::calc);
    layout->addWidget(m_cumulative);
    layout->addSpacing(10);

    // The table is read only, and tab-key navigation is off, so Tab leaves the table instead of
    // walking its cells. That keeps it a single stop in the keyboard order.
    m_result = new QTableWidget(ResultRows, ResultColumns, panel);
    m_result->setObjectName(u"resultTable"_s);
    m_result->setHorizontalHeaderLabels(
        {u" "_s, u"应税收入"_s, u"个人所得税"_s, u"实发数"_s, u"税率"_s, u"速算扣除数"_s, QString()});
    const int widths[ResultColumns] = {100, 110, 100, 110, 40, 100, 1};
    QHeaderView *header = m_result->horizontalHeader();
    for (int c = 0; c < ResultColumns; ++c) {
        m_result->setColumnWidth(c, widths[c]);
        if (c < ResultColumns - 1)
            header->setSectionResizeMode(c, QHeaderView::Interactive);
    }
    header->setStretchLastSection(true);
    header->setMinimumHeight(35);
    const QString rowTitles[ResultRows] = {u"月应发工资"_s, u"年终奖金"_s, u"企业年金"_s, u"总计"_s};
    for (int r = 0; r < ResultRows; ++r) {
        m_result->setRowHeight(r, 35);
        m_result->setItem(r, 0, new QTableWidgetItem(rowTitles[r]));
    }
    m_result->verticalHeader()->setVisible(false);
    m_result->verticalHeader()->setDefaultSectionSize(35);
    m_result->setShowGrid(false);
    m_result->setAlternatingRowColors(true);
    m_result->setSelectionMode(QAbstractItemView::SingleSelection);
    m_result->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_result->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_result->setTabKeyNavigation(false);
    m_result->setMinimumHeight(190);
    m_result->setStyleSheet(u"QTableWidget::item{selection-background-color:rgb(23,165,230);"
                            "selection-color: rgb(255,255,255);}"_s);
    layout->addWidget(m_result);

    auto *memoRow = new QHBoxLayout;
    // Stays empty and hidden until showBonusAdvice() finds a cumulative calculation with a bonus.
    m_advice = new QLabel(panel);
    m_advice->setObjectName(u"bonusAdvice"_s);
    m_advice->setStyleSheet(u"color:rgb(0, 120, 230);"_s);
    m_advice->setWordWrap(true);
    m_advice->setToolTip(u"全年个税按以后各月的收入和扣除与本月相同估算。"_s);
    memoRow->addWidget(m_advice, 1);
    memoRow->addStretch();
    m_netToGross = new QPushButton(u"税后反算"_s, panel);
    m_netToGross->setObjectName(u"netToGrossButton"_s);
    m_netToGross->setFixedSize(110, 30);
    m_netToGross->setStyleSheet(PageParts::GreenButtonStyle);
    m_netToGross->setCursor(Qt::PointingHandCursor);
    m_netToGross->setAutoDefault(true);
    connect(m_netToGross, &QPushButton::clicked, this, &SingleCalcWid::browseNetToGross);
    memoRow->addWidget(m_netToGross);
    auto *memoButton = new QPushButton(u"查看计算过程"_s, panel);
    memoButton->setObjectName(u"memoButton"_s);
    memoButton->setFixedSize(110, 30);
    memoButton->setStyleSheet(PageParts::GreenButtonStyle);
    memoButton->setCursor(Qt::PointingHandCursor);
    memoButton->setAutoDefault(true);
    connect(memoButton, &QPushButton::clicked, this, &SingleCalcWid::browseCalculateMemo);
    memoRow->addWidget(memoButton);
    layout->addLayout(memoRow);

    // A bonus in a dead zone is told in the notes' place, one red line that
    // takes the best bonus when clicked.
    m_deadZoneWarning = new QPushButton(panel);
    m_deadZoneWarning->setObjectName(u"deadZoneWarning"_s);
    m_deadZoneWarning->setFlat(true);
    m_deadZoneWarning->setCursor(Qt::PointingHandCursor);
    m_deadZoneWarning->setStyleSheet(
        u"QPushButton{color:red; border:none; background:transparent; text-align:left; padding:0px;}"
        "QPushButton:hover, QPushButton:focus{text-decoration:underline;}"_s);
    m_deadZoneWarning->hide();
    connect(m_deadZoneWarning, &QPushButton::clicked, this, &SingleCalcWid::takeBestBonus);

    // Starts with the 2011 notes. showRuleSet() replaces them for the rule set actually chosen.
    auto *notes = m_notes = new QLabel(notesOf(RuleSet::Wages2011), panel);
    notes->setObjectName(u"notes"_s);
    QFont noteFont = notes->font();
    noteFont.setPointSize(9);
    noteFont.setBold(true);
    notes->setFont(noteFont);
    notes->setStyleSheet(u"color:gray;"_s);
    notes->setWordWrap(true);
    notes->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The notes take the room left below the table and scroll in a small
    // window rather than pushing the table and buttons over each other.
    auto *notesArea = new QScrollArea(panel);
    notesArea->setObjectName(u"notesArea"_s);
    notesArea->setWidget(notes);
    notesArea->setWidgetResizable(true);
    notesArea->setFrameShape(QFrame::NoFrame);
    notesArea->setFocusPolicy(Qt::NoFocus);
    notesArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    notesArea->setStyleSheet(u"QScrollArea, QScrollArea > QWidget > QWidget{background:transparent;}"_s);
    layout->addSpacing(10);
    layout->addWidget(m_deadZoneWarning);
    layout->addWidget(notesArea, 1);
    return panel;
}

QWidget *SingleCalcWid::buildContactBox()
{
    auto *box = new QWidget(this);
    box->setFixedSize(260, 90);
    // The help files are looked for under help/ in the current working directory at construction
    // time.
    const QString help = QUrl::fromLocalFile(QDir::currentPath() + u"/help/使用帮助.pdf"_s).toString();
    const QString laws = QUrl::fromLocalFile(QDir::currentPath() + u"/help/相关法规.pdf"_s).toString();
    auto *label = new LinkLabel(
        u"<p style='line-height:150%'><b style='color:rgb(0,120,230)'>帮助与支持</b><br>"
        "<a href='%1'>使用帮助</a>：页面、导入导出与历史的用法<br>"
        "<a href='%2'>政策法规</a>：免征额、税率表与计算规则</p>"_s.arg(help, laws),
        box);
    label->setObjectName(u"helpLinks"_s);
    label->setTextFormat(Qt::RichText);
    // Tab reaches each link and Enter follows it.
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    label->setWordWrap(true);
    // With external opening off, an activated link reaches linkClicked instead of opening by
    // itself.
    label->setOpenExternalLinks(false);
    connect(label, &QLabel::linkActivated, this, &SingleCalcWid::linkClicked);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(12, 6, 8, 6);
    layout->addWidget(label);
    return box;
}

RuleSet SingleCalcWid::ruleSet() const
{
    return m_ruleSet->ruleSet();
}

void SingleCalcWid::setRuleSet(RuleSet rules)
{
    // If rules is already chosen, the combo's index does not change, no signal is sent, and
    // showRuleSet() does not run.
    m_ruleSet->setRuleSet(rules);
}

// Under the 2011 rules the page is as it always was; the later rules disable
// the annuity (untaxed when paid), and cumulative withholding asks for more.
void SingleCalcWid::showRuleSet()
{
    // The advice and the dead-zone line describe a calculation under the previous rules, so both
    // are reset here. The result table and memo are left as they were.
    const RuleSetInfo &info = ruleSetInfo(m_ruleSet->ruleSet());
    m_exemption->showRuleSet(info);
    m_annuity->setEnabled(info.annuityTaxed);
    m_annuityNote->setVisible(!info.annuityTaxed);
    m_cumulative->setVisible(info.cumulativeWages);
    m_notes->setText(notesOf(info.id));
    m_advice->clear();
    m_advice->setVisible(false);
    // The wage of cumulative withholding depends on the months before, which
    // the dialog does not ask for.
    m_netToGross->setEnabled(!info.cumulativeWages);
    m_netToGross->setToolTip(info.cumulativeWages ? u"累计预扣法下不提供税后反算。"_s : QString());
    showDeadZone(Salary());
}

TaxCalculator SingleCalcWid::calculator() const
{
    // Built again on each call from the current choices, so a changed rule set or exemption always
    // takes effect at the next calculation. The second argument is the negation of isStandard().
    return TaxCalculator(m_ruleSet->ruleSet(), !m_exemption->isStandard());
}

Salary SingleCalcWid::computedSalary() const
{
    const RuleSetInfo &info = ruleSetInfo(m_ruleSet->ruleSet());
    Salary salary;
    // The boxes hold yuan as doubles, and the Salary works in fen.
    salary.setMonthly(yuanToFen(m_grossWage->value()), yuanToFen(m_insurance->value()), 1);
    salary.setBonus(yuanToFen(m_bonus->value()));
    // A disabled annuity box is not part of the calculation, whatever it shows.
    salary.setAnnuity(info.annuityTaxed ? yuanToFen(m_annuity->value()) : 0);
    // The cumulative month is attached only under cumulative rules. Otherwise the Salary keeps its
    // default.
    if (info.cumulativeWages)
        salary.cumulative = m_cumulative->month();
    calculator().compute(salary);
    return salary;
}

QList<CumulativeStep> SingleCalcWid::yearOf(const Salary &salary) const
{
    // Other rule sets give an empty list, for which the memo dialog adds no year table.
    if (!ruleSetInfo(m_ruleSet->ruleSet()).cumulativeWages)
        return {};
    return calculator().yearSteps(salary, salary.cumulative.bonusMerged);
}

void SingleCalcWid::calc()
{
    // A box still being typed in counts with what it shows (an empty one as 0).
    for (MoneyBox *box : {m_grossWage, m_insurance, m_bonus, m_annuity})
        box->interpretText();
    const Salary salary = computedSalary();
    showResult(salary);
    showBonusAdvice(salary);
    showDeadZone(salary);
    m_memo = salary.memo;
    m_year = yearOf(salary);
    m_yearMonth = salary.cumulative.month;
    // save() writes m_memo and the result table, so it must follow showResult() and the memo
    // assignment.
    save();
}

// Under cumulative withholding the employee may have the bonus taxed on its
// own or with the month's wage: the page says which leaves more for the year.
void SingleCalcWid::showBonusAdvice(const Salary &salary)
{
    // For example, with a separate-bonus year tax of 3,000 yuan and a merged one of 3,600, the
    // text reports that taxing the bonus on its own leaves 600 yuan more.
    if (!ruleSetInfo(m_ruleSet->ruleSet()).cumulativeWages || !salary.bonus) {
        m_advice->clear();
        m_advice->setVisible(false);
        return;
    }
    const BonusComparison cmp = calculator().compareBonus(salary);
    QString text = u"全年个税：年终奖单独计税%1元，并入当月工资%2元，"_s.arg(
        formatMoney(cmp.separateYearTax), formatMoney(cmp.mergedYearTax));
    if (cmp.separateYearTax < cmp.mergedYearTax)
        text += u"单独计税多得%1元。"_s.arg(formatMoney(cmp.mergedYearTax - cmp.separateYearTax));
    else if (cmp.mergedYearTax < cmp.separateYearTax)
        text += u"并入当月工资多得%1元。"_s.arg(formatMoney(cmp.separateYearTax - cmp.mergedYearTax));
    else
        text += u"两种方式相同。"_s;
    m_advice->setText(text);
    m_advice->setVisible(true);
}

// A bonus taxed on its own that leaves less than a smaller one would: the red
// line in the notes' place says by how much and offers the best bonus.
void SingleCalcWid::showDeadZone(const Salary &salary)
{
    // When the bonus is merged into the month's wage, it has no separate tax, so no dead zone is
    // looked for. While a zone is shown, the notes are hidden, because the red line takes their
    // place.
    const bool merged = ruleSetInfo(m_ruleSet->ruleSet()).cumulativeWages && salary.cumulative.bonusMerged;
    m_deadZone = merged ? std::nullopt : bonusDeadZone(calculator(), salary);
    m_deadZoneWarning->setVisible(m_deadZone.has_value());
    m_notes->setVisible(!m_deadZone);
    if (!m_deadZone)
        return;
    const QString best = formatMoney(m_deadZone->bestAmount);
    // The shortfall is the best bonus's after-tax amount minus the current bonus's after-tax
    // amount.
    m_deadZoneWarning->setText(u"年终奖金落在 %1～%2 元的多缴税区间，税后比发 %3 元少 %4 元，点此改为 %3 元"_s.arg(
        formatMoney(m_deadZone->first), formatMoney(m_deadZone->last), best,
        formatMoney(m_deadZone->bestAfterTax - salary.bonus->afterTax)));
}

// Setting the best amount and calling calc() also checks the dead zone again and saves a new
// history entry.
void SingleCalcWid::takeBestBonus()
{
    if (!m_deadZone)
        return;
    m_bonus->setValue(fenToYuan(m_deadZone->bestAmount));
    calc();
}

void SingleCalcWid::browseNetToGross()
{
    // The dialog starts from the page's insurance (converted to fen), exemption and rule set.
    NetToGrossDlg dialog(yuanToFen(m_insurance->value()), m_exemption->isStandard(), m_ruleSet->ruleSet(), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // On acceptance, the three amounts (in fen) and the exemption are copied back and the page
    // calculates. The annuity box is left alone.
    m_grossWage->setValue(fenToYuan(dialog.grossWage()));
    m_insurance->setValue(fenToYuan(dialog.insurance()));
    m_bonus->setValue(fenToYuan(dialog.bonus()));
    m_exemption->setStandard(dialog.isStandardExemption());
    calc();
}

void SingleCalcWid::showResult(const Salary &salary)
{
    // Cells in columns 1 to 6 may not exist before the first result, so setCell creates them as
    // needed.
    auto setCell = [this](int row, int column, const QString &text) {
        QTableWidgetItem *cell = m_result->item(row, column);
        if (!cell) {
            cell = new QTableWidgetItem;
            m_result->setItem(row, column, cell);
        }
        cell->setText(text);
        cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    };

    // A row whose item is absent, such as no bonus, is blanked. The rate shows as a percent, for
    // example ratePercent 20 as "20%". The total row fills only its three money columns.
    const TaxItem *items[3] = {salary.monthly.get(), salary.bonus.get(), salary.annuity.get()};
    for (int row = 0; row < 3; ++row) {
        const TaxItem *item = items[row];
        const TaxRate *bracket = item ? item->bracket : nullptr;
        setCell(row, 1, item ? formatMoney(item->amount) : QString());
        setCell(row, 2, item ? formatMoney(item->tax) : QString());
        setCell(row, 3, item ? formatMoney(item->afterTax) : QString());
        setCell(row, 4, bracket ? QString::number(bracket->ratePercent) + u'%' : QString());
        setCell(row, 5, bracket ? formatMoney(bracket->quickDeduction) : QString());
    }
    setCell(3, 1, formatMoney(salary.taxableTotal));
    setCell(3, 2, formatMoney(salary.taxTotal));
    setCell(3, 3, formatMoney(salary.netTotal));
}

void SingleCalcWid::browseCalculateMemo()
{
    // An empty memo means nothing has been calculated or loaded yet, or a loaded file stored none.
    if (m_memo.isEmpty()) {
        UserPrompt::warn(this, u"信息提示"_s, u"查看计算过程前，请先计算薪资的个人所得税。"_s);
        return;
    }
    DisplayMemoDlg dialog(u"个税计算过程"_s, m_memo, this);
    // The year steps come from the last calc() or load().
    dialog.setYear(m_year, m_yearMonth);
    dialog.exec();
}

void SingleCalcWid::save()
{
    const QDateTime now = QDateTime::currentDateTime();
    // An empty path means no file could be claimed. Nothing is then written and no history entry
    // is added.
    const QString path = HistoryFiles::claimPath(HistoryFiles::directory(), u"sc"_s, now);
    const QString time = HistoryFiles::timeText(now);
    const bool written = !path.isEmpty() && HistoryFiles::write(path, [&](QDataStream &out) {
        // load() reads this order back: readHeader takes the time and the first two amounts (wage,
        // then bonus), followed by insurance, annuity, the exemption flag and the memo.
        out << time << m_grossWage->value() << m_bonus->value() << m_insurance->value()
            << m_annuity->value() << m_exemption->isStandard() << m_memo;
        HistoryFiles::writeTable(out, m_result);
        writeRuleFigures(out, m_ruleSet->ruleSet(), m_cumulative->month(), m_cumulative->form());
    });
    if (written)
        m_history->addEntry(path, time, m_grossWage->value(), m_bonus->value());
}

void SingleCalcWid::load(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QDataStream in(&file);
    in.setVersion(HistoryFiles::StreamVersion);

    // Everything is read and checked before the page changes, so a damaged
    // file leaves the page as it was.
    HistoryFiles::Header header;
    double insurance = 0;
    double annuity = 0;
    bool standard = true;
    QString memo;
    if (!HistoryFiles::readHeader(in, &header))
        return;
    in >> insurance >> annuity >> standard >> memo;
    if (in.status() != QDataStream::Ok || !isBoxValue(header.amount1) || !isBoxValue(header.amount2)
        || !isBoxValue(insurance) || !isBoxValue(annuity)) {
        return;
    }
    QTableWidget stored;
    if (!HistoryFiles::readTable(in, &stored, ResultRows, ResultColumns)
        || stored.rowCount() != ResultRows || stored.columnCount() != ResultColumns) {
        return;
    }
    // Files from before the rule sets were computed under the 2011 rules.
    RuleSet rules = RuleSet::Wages2011;
    CumulativeMonth month;
    AdditionalDeductions form;
    // Files that end after the table carry no rule figures and keep the 2011 defaults.
    if (!in.atEnd() && !readRuleFigures(in, &rules, &month, &form))
        return;

    // The rule set is applied first. Its change runs showRuleSet(), which clears the advice, so
    // the advice must be rebuilt after this.
    m_ruleSet->setRuleSet(rules);
    m_cumulative->setMonth(month);
    m_cumulative->setForm(form);
    m_grossWage->setValue(header.amount1);
    m_bonus->setValue(header.amount2);
    m_insurance->setValue(insurance);
    m_annuity->setValue(annuity);
    m_exemption->setStandard(standard);
    m_memo = memo;
    showDeadZone(Salary()); // nothing is recomputed, so nothing is judged
    // The stored result and memo are shown as they were; the year's table
    // and the bonus advice follow from the stored figures.
    const Salary salary = computedSalary();
    showBonusAdvice(salary);
    m_year = yearOf(salary);
    m_yearMonth = salary.cumulative.month;
    // takeItem moves each stored cell out of the local table into m_result, so the page shows the
    // stored result rather than a new one.
    for (int r = 0; r < ResultRows; ++r) {
        for (int c = 0; c < ResultColumns; ++c)
            m_result->setItem(r, c, stored.takeItem(r, c));
    }
}

void SingleCalcWid::searchHistory()
{
    // The pattern *.sc matches the sc name that save() passes to claimPath.
    m_history->fill(HistoryFiles::directory(), u"*.sc"_s);
}

void SingleCalcWid::openHistory(int row, int)
{
    const QString path = m_history->pathAt(row);
    // A row with no file path is ignored.
    if (!path.isEmpty())
        load(path);
}
