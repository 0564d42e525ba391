#pragma once
// One tile of the skin chooser: the skin's picture, its title and a
// "使用此皮肤" button.

#include <QWidget>

class QLabel;
class QPushButton;

class ChangeSkinWidget : public QWidget
{
    Q_OBJECT

public:
    explicit ChangeSkinWidget(QWidget *parent = nullptr);

    QString skinPath() const { return m_bigPath; }
    QString title() const;

public Q_SLOTS:
    // Shows skin `pixmap_name` (its small-image path) titled `skin_name`.
    void changeSkin(const QString &pixmap_name, const QString &skin_name,
                    const QString &download_count = QString());
    void changeskin();

Q_SIGNALS:
    void changeSkin(const QString &bigPath);

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_image;
    QLabel *m_title;
    QPushButton *m_button;
    QString m_bigPath;
    bool m_pressed = false;
    bool m_hover = false;
};
