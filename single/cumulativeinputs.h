#pragma once
// The figures cumulative withholding asks for beyond the four amounts: the
// month, this month's 专项附加扣除 (typed or from the form) and 其他扣除, the
// 60,000 choice, how the bonus is taxed, and the year so far, either typed or
// taken to be this month's figures repeated.

#include "additionaldeductions.h"
#include "salary.h"

#include <QWidget>

class QCheckBox;
class QDoubleSpinBox;
class QSpinBox;

class CumulativeInputs : public QWidget
{
    Q_OBJECT

public:
    explicit CumulativeInputs(QWidget *parent = nullptr);

    // The boxes in fen.
    CumulativeMonth month() const;
    void setMonth(const CumulativeMonth &month);
    // The form behind the deduction box, as last filled in.
    AdditionalDeductions form() const { return m_form; }
    void setForm(const AdditionalDeductions &form) { m_form = form; }
    // What Tab visits here, in reading order.
    QList<QWidget *> keyboardOrder() const;

public Q_SLOTS:
    void openForm();

Q_SIGNALS:
    // Enter in one of the amount boxes, as in the page's own boxes.
    void calculationRequested();

private:
    QSpinBox *m_month;
    QDoubleSpinBox *m_additional;
    QDoubleSpinBox *m_other;
    QWidget *m_formButton;
    QCheckBox *m_lowIncome;
    QCheckBox *m_bonusMerged;
    QCheckBox *m_sameAsThisMonth;
    QWidget *m_yearToDate;
    QDoubleSpinBox *m_income;
    QDoubleSpinBox *m_insurance;
    QDoubleSpinBox *m_additionalBefore;
    QDoubleSpinBox *m_otherBefore;
    QDoubleSpinBox *m_withheld;
    AdditionalDeductions m_form;
};
