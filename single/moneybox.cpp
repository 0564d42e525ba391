#include "moneybox.h"

#include <QKeyEvent>

MoneyBox::MoneyBox(QWidget *parent)
    : QDoubleSpinBox(parent)
{
    setDecimals(2);
    setRange(0, MaxValue);
    setValue(0);
    setPrefix(QString());
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setMinimumWidth(150);
    setMinimumHeight(26);
    QFont f = font();
    f.setPointSize(9);
    setFont(f);
}

void MoneyBox::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // The spin box takes the typed text as its value on Enter, then lets the
    // key go; the page computes from that value.
    QDoubleSpinBox::keyPressEvent(event);
    if (enter)
        Q_EMIT returnPressed();
}
