/*
 * A header view that draws a small button on each section after the fixed ones: add on the last
 * section and close on the others. A left click inside the button becomes toAdd or toRemove. Mouse
 * tracking makes mouseMoveEvent run without a pressed button, so hovering shows tooltips and a
 * pointing cursor over the button.
 */
#include "kheaderview.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QToolTip>

using namespace Qt::StringLiterals;

KHeaderView::KHeaderView(Qt::Orientation orientation, QWidget *parent)
    : QHeaderView(orientation, parent)
{
    setMouseTracking(true);
}

QRect KHeaderView::buttonRect(int logicalIndex) const
{
    // A section at viewport position 200 with size 100 gets the hit area x 281–293, y 3–18.
    return QRect(sectionViewportPosition(logicalIndex) + sectionSize(logicalIndex) - 19, 3, 13, 16);
}

void KHeaderView::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    painter->save();
    QHeaderView::paintSection(painter, rect, logicalIndex);
    painter->restore();
    // Sections 0 to m_fixedCount keep the plain header look.
    if (logicalIndex <= m_fixedCount)
        return;
    const QPixmap icon(isLast(logicalIndex) ? u":/sysButton/add24"_s : u":/sysButton/close24"_s);
    painter->drawPixmap(QRect(rect.right() - 19, rect.top() + 3, 16, 16), icon);
}

void KHeaderView::mousePressEvent(QMouseEvent *event)
{
    QHeaderView::mousePressEvent(event);
    // Only a press of the left button alone counts; a press with other buttons held gives no
    // signal.
    if (event->buttons() != Qt::LeftButton)
        return;
    const int section = logicalIndexAt(event->position().toPoint());
    // logicalIndexAt gives -1 off any section; the first test catches that while the fixed count
    // is not negative.
    if (section <= m_fixedCount || isSectionHidden(section))
        return;
    if (!buttonRect(section).contains(event->position().toPoint()))
        return;
    if (isLast(section))
        Q_EMIT toAdd();
    else
        Q_EMIT toRemove(section);
}

void KHeaderView::mouseMoveEvent(QMouseEvent *event)
{
    QHeaderView::mouseMoveEvent(event);
    const QPoint pos = event->position().toPoint();
    const int section = logicalIndexAt(pos);
    // Off the sections, or over a fixed one, no tooltip is shown.
    if (section < 0 || section <= m_fixedCount) {
        QToolTip::hideText();
    } else if (buttonRect(section).contains(pos)) {
        QToolTip::showText(event->globalPosition().toPoint(), isLast(section) ? u"添加新列"_s : u"删除这一列"_s, this);
        setCursor(Qt::PointingHandCursor);
        m_pointing = true;
        return;
    } else if (isLast(section)) {
        QToolTip::hideText();
    } else {
        QToolTip::showText(event->globalPosition().toPoint(), u"双击修改列标题"_s, this);
    }
    // m_pointing records that the cursor was changed, so the arrow is restored once, on leaving
    // the button.
    if (m_pointing) {
        setCursor(Qt::ArrowCursor);
        m_pointing = false;
    }
}
