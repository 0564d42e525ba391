#pragma once
// The 100-pixel title bar of the frameless main window: product title, the
// skin/menu/minimise/maximise/close buttons, the two page buttons, and
// dragging the window by it.

#include <QList>
#include <QPoint>
#include <QWidget>

class PushButton;
class ToolButton;

class TitleWidget : public QWidget
{
    Q_OBJECT

public:
    static constexpr int Height = 100;

    explicit TitleWidget(QWidget *parent = nullptr);

    const QList<ToolButton *> &functionButtons() const { return m_functionButtons; }
    const QList<PushButton *> &systemButtons() const { return m_systemButtons; }

public Q_SLOTS:
    void turnPage(const QString &page);

Q_SIGNALS:
    void showSkin();
    void showMainMenu();
    void showMin();
    void showMax();
    void closeWidget();
    void functionClicked(int index);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    QList<PushButton *> m_systemButtons;
    QList<ToolButton *> m_functionButtons;
    QPoint m_pressPoint;
    bool m_pressed = false;
};
