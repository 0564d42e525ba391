/*
 * Builds the frameless window's title bar from two rows: a top row holding the title and five
 * system buttons, and a bottom row holding two page buttons and the logo. Each system button's
 * click is forwarded as the title bar's own signal. Each page button calls turnPage with its
 * index, and turnPage keeps one page selected and reports only real changes through
 * functionClicked. Press, move and release together drag the parent window by the bar, and a
 * double-click asks for maximise.
 */
#include "titlewidget.h"
#include "pushbutton.h"
#include "toolbutton.h"
#include "version.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TitleWidget::TitleWidget(QWidget *parent)
    : QWidget(parent)
{
    auto *title = new QLabel(u"Varo个人所得税计算器 "_s + QStringLiteral(VARO_VERSION), this);
    title->setObjectName(u"titleLabel"_s);
    title->setStyleSheet(u"color:white;"_s);
    title->setContentsMargins(15, 0, 0, 0);

    auto *top = new QHBoxLayout;
    top->setSpacing(0);
    top->setContentsMargins(0, 0, 5, 0);
    top->addWidget(title, 0, Qt::AlignVCenter);
    top->addStretch();

    // The table drives both button creation and connection; its order is the left-to-right order
    // of the buttons, so the skin button comes first and gets the extra right margin set below.
    const struct { const char16_t *image; const char16_t *tip; void (TitleWidget::*signal)(); } buttons[] = {
        {u":/sysButton/skin_button", u"换肤", &TitleWidget::showSkin},
        {u":/sysButton/main_menu", u"主菜单", &TitleWidget::showMainMenu},
        {u":/sysButton/min_button", u"最小化", &TitleWidget::showMin},
        {u":/sysButton/max_button", u"最大化", &TitleWidget::showMax},
        {u":/sysButton/close_button", u"关闭", &TitleWidget::closeWidget},
    };
    for (const auto &b : buttons) {
        auto *button = new PushButton(this);
        button->loadImage(QString::fromUtf16(b.image));
        button->setToolTip(QString::fromUtf16(b.tip));
        // Connecting clicked straight to a member signal pointer re-emits the click as showSkin,
        // showMainMenu and so on.
        connect(button, &PushButton::clicked, this, b.signal);
        top->addWidget(button, 0, Qt::AlignTop);
        m_systemButtons.append(button);
    }
    // The list is never empty here because the table above has five entries; the margin applies to
    // the skin button only.
    m_systemButtons.first()->setContentsMargins(0, 0, 10, 0);

    auto *bottom = new QHBoxLayout;
    bottom->setSpacing(8);
    bottom->setContentsMargins(15, 0, 0, 0);
    const struct { const char16_t *icon; const char16_t *text; } pages[] = {
        {u":/toolWidget/singlecalc_free", u"单人个税计算"},
        {u":/toolWidget/batchcalc_free", u"批量个税计算"},
    };
    for (const auto &p : pages) {
        auto *button = new ToolButton(QString::fromUtf16(p.icon), this);
        button->setText(QString::fromUtf16(p.text));
        // The index is taken before the append, so the two buttons get 0 and 1, the numbers
        // turnPage and functionClicked use.
        const int index = int(m_functionButtons.size());
        connect(button, &ToolButton::clicked, this, [this, index] { turnPage(QString::number(index)); });
        bottom->addWidget(button, 0, Qt::AlignBottom);
        m_functionButtons.append(button);
    }
    bottom->addStretch();
    auto *logo = new QLabel(this);
    const QPixmap logoImage(u":/img/logo"_s);
    logo->setPixmap(logoImage);
    logo->setFixedSize(logoImage.size());
    logo->setCursor(Qt::PointingHandCursor);
    bottom->addWidget(logo, 0, Qt::AlignVCenter);
    bottom->addSpacing(10);

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(top);
    layout->addLayout(bottom);
    setFixedHeight(Height);
}

void TitleWidget::turnPage(const QString &page)
{
    const int index = page.toInt(); // 0 for empty or non-numeric text
    // Every other button is deselected, and the chosen one emits only if it was not yet selected,
    // so clicking the current page again emits nothing. Example: with page 0 selected,
    // turnPage("1") deselects button 0, emits 1 and selects button 1. An index past the end, such
    // as 5, deselects all and emits nothing.
    for (int j = 0; j < m_functionButtons.size(); ++j) {
        ToolButton *button = m_functionButtons[j];
        if (j != index) {
            button->setSelected(false);
        } else if (!button->selected()) {
            Q_EMIT functionClicked(j);
            button->setSelected(true);
        }
    }
}

void TitleWidget::mousePressEvent(QMouseEvent *event)
{
    // The press point is kept in the bar's own coordinates. Because the bar moves with the window,
    // the cursor comes back to that point after each move, so each move adds only the new offset.
    m_pressPoint = event->position().toPoint();
    m_pressed = true;
}

void TitleWidget::mouseMoveEvent(QMouseEvent *event)
{
    // Only the left button held alone drags; a chord with another button does not.
    if (m_pressed && event->buttons() == Qt::LeftButton) {
        QWidget *window = parentWidget() ? parentWidget() : this;
        window->move(window->pos() + event->position().toPoint() - m_pressPoint);
    }
}

void TitleWidget::mouseReleaseEvent(QMouseEvent *)
{
    m_pressed = false;
}

void TitleWidget::mouseDoubleClickEvent(QMouseEvent *)
{
    // Double-clicking reuses the maximise button's signal, so both act the same way.
    Q_EMIT showMax();
}
