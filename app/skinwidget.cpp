/*
 * The frameless skin chooser: a fixed grid of ChangeSkinWidget tiles above page links. showSkin
 * sets the current page and hands each tile its skin path and title. A chosen tile reaches
 * varyfySkin, which records the skin for this window's own painting and passes it on through
 * changeSkin. The window is dragged by pressing anywhere not covered by a child widget.
 */
#include "skinwidget.h"
#include "changeskinwidget.h"
#include "dialogframe.h"
#include "usersettings.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const QString kLinkStyle = u"color:rgb(0, 120, 230); background:transparent;"_s;

QPushButton *linkButton(const QString &text, int width, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setFixedWidth(width);
    button->setStyleSheet(kLinkStyle);
    button->setCursor(Qt::PointingHandCursor);
    button->setFlat(true);
    return button;
}

} // namespace

const QStringList &SkinWidget::skinTitles()
{
    static const QStringList titles{
        u"绽放生命"_s, u"蓝色海洋"_s, u"红色心情"_s, u"可爱女孩"_s, u"清澈水珠"_s, u"盛开花朵"_s,
        u"一缕阳光"_s, u"神秘夜空"_s, u"安全卫士"_s, u"美丽石头"_s, u"黄色力量"_s, u"魔幻世界"_s,
        u"热情活力"_s, u"梦幻天空"_s, u"飞翔小鸟"_s, u"优雅爵士"_s, u"卡通"_s, u"清凉夏日"_s,
        u"蓝色经典"_s, u"木纹"_s, u"粉色心情"_s, u"穿越时空"_s, u"欢度国庆"_s,
    };
    return titles;
}

SkinWidget::SkinWidget(QWidget *parent)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::Dialog),
      m_pageCount(SkinCount / TilesPerPage + (SkinCount % TilesPerPage ? 1 : 0))
{
    // Small-image paths ":/skin/0", ":/skin/1" and on, one per skin; the tiles append "_big".
    for (int n = 0; n < SkinCount; ++n)
        m_skinPaths << u":/skin/"_s + QString::number(n);
    setFixedSize(620, 445);
    setWindowTitle(u"Varo个人所得税计算器"_s);

    QHBoxLayout *titleRow = DialogFrame::titleRow(this);
    auto *titleBar = new QWidget(this);
    titleBar->setFixedHeight(DialogFrame::TitleHeight);
    titleBar->setLayout(titleRow);

    // Tiles
    auto *grid = new QGridLayout;
    grid->setSpacing(5);
    grid->setContentsMargins(5, 35, 5, 0);
    for (int k = 0; k < TilesPerPage; ++k) {
        auto *tile = new ChangeSkinWidget(this);
        // qOverload picks the one-argument changeSkin, the tile's signal, over its overloaded slot
        // of the same name.
        connect(tile, qOverload<const QString &>(&ChangeSkinWidget::changeSkin), this, &SkinWidget::varyfySkin);
        // Four tiles per row: tile 5 goes to row 1, column 1.
        grid->addWidget(tile, k / 4, k % 4);
        m_tiles.append(tile);
    }

    // Page navigation
    auto *nav = new QHBoxLayout;
    nav->setSpacing(2);
    nav->setContentsMargins(0, 10, 0, 0);
    nav->addStretch();
    m_first = linkButton(u"首页"_s, 50, this);
    m_previous = linkButton(u"上一页"_s, 50, this);
    m_next = linkButton(u"下一页"_s, 50, this);
    m_last = linkButton(u"末页"_s, 50, this);
    const std::pair<QPushButton *, QString> targets[] = {
        {m_first, u"first"_s}, {m_previous, u"previous"_s}, {m_next, u"next"_s}, {m_last, u"last"_s}};
    nav->addWidget(m_first, 0, Qt::AlignVCenter);
    nav->addWidget(m_previous, 0, Qt::AlignVCenter);
    for (int p = 1; p <= m_pageCount; ++p) {
        auto *button = linkButton(QString::number(p), 20, this);
        // Number buttons pass their page as text, and showSkin treats any string that is not a
        // keyword as a page number.
        connect(button, &QPushButton::clicked, this, [this, p] { showSkin(QString::number(p)); });
        nav->addWidget(button, 0, Qt::AlignVCenter);
    }
    nav->addWidget(m_next, 0, Qt::AlignVCenter);
    nav->addWidget(m_last, 0, Qt::AlignVCenter);
    nav->addStretch();
    for (const auto &[button, target] : targets)
        connect(button, &QPushButton::clicked, this, [this, target = target] { showSkin(target); });

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(titleBar);
    layout->addLayout(grid);
    layout->addLayout(nav);
    layout->addStretch();

    showSkin(u"1"_s);
}

// Maps the four keywords showSkin accepts to their buttons; any other string gives null.
QPushButton *SkinWidget::navigationButton(const QString &which) const
{
    if (which == u"first")
        return m_first;
    if (which == u"previous")
        return m_previous;
    if (which == u"next")
        return m_next;
    if (which == u"last")
        return m_last;
    return nullptr;
}

void SkinWidget::showSkin(const QString &page)
{
    if (page == u"first")
        m_page = 1;
    else if (page == u"previous")
        m_page = m_page > 1 ? m_page - 1 : m_page;
    else if (page == u"next")
        m_page = m_page < m_pageCount ? m_page + 1 : m_page;
    else if (page == u"last")
        m_page = m_pageCount;
    else
        m_page = std::clamp(page.toInt(), 1, m_pageCount);

    const bool firstPage = m_page == 1;
    const bool lastPage = m_page == m_pageCount;
    m_first->setVisible(!firstPage && lastPage);
    m_previous->setVisible(!firstPage);
    m_next->setVisible(!lastPage);
    m_last->setVisible(firstPage && !lastPage);

    const QStringList &titles = skinTitles();
    for (int k = 0; k < TilesPerPage; ++k) {
        // On page 2, tile 0 is skin number TilesPerPage; positions past the last skin get empty
        // values from value().
        const int n = TilesPerPage * (m_page - 1) + k;
        // The titles list has one entry fewer than there are skins: from the
        // second page on, each skin takes the title one place earlier.
        const int titleIndex = m_page == 1 ? n : n - 1;
        m_tiles[k]->changeSkin(m_skinPaths.value(n), titles.value(titleIndex));
    }
}

void SkinWidget::varyfySkin(const QString &skin)
{
    // Kept so paintEvent shows the picked skin from now on instead of the stored one.
    m_currentSkin = skin;
    m_chosen = true;
    update();
    // KELM stores and shows the skin through this signal.
    Q_EMIT changeSkin(skin);
}

void SkinWidget::paintEvent(QPaintEvent *)
{
    // Until a tile is picked, the skin is read from the user settings on every paint, with
    // ":/skin/19_big" as the default given.
    if (!m_chosen)
        m_currentSkin = UserSettings::skinPath(u":/skin/19_big"_s);
    DialogFrame::paint(this, m_currentSkin);
}

void SkinWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        // The window's position relative to the pointer in screen coordinates, which stays
        // constant through the drag.
        m_dragOffset = event->globalPosition().toPoint() - pos();
    }
}

void SkinWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (m_pressed)
        move(event->globalPosition().toPoint() - m_dragOffset);
}

void SkinWidget::mouseReleaseEvent(QMouseEvent *)
{
    m_pressed = false;
}
