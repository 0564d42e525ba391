/*
 * Gives SkinWidget and AboutUsDialog the same title row and the same painting, so both windows
 * look alike. titleRow builds the row's widgets as children of the window, and paint is called
 * from each window's paint event with a skin path.
 */
#include "dialogframe.h"
#include "pushbutton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace DialogFrame {

QHBoxLayout *titleRow(QWidget *window)
{
    auto *icon = new QLabel(window);
    icon->setPixmap(QPixmap(u":/img/kelm"_s).scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    auto *title = new QLabel(u"Varo个人所得税计算器"_s, window);
    title->setFixedHeight(TitleHeight);
    title->setStyleSheet(u"color:white;"_s);
    auto *close = new PushButton(window);
    close->loadImage(u":/sysButton/close"_s);
    close->setToolTip(u"关闭"_s);
    // Hides rather than closes, so the window still exists for its next show.
    QObject::connect(close, &PushButton::clicked, window, &QWidget::hide);

    auto *row = new QHBoxLayout;
    row->setSpacing(5);
    row->setContentsMargins(10, 0, 5, 0);
    row->addWidget(icon, 0, Qt::AlignVCenter);
    row->addWidget(title, 0, Qt::AlignVCenter);
    row->addStretch();
    row->addWidget(close, 0, Qt::AlignTop);
    return row;
}

void paint(QWidget *window, const QString &skin)
{
    QPainter painter(window);
    const int w = window->width();
    const int h = window->height();
    // The pixmap is loaded from the path anew on every paint.
    painter.drawPixmap(window->rect(), QPixmap(skin));
    painter.fillRect(QRect(0, TitleHeight, w, h - TitleHeight), Qt::white);
    painter.setPen(Qt::gray);
    const QPoint frame[] = {{0, TitleHeight}, {0, h - 1}, {w - 1, h - 1}, {w - 1, TitleHeight}};
    painter.drawPolyline(frame, 4);
}

} // namespace DialogFrame
