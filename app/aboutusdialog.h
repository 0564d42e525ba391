#pragma once
// The product's about dialog on the current skin.

#include <QDialog>
#include <QPoint>

class AboutUsDialog : public QDialog
{
    Q_OBJECT

public:
    explicit AboutUsDialog(QWidget *parent = nullptr);

    // The skin the dialog paints: the user's, or its own default.
    static QString skinPath();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool m_pressed = false;
    QPoint m_pressPoint;
};
