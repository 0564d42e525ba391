/*
 * Collects the month, this month's deductions, the last-year income and bonus choices and the
 * year-to-date figures on one widget, and converts them to and from a CumulativeMonth. The boxes
 * show yuan, and month() and setMonth() convert to and from fen. The year-to-date panel is visible
 * only while the same-as-this-month box is unchecked. The deduction box can be filled from
 * DeductionFormDlg, whose last accepted form is kept in m_form as the dialog's starting values.
 * Enter in any amount box emits calculationRequested.
 */
#include "cumulativeinputs.h"
#include "deductionformdlg.h"
#include "moneybox.h"
#include "wheelguard.h"

#include "money.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The year so far may reach eleven months of the largest monthly figure.
constexpr double MaxYearValue = 11 * MoneyBox::MaxValue;

// Narrower than the four main boxes, so that three fit in a row.
MoneyBox *amountBox(const QString &name, double maximum, CumulativeInputs *parent)
{
    auto *box = new MoneyBox(parent);
    box->setObjectName(name);
    box->setRange(0, maximum);
    box->setMinimumWidth(115);
    box->setMinimumHeight(24);
    // Enter in the box asks the page to calculate, as its own amount boxes do.
    QObject::connect(box, &MoneyBox::returnPressed, parent, &CumulativeInputs::calculationRequested);
    return box;
}

// Each field takes two grid columns: the label at column and the box at column + 1. As the label's
// buddy, the box receives focus from the label's mnemonic.
void addField(QGridLayout *grid, const QString &label, QWidget *box, int row, int column)
{
    auto *text = new QLabel(label, box->parentWidget());
    text->setBuddy(box);
    grid->addWidget(text, row, column, Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(box, row, column + 1);
}

} // namespace

// This month's boxes are capped at MoneyBox::MaxValue and the year-to-date boxes at MaxYearValue.
// The month is limited to 1..12.
CumulativeInputs::CumulativeInputs(QWidget *parent)
    : QWidget(parent)
{
    m_month = new QSpinBox(this);
    m_month->setObjectName(u"monthBox"_s);
    m_month->setRange(1, 12);
    m_month->setSuffix(u" 月"_s);
    m_month->setMinimumHeight(24);
    takeWheelOnlyWithFocus(m_month);
    m_additional = amountBox(u"additionalBox"_s, MoneyBox::MaxValue, this);
    m_other = amountBox(u"otherBox"_s, MoneyBox::MaxValue, this);
    auto *formButton = new QPushButton(u"按项目填写…"_s, this);
    m_formButton = formButton;
    formButton->setObjectName(u"deductionFormButton"_s);
    connect(formButton, &QPushButton::clicked, this, &CumulativeInputs::openForm);
    m_lowIncome = new QCheckBox(u"上年度收入不超过6万元"_s, this);
    m_lowIncome->setObjectName(u"lowIncomeBox"_s);
    m_bonusMerged = new QCheckBox(u"年终奖并入当月工资"_s, this);
    m_bonusMerged->setObjectName(u"bonusMergedBox"_s);
    m_sameAsThisMonth = new QCheckBox(u"前几个月与本月相同"_s, this);
    m_sameAsThisMonth->setObjectName(u"sameAsThisMonthBox"_s);
    m_sameAsThisMonth->setChecked(true);

    auto *grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(6);
    addField(grid, u"月份"_s, m_month, 0, 0);
    addField(grid, u"专项附加扣除"_s, m_additional, 0, 2);
    // Row 0 holds month in columns 0-1, the additional deduction in 2-3, the form button in 4 and
    // the other deduction in 5-6. Column 7 stretches, and the choices row below spans all eight
    // columns.
    grid->addWidget(formButton, 0, 4);
    addField(grid, u"其他扣除"_s, m_other, 0, 5);
    auto *choices = new QHBoxLayout;
    choices->setSpacing(20);
    for (QCheckBox *box : {m_sameAsThisMonth, m_lowIncome, m_bonusMerged})
        choices->addWidget(box);
    choices->addStretch();
    grid->addLayout(choices, 1, 0, 1, 8);
    grid->setColumnStretch(7, 1);

    // The year so far, asked for only when the earlier months differ.
    m_yearToDate = new QWidget(this);
    m_yearToDate->setObjectName(u"yearToDate"_s);
    m_income = amountBox(u"incomeBeforeBox"_s, MaxYearValue, this);
    m_insurance = amountBox(u"insuranceBeforeBox"_s, MaxYearValue, this);
    m_additionalBefore = amountBox(u"additionalBeforeBox"_s, MaxYearValue, this);
    m_otherBefore = amountBox(u"otherBeforeBox"_s, MaxYearValue, this);
    m_withheld = amountBox(u"withheldBeforeBox"_s, MaxYearValue, this);
    auto *before = new QGridLayout(m_yearToDate);
    before->setContentsMargins(0, 0, 0, 0);
    before->setHorizontalSpacing(10);
    before->setVerticalSpacing(6);
    addField(before, u"累计收入"_s, m_income, 0, 0);
    addField(before, u"累计专项扣除"_s, m_insurance, 0, 2);
    addField(before, u"累计专项附加扣除"_s, m_additionalBefore, 0, 4);
    addField(before, u"累计其他扣除"_s, m_otherBefore, 1, 0);
    addField(before, u"累计已预扣税额"_s, m_withheld, 1, 2);
    before->setColumnStretch(6, 1);
    // The checkbox was checked before the connection below existed, so no toggled signal hid the
    // panel; it is hidden here to match. Afterwards, checking hides the panel and unchecking shows
    // it.
    m_yearToDate->setVisible(false);
    connect(m_sameAsThisMonth, &QCheckBox::toggled, m_yearToDate, &QWidget::setHidden);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addLayout(grid);
    layout->addWidget(m_yearToDate);
}

QList<QWidget *> CumulativeInputs::keyboardOrder() const
{
    return {m_month, m_additional, m_formButton, m_other, m_sameAsThisMonth, m_lowIncome, m_bonusMerged,
            m_income, m_insurance, m_additionalBefore, m_otherBefore, m_withheld};
}

CumulativeMonth CumulativeInputs::month() const
{
    CumulativeMonth m;
    m.month = m_month->value();
    m.additional = yuanToFen(m_additional->value());
    m.other = yuanToFen(m_other->value());
    m.sameAsThisMonth = m_sameAsThisMonth->isChecked();
    // Positional initialisation, so the order income, insurance, additional, other, withheld must
    // match CumulativeMonth's before members, which setMonth reads by name.
    m.before = {yuanToFen(m_income->value()), yuanToFen(m_insurance->value()),
                yuanToFen(m_additionalBefore->value()), yuanToFen(m_otherBefore->value()),
                yuanToFen(m_withheld->value())};
    m.lowIncomeLastYear = m_lowIncome->isChecked();
    m.bonusMerged = m_bonusMerged->isChecked();
    return m;
}

// Setting the checkbox emits toggled when its state changes, which shows or hides the year-to-date
// panel. Amounts beyond a box's range are clamped by the spin box.
void CumulativeInputs::setMonth(const CumulativeMonth &m)
{
    m_month->setValue(m.month);
    m_additional->setValue(fenToYuan(m.additional));
    m_other->setValue(fenToYuan(m.other));
    m_sameAsThisMonth->setChecked(m.sameAsThisMonth);
    m_income->setValue(fenToYuan(m.before.income));
    m_insurance->setValue(fenToYuan(m.before.insurance));
    m_additionalBefore->setValue(fenToYuan(m.before.additional));
    m_otherBefore->setValue(fenToYuan(m.before.other));
    m_withheld->setValue(fenToYuan(m.before.withheld));
    m_lowIncome->setChecked(m.lowIncomeLastYear);
    m_bonusMerged->setChecked(m.bonusMerged);
}

// The dialog starts from the last accepted form. Cancelling changes nothing, while accepting
// overwrites any typed value in the deduction box with the form's monthly total.
void CumulativeInputs::openForm()
{
    DeductionFormDlg dialog(m_form, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_form = dialog.form();
    m_additional->setValue(fenToYuan(m_form.monthlyTotal()));
}
