#pragma once
// 税后反算: from the after-tax monthly wage and bonus a clerk has agreed to,
// the gross wage and bonus that give them (targets → search over the tax
// engine → answers the single page takes over).

#include "ruleset.h"

#include <QDialog>

class ExemptionBox;
class MoneyBox;
class QLabel;
class QPushButton;

class NetToGrossDlg : public QDialog
{
    Q_OBJECT

public:
    // Starts from the page's insurance (fen), exemption choice and rule set,
    // one whose wages are taxed month by month.
    NetToGrossDlg(qint64 insurance, bool standardExemption, RuleSet rules = RuleSet::Wages2011,
                  QWidget *parent = nullptr);

    // The answers, in fen; valid when the dialog was accepted.
    qint64 grossWage() const { return m_grossWage; }
    qint64 bonus() const { return m_bonus; }
    qint64 insurance() const;
    bool isStandardExemption() const;

private:
    void solve();

    MoneyBox *m_wageTarget;
    MoneyBox *m_insuranceBox;
    MoneyBox *m_bonusTarget;
    ExemptionBox *m_exemption;
    QLabel *m_wageAnswer;
    QLabel *m_bonusAnswer;
    QPushButton *m_fill;
    RuleSet m_rules;
    qint64 m_grossWage = 0;
    qint64 m_bonus = 0;
};
