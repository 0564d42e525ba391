#pragma once
// A large text-under-icon button with a soft highlight when hovered or
// selected: the title bar's page buttons.

#include <QToolButton>

class ToolButton : public QToolButton
{
    Q_OBJECT

public:
    ToolButton(const QString &iconPath, QWidget *parent = nullptr);

    void setSelected(bool selected);
    bool selected() const { return m_selected; }

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_hover = false;
    bool m_selected = false;
};
