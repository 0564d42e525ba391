#pragma once
// Pieces both calculation pages are built from: the fixed splitters, the
// exemption choice, the history panel and the green step-button style.

#include "ruleset.h"

#include <QString>
#include <QWidget>

#include <initializer_list>

class HistoryList;
class QGroupBox;
class QRadioButton;

namespace PageParts {

// The green buttons of both pages (计算, 导入, 导出, 查看计算过程).
extern const QString GreenButtonStyle;

// Lays a page out as both pages look: a white page with its content on the
// left and, on the right, a column of panels (the second one stretches),
// split by thin grey lines that cannot be dragged.
void arrange(QWidget *page, QWidget *content, std::initializer_list<QWidget *> sideColumn);
// "计算历史" over the page's history list.
QWidget *historyPanel(HistoryList *list, QWidget *parent);

} // namespace PageParts

// The choice of the monthly exemption: "3500元" or "4800元(外籍人员)".
class ExemptionBox : public QWidget
{
    Q_OBJECT

public:
    explicit ExemptionBox(QWidget *parent = nullptr);

    bool isStandard() const;
    void setStandard(bool standard);
    // The chosen allowance of the rule set shown, in fen (350000 or 480000
    // under the 2011 rules).
    qint64 exemption() const;
    // Shows the rule set's monthly allowance; where foreign staff have no
    // allowance of their own, the standard one is chosen and theirs disabled.
    void showRuleSet(const RuleSetInfo &rules);

Q_SIGNALS:
    void changed();

private:
    QGroupBox *m_group;
    QRadioButton *m_standard;
    QRadioButton *m_foreign;
    RuleSet m_rules = RuleSet::Wages2011; // the rule set shown
};
