#pragma once
// The main menu behind the title bar's menu button: user guide, regulations
// and about.

#include <QMenu>

class MainMenu : public QMenu
{
    Q_OBJECT

public:
    explicit MainMenu(QWidget *parent = nullptr);

Q_SIGNALS:
    void showHelp();
    void showLaws();
    void showAboutUs();
};
