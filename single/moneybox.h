#pragma once
// The amount box of the single page: yuan with two decimals, 0 to
// 999,999,999.99. Enter in the box asks for a calculation, as 计算 does.

#include <QDoubleSpinBox>

class MoneyBox : public QDoubleSpinBox
{
    Q_OBJECT

public:
    static constexpr double MaxValue = 999999999.99;

    explicit MoneyBox(QWidget *parent = nullptr);

Q_SIGNALS:
    // Enter or Return was pressed; the typed text is already the value.
    void returnPressed();

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
