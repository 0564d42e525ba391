#pragma once
// The single calculation page: one person's four amounts and exemption in,
// the tax engine's result table and memo out (input → compute → display),
// every calculation kept in the page's history list.

#include "amountsearch.h"
#include "ruleset.h"
#include "taxcalculator.h"

#include <QList>
#include <QWidget>

#include <optional>

class CumulativeInputs;
class ExemptionBox;
class QLabel;
class RuleSetBox;
class HistoryList;
class MoneyBox;
class QPushButton;
class QTableWidget;

class SingleCalcWid : public QWidget
{
    Q_OBJECT

public:
    explicit SingleCalcWid(QWidget *parent = nullptr);

    QString memo() const { return m_memo; }
    RuleSet ruleSet() const;
    void setRuleSet(RuleSet rules);

public Q_SLOTS:
    void calc();
    void browseCalculateMemo();
    void save();
    void load(const QString &path);
    void searchHistory();
    void openHistory(int row, int column);
    // Opens 税后反算; what it finds goes into the boxes and is computed.
    void browseNetToGross();
    // The best bonus below the dead zone into the bonus box, computed.
    void takeBestBonus();

Q_SIGNALS:
    void linkClicked(const QString &link);
    void ruleSetChanged(RuleSet rules);

private:
    QWidget *buildCalculationPanel();
    QWidget *buildContactBox();
    void setKeyboardOrder();
    void showResult(const Salary &salary);
    void showRuleSet();
    TaxCalculator calculator() const;
    // A Salary of the page's figures, computed.
    Salary computedSalary() const;
    void showBonusAdvice(const Salary &salary);
    void showDeadZone(const Salary &salary);
    QList<CumulativeStep> yearOf(const Salary &salary) const;

    MoneyBox *m_grossWage;
    MoneyBox *m_insurance;
    MoneyBox *m_bonus;
    MoneyBox *m_annuity;
    QLabel *m_annuityNote;
    CumulativeInputs *m_cumulative;
    QTableWidget *m_result;
    QLabel *m_advice;
    QLabel *m_notes;
    QPushButton *m_deadZoneWarning;
    QPushButton *m_netToGross;
    RuleSetBox *m_ruleSet;
    ExemptionBox *m_exemption;
    HistoryList *m_history;
    QString m_memo;
    QList<CumulativeStep> m_year; // the year's months of the last memo, if cumulative
    int m_yearMonth = 1;          // the month of the last memo among them
    std::optional<DeadZone> m_deadZone; // of the bonus last computed
};
