/*
 * A line edit that reports its text, with the stored section and orientation, through updateHeader
 * on Return or on losing focus, but only while it is visible. Escape hides it first, so the
 * focus-out that follows reports nothing.
 */
#include "keditheaderbox.h"

#include <QKeyEvent>

KEditHeaderBox::KEditHeaderBox(QWidget *parent)
    : QLineEdit(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QLineEdit::returnPressed, this, &KEditHeaderBox::headerValue);
}

void KEditHeaderBox::headerValue()
{
    if (isVisible())
        Q_EMIT updateHeader(text(), m_section, m_orientation);
}

void KEditHeaderBox::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        hide();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void KEditHeaderBox::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    headerValue();
}
