#pragma once
// The frameless main window: paints the chosen skin, carries the title bar
// and shows one of the two calculation pages, each created the first time
// it is selected and kept from then on.

#include <QPixmap>
#include <QRect>
#include <QWidget>

class AboutUsDialog;
class MainMenu;
class QVBoxLayout;
class SkinWidget;
class TitleWidget;

class KELM : public QWidget
{
    Q_OBJECT

public:
    explicit KELM(QWidget *parent = nullptr);

    TitleWidget *titleWidget() const { return m_title; }
    SkinWidget *skinWidget() const { return m_skinWidget; }
    MainMenu *mainMenu() const { return m_menu; }
    QWidget *page(int index) const;
    QString skinPath() const { return m_skinPath; }
    bool isMaximizedByToggle() const { return m_maximized; }

public Q_SLOTS:
    void showWidget();
    void actFunction(int index);
    void showMax();
    void showSkinWidget();
    void showMainMenu();
    void showAboutUs();
    void showHelp();
    void showLaws();
    void openLink(const QString &link);
    void changeSkin(const QString &skin);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void openHelpFile(const QString &name);

    TitleWidget *m_title;
    MainMenu *m_menu;
    SkinWidget *m_skinWidget;
    QVBoxLayout *m_content;
    QWidget *m_pages[2] = {nullptr, nullptr};
    QRect m_normalGeometry;
    QString m_skinPath;
    QPixmap m_skin;
    bool m_maximized = false;
};
