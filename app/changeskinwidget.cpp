/*
 * One fixed-size tile that shows a skin's large image scaled to 100 by 65 pixels, its title and a
 * button. SkinWidget fills it through the changeSkin slot, which stores the large-image path. A
 * press on the button, or a left press anywhere else on the tile, emits the same-named changeSkin
 * signal with that path. Hover only draws a rounded outline.
 */
#include "changeskinwidget.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

ChangeSkinWidget::ChangeSkinWidget(QWidget *parent)
    : QWidget(parent),
      m_image(new QLabel(this)),
      m_title(new QLabel(this)),
      m_button(new QPushButton(u"使用此皮肤"_s, this))
{
    setFixedSize(140, 160);
    setCursor(Qt::PointingHandCursor);

    m_image->setFixedSize(100, 65);
    m_image->setScaledContents(true);
    m_title->setAlignment(Qt::AlignCenter);
    m_button->setFixedSize(85, 25);
    // Declarations and a :hover rule together need the selector form.
    m_button->setStyleSheet(u"QPushButton{border-radius:3px; border:1px solid rgb(180, 190, 200); "
                            "color:rgb(70, 70, 70); background:transparent;}"
                            "QPushButton:hover{background:rgb(140, 220, 35);}"_s);
    // Fires on press, not release, so the choice is made as soon as the button goes down.
    connect(m_button, &QPushButton::pressed, this, &ChangeSkinWidget::changeskin);

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(5);
    layout->setContentsMargins(0, 10, 0, 10);
    layout->addWidget(m_image, 0, Qt::AlignCenter);
    layout->addWidget(m_title, 0, Qt::AlignCenter);
    layout->addWidget(m_button, 0, Qt::AlignCenter);
}

QString ChangeSkinWidget::title() const
{
    return m_title->text();
}

void ChangeSkinWidget::changeSkin(const QString &pixmap_name, const QString &skin_name, const QString &)
{
    // The small-image path with "_big" appended, so ":/skin/3" becomes ":/skin/3_big". The third
    // argument is not used.
    m_bigPath = pixmap_name + u"_big"_s;
    // The tile shows the large image scaled down, as the window will show it.
    m_image->setPixmap(QPixmap(m_bigPath));
    m_title->setText(skin_name);
}

void ChangeSkinWidget::changeskin()
{
    Q_EMIT changeSkin(m_bigPath);
}

void ChangeSkinWidget::enterEvent(QEnterEvent *)
{
    m_hover = true;
    update();
}

void ChangeSkinWidget::leaveEvent(QEvent *)
{
    m_hover = false;
    update();
}

void ChangeSkinWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        // Presses on the button itself go to the button, so this covers the rest of the tile.
        changeskin();
    }
}

void ChangeSkinWidget::mouseReleaseEvent(QMouseEvent *)
{
    m_pressed = false;
}

void ChangeSkinWidget::paintEvent(QPaintEvent *)
{
    // Without the pointer over it the tile draws nothing of its own; the outline is inset one
    // pixel so its right and bottom edges stay inside the widget.
    if (!m_hover)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QColor(210, 225, 230));
    painter.drawRoundedRect(QRectF(0, 0, width() - 1, height() - 1), 5, 5);
}
