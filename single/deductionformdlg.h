#pragma once
// The small form of 专项附加扣除 items: children, infants, elderly parents,
// housing, continuing education. Its sum fills the page's deduction box.

#include "additionaldeductions.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QSpinBox;

class DeductionFormDlg : public QDialog
{
    Q_OBJECT

public:
    explicit DeductionFormDlg(const AdditionalDeductions &form, QWidget *parent = nullptr);

    AdditionalDeductions form() const;

private:
    void updateTotal();

    QSpinBox *m_children;
    QSpinBox *m_infants;
    QComboBox *m_elderly;
    QDoubleSpinBox *m_share;
    QComboBox *m_housing;
    QCheckBox *m_education;
    QLabel *m_total;
};
