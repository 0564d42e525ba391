/*
 * Cuts an image strip into four equal frames; the mouse handlers move the button between Normal,
 * Hover and Pressed and repaint, and paint copies the frame for the current state.
 */
#include "pushbutton.h"

#include <QMouseEvent>
#include <QPainter>

PushButton::PushButton(QWidget *parent)
    : QPushButton(parent)
{
    setCursor(Qt::PointingHandCursor);
}

void PushButton::loadImage(const QString &path)
{
    m_strip.load(path);
    // A 108-pixel-wide strip gives 27-pixel frames, and the button is fixed to the size of one
    // frame.
    m_frameWidth = m_strip.width() / 4;
    m_frameHeight = m_strip.height();
    setFixedSize(m_frameWidth, m_frameHeight);
}

void PushButton::setState(State state)
{
    m_state = state;
    update();
}

void PushButton::enterEvent(QEnterEvent *)
{
    setState(Hover);
}

void PushButton::leaveEvent(QEvent *)
{
    setState(Normal);
}

void PushButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_pressed = true;
    setState(Pressed);
}

void PushButton::mouseReleaseEvent(QMouseEvent *)
{
    if (!m_pressed)
        return;
    // Emits clicked() on the release of a left-button press, even if the pointer has left the
    // button by then.
    m_pressed = false;
    setState(Hover);
    Q_EMIT clicked();
}

void PushButton::paintEvent(QPaintEvent *)
{
    if (m_strip.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // With the keyboard's focus and no mouse on it, the button looks hovered,
    // so that Tab shows where Space would act.
    const State shown = m_state == Normal && hasFocus() ? Hover : m_state;
    // The state's number picks the frame: Pressed is 2, so with 27-pixel frames it starts at 2 ×
    // 27 = 54.
    painter.drawPixmap(rect(), m_strip, QRect(shown * m_frameWidth, 0, m_frameWidth, m_frameHeight));
}
