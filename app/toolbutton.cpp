/*
 * Draws a page button with a white vertical gradient under its icon and text while it is hovered
 * or selected. It emits clicked on a left press rather than on release. The selected state is held
 * here, while the title bar decides which button holds it.
 */
#include "toolbutton.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

using namespace Qt::StringLiterals;

ToolButton::ToolButton(const QString &iconPath, QWidget *parent)
    : QToolButton(parent)
{
    QPalette pal = palette();
    pal.setColor(QPalette::ButtonText, QColor(230, 230, 230));
    setPalette(pal);
    QFont f = font();
    f.setWeight(QFont::Bold);
    setFont(f);
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);

    const QPixmap pixmap(iconPath);
    setIcon(pixmap);
    setIconSize(pixmap.size());
    // The fixed size is the icon plus 25 pixels of width and 27 of height, which leaves room for
    // the bold label under the icon.
    setFixedSize(pixmap.width() + 25, pixmap.height() + 27);
    setAutoRaise(true);
    setStyleSheet(u"background:transparent;"_s);
    setCursor(Qt::PointingHandCursor);
}

void ToolButton::setSelected(bool selected)
{
    // Only a repaint follows and no signal is emitted; TitleWidget::turnPage does the signalling.
    m_selected = selected;
    update();
}

void ToolButton::enterEvent(QEnterEvent *)
{
    m_hover = true;
    update();
}

void ToolButton::leaveEvent(QEvent *)
{
    m_hover = false;
    update();
}

void ToolButton::mousePressEvent(QMouseEvent *event)
{
    // The press, not the release, switches pages: it feels immediate.
    if (event->button() == Qt::LeftButton)
        Q_EMIT clicked();
}

void ToolButton::paintEvent(QPaintEvent *event)
{
    // The gradient runs from fully transparent at the top to alpha 150 at the bottom. It is
    // painted before the base class, so the icon and text stay on top of it.
    if (m_hover || m_selected) {
        QPainter painter(this);
        QLinearGradient gradient(rect().topLeft(), rect().bottomLeft());
        gradient.setColorAt(0, QColor(230, 230, 230, 0));
        gradient.setColorAt(0.5, QColor(230, 230, 230, 100));
        gradient.setColorAt(1, QColor(230, 230, 230, 150));
        painter.setPen(Qt::NoPen);
        painter.setBrush(gradient);
        painter.drawRect(rect());
    }
    QToolButton::paintEvent(event);
}
