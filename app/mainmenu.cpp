/*
 * Builds the three-item menu and turns each action's triggered signal into a signal of its own,
 * which KELM connects to its help, regulations and about slots.
 */
#include "mainmenu.h"

using namespace Qt::StringLiterals;

MainMenu::MainMenu(QWidget *parent)
    : QMenu(parent)
{
    QAction *help = addAction(QIcon(u":/mainMenu/help"_s), u"使用帮助"_s);
    QAction *laws = addAction(u"政策法规"_s);
    addSeparator();
    QAction *about = addAction(QIcon(u":/mainMenu/about"_s), u"关于..."_s);
    connect(help, &QAction::triggered, this, &MainMenu::showHelp);
    connect(laws, &QAction::triggered, this, &MainMenu::showLaws);
    connect(about, &QAction::triggered, this, &MainMenu::showAboutUs);
}
