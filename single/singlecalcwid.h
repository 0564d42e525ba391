#pragma once
// The single calculation page: one person's four amounts and exemption in,
// the tax engine's result table and memo out (input → compute → display),
// every calculation kept in the page's history list.

#include "amountsearch.h"

#include <QWidget>

#include <optional>

class ExemptionBox;
class HistoryList;
class MoneyBox;
class QLabel;
class QPushButton;
class QTableWidget;
class Salary;

class SingleCalcWid : public QWidget
{
    Q_OBJECT

public:
    explicit SingleCalcWid(QWidget *parent = nullptr);

    QString memo() const { return m_memo; }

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

private:
    QWidget *buildCalculationPanel();
    QWidget *buildContactBox();
    void showResult(const Salary &salary);
    void showDeadZone(std::optional<DeadZone> zone, qint64 bonusAfterTax);

    MoneyBox *m_grossWage;
    MoneyBox *m_insurance;
    MoneyBox *m_bonus;
    MoneyBox *m_annuity;
    QTableWidget *m_result;
    QPushButton *m_deadZoneWarning;
    QLabel *m_notes;
    ExemptionBox *m_exemption;
    HistoryList *m_history;
    QString m_memo;
    std::optional<DeadZone> m_deadZone; // of the bonus last computed
};
