#pragma once
// The single calculation page: one person's four amounts and exemption in,
// the tax engine's result table and memo out (input → compute → display),
// every calculation kept in the page's history list.

#include <QWidget>

class HistoryList;
class QDoubleSpinBox;
class QPushButton;
class QRadioButton;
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

Q_SIGNALS:
    void linkClicked(const QString &link);

private:
    QWidget *buildCalculationPanel();
    QWidget *buildExemptionBox();
    QWidget *buildHistoryBox();
    QWidget *buildContactBox();
    void showResult(const Salary &salary);

    QDoubleSpinBox *m_grossWage;
    QDoubleSpinBox *m_insurance;
    QDoubleSpinBox *m_bonus;
    QDoubleSpinBox *m_annuity;
    QTableWidget *m_result;
    QRadioButton *m_standardExemption;
    QRadioButton *m_foreignExemption;
    HistoryList *m_history;
    QString m_memo;
};
