#pragma once
// Pieces both calculation pages are built from: the fixed splitters, the
// exemption choice, the history panel and the green step-button style.

#include <QString>
#include <QWidget>

class HistoryList;
class QRadioButton;
class QSplitter;

namespace PageParts {

// The green buttons of both pages (计算, 导入, 导出, 查看计算过程).
extern const QString GreenButtonStyle;

// A splitter with a thin grey handle that cannot be dragged (call
// lockHandles once its widgets are in).
QSplitter *fixedSplitter(Qt::Orientation orientation, QWidget *parent);
void lockHandles(QSplitter *splitter);
// Pages paint their own white background.
void paintWhite(QWidget *page);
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
    // 350000 or 480000 fen.
    qint64 exemption() const;

private:
    QRadioButton *m_standard;
    QRadioButton *m_foreign;
};
