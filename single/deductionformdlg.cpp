/*
 * Edits an AdditionalDeductions value in a dialog and shows its monthly total as the fields
 * change. The constructor seeds each widget from the given form, and form() reads them back. The
 * enum choices are kept as item data, and the elderly share is converted between yuan and fen.
 * updateTotal recomputes the total through form(), so the label shows the same figure the caller
 * receives on acceptance.
 */
#include "deductionformdlg.h"

#include "money.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Used for both children and infants, so both share the MaxChildren limit. The range is set before
// the value, so an out-of-range count is clamped.
QSpinBox *countBox(const QString &name, int value, QWidget *parent)
{
    auto *box = new QSpinBox(parent);
    box->setObjectName(name);
    box->setRange(0, AdditionalDeductions::MaxChildren);
    box->setValue(value);
    box->setSuffix(u" 人"_s);
    return box;
}

} // namespace

DeductionFormDlg::DeductionFormDlg(const AdditionalDeductions &form, QWidget *parent)
    : QDialog(parent)
{
    using Elderly = AdditionalDeductions::Elderly;
    using Housing = AdditionalDeductions::Housing;
    setWindowTitle(u"专项附加扣除"_s);

    m_children = countBox(u"childrenBox"_s, form.children, this);
    m_infants = countBox(u"infantsBox"_s, form.infants, this);

    m_elderly = new QComboBox(this);
    m_elderly->setObjectName(u"elderlyChoice"_s);
    m_elderly->addItem(u"无"_s, qint32(Elderly::None));
    m_elderly->addItem(u"独生子女 每月3,000元"_s, qint32(Elderly::OnlyChild));
    m_elderly->addItem(u"非独生子女 分摊"_s, qint32(Elderly::Shared));
    // Each choice carries its enum value as data, so findData selects the form's choice and form()
    // casts currentData back.
    m_elderly->setCurrentIndex(m_elderly->findData(qint32(form.elderly)));

    m_share = new QDoubleSpinBox(this);
    m_share->setObjectName(u"elderlyShareBox"_s);
    m_share->setDecimals(2);
    m_share->setRange(0, fenToYuan(AdditionalDeductions::ElderlyShareLimit));
    // The limit is converted to yuan for the box, and form() converts the value back to fen.
    m_share->setValue(fenToYuan(form.elderlyShare));
    m_share->setSuffix(u" 元/月"_s);

    // One choice, since rent cannot be deducted beside the loan interest.
    m_housing = new QComboBox(this);
    m_housing->setObjectName(u"housingChoice"_s);
    const std::pair<Housing, const char16_t *> housing[] = {
        {Housing::None, u"无"},
        {Housing::LoanInterest, u"住房贷款利息 每月1,000元"},
        {Housing::RentLargeCity, u"住房租金 直辖市、省会等 每月1,500元"},
        {Housing::RentMediumCity, u"住房租金 市辖区人口超过100万 每月1,100元"},
        {Housing::RentSmallCity, u"住房租金 市辖区人口不超过100万 每月800元"},
    };
    for (const auto &[value, text] : housing)
        m_housing->addItem(QString::fromUtf16(text), qint32(value));
    m_housing->setCurrentIndex(m_housing->findData(qint32(form.housing)));

    m_education = new QCheckBox(u"学历（学位）继续教育 每月400元"_s, this);
    m_education->setObjectName(u"educationBox"_s);
    m_education->setChecked(form.continuingEducation);

    m_total = new QLabel(this);
    m_total->setObjectName(u"formTotal"_s);
    QFont bold = m_total->font();
    bold.setBold(true);
    m_total->setFont(bold);

    auto *fields = new QFormLayout;
    fields->addRow(u"子女教育"_s, m_children);
    fields->addRow(u"3岁以下婴幼儿照护"_s, m_infants);
    fields->addRow(u"赡养老人"_s, m_elderly);
    fields->addRow(u"分摊额"_s, m_share);
    fields->addRow(u"住房"_s, m_housing);
    fields->addRow(QString(), m_education);
    fields->addRow(u"每月合计"_s, m_total);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(buttons);

    // Every field change refreshes the total. The seeding above ran before these connections, so
    // updateTotal is called once at the end to set the initial label and share state.
    connect(m_children, &QSpinBox::valueChanged, this, &DeductionFormDlg::updateTotal);
    connect(m_infants, &QSpinBox::valueChanged, this, &DeductionFormDlg::updateTotal);
    connect(m_elderly, &QComboBox::currentIndexChanged, this, &DeductionFormDlg::updateTotal);
    connect(m_share, &QDoubleSpinBox::valueChanged, this, &DeductionFormDlg::updateTotal);
    connect(m_housing, &QComboBox::currentIndexChanged, this, &DeductionFormDlg::updateTotal);
    connect(m_education, &QCheckBox::toggled, this, &DeductionFormDlg::updateTotal);
    updateTotal();
}

AdditionalDeductions DeductionFormDlg::form() const
{
    AdditionalDeductions f;
    f.children = m_children->value();
    f.infants = m_infants->value();
    f.elderly = AdditionalDeductions::Elderly(m_elderly->currentData().toInt());
    f.elderlyShare = yuanToFen(m_share->value());
    f.housing = AdditionalDeductions::Housing(m_housing->currentData().toInt());
    f.continuingEducation = m_education->isChecked();
    return f;
}

void DeductionFormDlg::updateTotal()
{
    // The share box is editable only for the shared choice. The total goes through form(), so it
    // always matches what the caller receives.
    m_share->setEnabled(m_elderly->currentData().toInt() == qint32(AdditionalDeductions::Elderly::Shared));
    m_total->setText(formatMoney(form().monthlyTotal()) + u" 元"_s);
}
