/*
 * Builds the 税后反算 dialog. Three target boxes and the exemption choice feed solve(), which runs
 * again on every change and writes the gross wage and bonus into two answer labels and into
 * m_grossWage and m_bonus. The constructor seeds the insurance box and the exemption from the
 * page, connects the inputs, and then calls solve() once so the labels are filled before the
 * dialog opens. 填入并计算 only accepts the dialog; the caller then reads grossWage(), bonus(),
 * insurance() and isStandardExemption().
 */
#include "nettogrossdlg.h"

#include "amountsearch.h"
#include "money.h"
#include "moneybox.h"
#include "pageparts.h"
#include "taxcalculator.h"

#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

MoneyBox *amountBox(const QString &name, QWidget *parent)
{
    auto *box = new MoneyBox(parent);
    box->setObjectName(name);
    return box;
}

// Answers can be selected with the mouse, so a figure can be copied out, but they cannot be
// edited.
QLabel *answerLabel(const QString &name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    QFont f(u"微软雅黑"_s, 12);
    f.setBold(true);
    label->setFont(f);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QString answerText(qint64 fen)
{
    return formatMoney(fen) + u" 元"_s;
}

} // namespace

NetToGrossDlg::NetToGrossDlg(qint64 insurance, bool standardExemption, RuleSet rules, QWidget *parent)
    : QDialog(parent), m_rules(rules)
{
    setWindowTitle(u"税后反算"_s);
    auto *title = new QLabel(u"税后反算"_s, this);
    QFont titleFont(u"微软雅黑"_s, 26);
    titleFont.setBold(true);
    title->setFont(titleFont);
    title->setAlignment(Qt::AlignCenter);

    auto *hint = new QLabel(u"输入约定的税后金额，求出应发的月工资和年终奖金。"_s, this);
    hint->setStyleSheet(u"color:gray;"_s);

    m_wageTarget = amountBox(u"wageTargetBox"_s, this);
    m_insuranceBox = amountBox(u"targetInsuranceBox"_s, this);
    // The page passes insurance in fen, and the box shows yuan.
    m_insuranceBox->setValue(fenToYuan(insurance));
    m_bonusTarget = amountBox(u"bonusTargetBox"_s, this);
    m_exemption = new ExemptionBox(this);
    m_exemption->showRuleSet(ruleSetInfo(rules));
    m_exemption->setStandard(standardExemption);
    m_wageAnswer = answerLabel(u"grossWageAnswer"_s, this);
    m_bonusAnswer = answerLabel(u"bonusAnswer"_s, this);

    auto *form = new QFormLayout;
    form->setContentsMargins(15, 0, 10, 0);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setHorizontalSpacing(10);
    form->setVerticalSpacing(8);
    form->addRow(u"税后月工资"_s, m_wageTarget);
    form->addRow(u"三险一金"_s, m_insuranceBox);
    form->addRow(u"税后年终奖金"_s, m_bonusTarget);
    form->addRow(QString(), m_exemption);
    form->addRow(u"月应发工资"_s, m_wageAnswer);
    form->addRow(u"年终奖金"_s, m_bonusAnswer);

    m_fill = new QPushButton(u"填入并计算"_s, this);
    m_fill->setObjectName(u"fillButton"_s);
    m_fill->setFixedSize(110, 30);
    m_fill->setStyleSheet(PageParts::GreenButtonStyle);
    m_fill->setCursor(Qt::PointingHandCursor);
    connect(m_fill, &QPushButton::clicked, this, &QDialog::accept);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_fill);

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(8);
    layout->setContentsMargins(5, 10, 10, 5);
    layout->addWidget(title);
    layout->addWidget(hint, 0, Qt::AlignHCenter);
    layout->addLayout(form);
    layout->addStretch();
    layout->addLayout(buttons);

    // Any target change solves again at once, so the answers always match the boxes. There is no
    // separate solve button.
    for (MoneyBox *box : {m_wageTarget, m_insuranceBox, m_bonusTarget})
        connect(box, &MoneyBox::valueChanged, this, &NetToGrossDlg::solve);
    connect(m_exemption, &ExemptionBox::changed, this, &NetToGrossDlg::solve);
    solve();
    resize(420, 420);
}

qint64 NetToGrossDlg::insurance() const
{
    return yuanToFen(m_insuranceBox->value());
}

bool NetToGrossDlg::isStandardExemption() const
{
    return m_exemption->isStandard();
}

// Each call builds a fresh TaxCalculator from the current exemption and the rule set fixed at
// construction. When an answer is absent, its label says 超出可输入的金额. When the wage has no answer,
// the bonus label is left empty, so only one label says too much. An absent answer is stored as 0,
// and the fill button stays disabled unless both answers exist.
void NetToGrossDlg::solve()
{
    // The page's boxes hold no more, so neither may an answer.
    const NetToGross answer =
        netToGross(TaxCalculator(m_rules, !m_exemption->isStandard()), yuanToFen(m_wageTarget->value()),
                   insurance(), yuanToFen(m_bonusTarget->value()), yuanToFen(MoneyBox::MaxValue));
    const QString tooMuch = u"超出可输入的金额"_s;
    m_wageAnswer->setText(answer.grossWage ? answerText(*answer.grossWage) : tooMuch);
    m_bonusAnswer->setText(answer.bonus ? answerText(*answer.bonus) : answer.grossWage ? tooMuch : QString());
    m_grossWage = answer.grossWage.value_or(0);
    m_bonus = answer.bonus.value_or(0);
    m_fill->setEnabled(answer.grossWage && answer.bonus);
}
