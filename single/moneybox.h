#pragma once
// The amount box of the single page: yuan with two decimals, 0 to
// 999,999,999.99. Enter in the box asks for a calculation, as 计算 does;
// coming in from the keyboard selects the amount so that typing replaces it.
// The mouse wheel changes only the box being typed in: a wheel turned to
// scroll past a box must not change its amount. An empty box is 0, and a
// keystroke the box refuses (a minus sign, a tenth digit, a third decimal)
// shows a hint under the box saying why, instead of vanishing unnoticed.

#include <QDoubleSpinBox>

class QLabel;
class QTimer;

class MoneyBox : public QDoubleSpinBox
{
    Q_OBJECT

public:
    static constexpr double MaxValue = 999999999.99;

    explicit MoneyBox(QWidget *parent = nullptr);

    QValidator::State validate(QString &input, int &pos) const override;
    void fixup(QString &input) const override;

Q_SIGNALS:
    // Enter or Return was pressed; the typed text is already the value.
    void returnPressed();

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // Pointers, so that validate(), which Qt declares const, can show it.
    void showHint(const QString &text) const;

    QLabel *m_hint;
    QTimer *m_hintTimer;
};
