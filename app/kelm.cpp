/*
 * The main window wires the title bar, main menu and skin chooser to its slots, and fills its
 * content layout with one calculation page at a time. Pages are created on the first actFunction
 * call for their index, kept in m_pages, and only shown or hidden after that. The skin comes from
 * the user settings at start and is replaced, and written back, through changeSkin. Maximizing is
 * a geometry toggle of its own rather than the window system's state.
 */
#include "kelm.h"
#include "aboutusdialog.h"
#include "apppaths.h"
#include "mainmenu.h"
#include "skinwidget.h"
#include "titlewidget.h"
#include "usersettings.h"

#include "batchcalcwid.h"
#include "singlecalcwid.h"
#include "userprompt.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
const QString kDefaultSkin = u":/skin/19_big"_s;
const QString kProductTitle = u"Varo个人所得税计算器"_s;
} // namespace

KELM::KELM(QWidget *parent)
    : QWidget(parent)
{
    setWindowIcon(QIcon(u":/img/kelm.ico"_s));
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowSystemMenuHint);
    m_normalGeometry = geometry();

    m_skinPath = UserSettings::skinPath(kDefaultSkin);
    m_skin.load(m_skinPath);

    m_title = new TitleWidget(this);
    m_menu = new MainMenu(this);
    m_skinWidget = new SkinWidget(this);

    connect(m_title, &TitleWidget::showSkin, this, &KELM::showSkinWidget);
    connect(m_title, &TitleWidget::showMainMenu, this, &KELM::showMainMenu);
    connect(m_title, &TitleWidget::showMin, this, &QWidget::showMinimized);
    connect(m_title, &TitleWidget::showMax, this, &KELM::showMax);
    connect(m_title, &TitleWidget::closeWidget, qApp, &QApplication::quit);
    connect(m_title, &TitleWidget::functionClicked, this, &KELM::actFunction);
    connect(m_menu, &MainMenu::showHelp, this, &KELM::showHelp);
    connect(m_menu, &MainMenu::showLaws, this, &KELM::showLaws);
    connect(m_menu, &MainMenu::showAboutUs, this, &KELM::showAboutUs);
    connect(m_skinWidget, &SkinWidget::changeSkin, this, &KELM::changeSkin);

    m_content = new QVBoxLayout;
    m_content->setSpacing(0);
    m_content->setContentsMargins(1, 0, 1, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_title);
    layout->addLayout(m_content, 1);

    setMinimumSize(900, 600);
    resize(1000, 660);
    // Centres the window on the primary screen: a 1920 by 1080 screen puts the 1000 by 660 window
    // at (460, 210).
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect desktop = screen->geometry();
        move((desktop.width() - width()) / 2, (desktop.height() - height()) / 2);
    }
    setWindowTitle(kProductTitle);
}

QWidget *KELM::page(int index) const
{
    // Null for any other index, and for a page not yet created.
    return index == 0 || index == 1 ? m_pages[index] : nullptr;
}

void KELM::showWidget()
{
    showNormal();
    raise();
    activateWindow();
    m_title->turnPage(QString());
}

void KELM::actFunction(int index)
{
    if (index != 0 && index != 1)
        return;
    if (!m_pages[index]) {
        if (index == 0) {
            auto *single = new SingleCalcWid(this);
            connect(single, &SingleCalcWid::linkClicked, this, &KELM::openLink);
            // The rule set of the last session; the 2011 rules on a first start.
            QString stored;
            UserSettings::readSetting(UserSettings::fileName(), u"ruleSet"_s, stored);
            // When ruleSetFromNumber finds no rule set for the stored number, the 2011 rules are
            // used; stored starts empty, which converts to 0.
            single->setRuleSet(ruleSetFromNumber(stored.toLongLong()).value_or(RuleSet::Wages2011));
            connect(single, &SingleCalcWid::ruleSetChanged, this, [](RuleSet rules) {
                // Each change is saved at once as a 32-bit number, the form read back above.
                UserSettings::writeSetting(UserSettings::fileName(), u"ruleSet"_s, QString::number(qint32(rules)));
            });
            m_pages[0] = single;
        } else {
            auto *batch = new BatchCalcWid(this);
            connect(batch, &BatchCalcWid::linkClicked, this, &KELM::openLink);
            m_pages[1] = batch;
        }
    }
    while (m_content->count() > 0)
        delete m_content->takeAt(0); // the layout item only; the page stays
    m_content->addWidget(m_pages[index]);
    m_pages[index]->show();
    for (QWidget *other : m_pages) {
        if (other && other != m_pages[index])
            other->hide();
    }
}

void KELM::showMax()
{
    if (m_maximized) {
        // Restores the geometry saved by the previous maximize.
        setGeometry(m_normalGeometry);
    } else {
        // Saved so the next toggle can return to it; without a primary screen only the flag
        // changes.
        m_normalGeometry = geometry();
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            setGeometry(screen->availableGeometry());
    }
    m_maximized = !m_maximized;
}

void KELM::showSkinWidget()
{
    if (!m_skinWidget->isVisible()) // opens over the middle of the window
        m_skinWidget->move(geometry().center() - m_skinWidget->rect().center());
    m_skinWidget->show();
    m_skinWidget->raise();
}

void KELM::showMainMenu()
{
    // The menu opens 150 pixels left of the right edge and 22 below the top; exec() blocks until
    // it closes.
    const QPoint corner = mapToGlobal(QPoint(width() - 150, 22));
    m_menu->exec(corner);
}

void KELM::showAboutUs()
{
    // A new dialog each time, destroyed when exec() returns; hiding it from its buttons ends
    // exec().
    AboutUsDialog dialog(this);
    dialog.exec();
}

void KELM::openHelpFile(const QString &name)
{
    // Beside the program first, so that a start from the menu or from
    // another folder finds the documents too.
    const QString path = AppPaths::dataFile(u"help/"_s + name);
    if (path.isEmpty()) {
        UserPrompt::warn(this, kProductTitle, u"找不到帮助文件“%1”。"_s.arg(name),
                         u"请确认程序目录下的 help 文件夹完整，或重新安装本软件。"_s);
        return;
    }
    // A failing openUrl is taken to mean there is no program to show PDF files.
    if (!UserPrompt::openUrl(QUrl::fromLocalFile(path))) {
        UserPrompt::warn(this, kProductTitle,
                         u"没有可以显示 PDF 文件的程序，无法打开帮助文件“%1”。"_s.arg(name),
                         u"请安装 PDF 阅读器后再试，或用其他程序打开此文件：\n%1"_s
                             .arg(QDir::toNativeSeparators(path)));
    }
}

void KELM::showHelp()
{
    openHelpFile(u"使用帮助.pdf"_s);
}

void KELM::showLaws()
{
    openHelpFile(u"相关法规.pdf"_s);
}

void KELM::openLink(const QString &link)
{
    const QUrl url(link);
    // A local link keeps only its file name, which is then looked up under help/ as the menu's
    // documents are; any other link is opened as it is, and a failure is not reported.
    if (url.isLocalFile())
        openHelpFile(QFileInfo(url.toLocalFile()).fileName());
    else
        UserPrompt::openUrl(url);
}

void KELM::changeSkin(const QString &skin)
{
    // Stored before the pixmap is loaded; m_skin keeps the loaded image so paints do not reload
    // the file.
    UserSettings::writeSetting(UserSettings::fileName(), u"skin"_s, skin);
    m_skinPath = skin;
    m_skin.load(skin);
    update();
}

void KELM::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(rect(), m_skin);
    painter.setPen(Qt::gray);
    const int w = width();
    const int h = height();
    // The grey frame starts 100 pixels down, has no top segment, and runs down the left, along the
    // bottom and up the right.
    const QPoint frame[] = {{0, 100}, {0, h - 1}, {w - 1, h - 1}, {w - 1, 100}};
    painter.drawPolyline(frame, 4);
}
