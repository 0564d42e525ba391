#pragma once
// The skin chooser: a small frameless window with the 24 skins eight to a
// page. Choosing one repaints the main window at once (changeSkin) and the
// choice is kept in user.ini for the next start.

#include <QList>
#include <QPoint>
#include <QStringList>
#include <QWidget>

class ChangeSkinWidget;
class QPushButton;

class SkinWidget : public QWidget
{
    Q_OBJECT

public:
    static constexpr int SkinCount = 24;
    static constexpr int TilesPerPage = 8;

    explicit SkinWidget(QWidget *parent = nullptr);

    int currentPage() const { return m_page; }
    int pageCount() const { return m_pageCount; }
    const QList<ChangeSkinWidget *> &tiles() const { return m_tiles; }
    QPushButton *navigationButton(const QString &which) const;

    static const QStringList &skinTitles();

public Q_SLOTS:
    void showSkin(const QString &page);
    void varyfySkin(const QString &skin);

Q_SIGNALS:
    void changeSkin(const QString &skin);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QStringList m_skinPaths;
    QList<ChangeSkinWidget *> m_tiles;
    QPushButton *m_first;
    QPushButton *m_previous;
    QPushButton *m_next;
    QPushButton *m_last;
    int m_pageCount;
    int m_page = 1;
    QString m_currentSkin;
    bool m_chosen = false;
    bool m_pressed = false;
    QPoint m_dragOffset;
};
