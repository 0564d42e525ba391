#pragma once
// An image button drawn from a horizontal strip of four frames: normal,
// hover, pressed (and a fourth, unused here). Used for the window's system
// buttons.

#include <QPixmap>
#include <QPushButton>

class PushButton : public QPushButton
{
    Q_OBJECT

public:
    enum State { Normal = 0, Hover = 1, Pressed = 2 };

    explicit PushButton(QWidget *parent = nullptr);

    void loadImage(const QString &path);
    State state() const { return m_state; }

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void setState(State state);

    QPixmap m_strip;
    int m_frameWidth = 0;
    int m_frameHeight = 0;
    State m_state = Normal;
    bool m_pressed = false;
};
