#include "moneybox.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QWheelEvent>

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
    // Not WheelFocus, the spin box's own: the wheel neither focuses the box
    // nor, through that, changes it.
    setFocusPolicy(Qt::StrongFocus);
}

void MoneyBox::focusInEvent(QFocusEvent *event)
{
    QDoubleSpinBox::focusInEvent(event);
    // The spin box itself selects only on Tab; the page's first focus and a
    // return from a dialog come with other reasons. A click keeps its caret.
    if (event->reason() != Qt::MouseFocusReason)
        selectAll();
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

void MoneyBox::wheelEvent(QWheelEvent *event)
{
    if (!hasFocus()) {
        event->ignore(); // left to whatever is under the box
        return;
    }
    QDoubleSpinBox::wheelEvent(event);
}
