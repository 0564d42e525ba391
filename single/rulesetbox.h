#pragma once
// The choice of the rule set a calculation follows, shown beside the
// exemption: the 2011 rules, the transition of late 2018, or cumulative
// withholding from 2019.

#include "ruleset.h"

#include <QWidget>

class QComboBox;

class RuleSetBox : public QWidget
{
    Q_OBJECT

public:
    explicit RuleSetBox(QWidget *parent = nullptr);

    RuleSet ruleSet() const;
    void setRuleSet(RuleSet rules);

Q_SIGNALS:
    void ruleSetChanged(RuleSet rules);

private:
    QComboBox *m_choice;
};
