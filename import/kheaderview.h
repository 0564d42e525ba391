#pragma once
// The header of the import's rules table: the sections after the fixed base
// columns carry a button, "+" on the last section to add a column and "×" on
// the others to remove theirs; a double click retitles an extra column.

#include <QHeaderView>

class KHeaderView : public QHeaderView
{
    Q_OBJECT

public:
    explicit KHeaderView(Qt::Orientation orientation, QWidget *parent = nullptr);

    // Sections whose logical index is at most this carry no button.
    void setFixedCount(int n) { m_fixedCount = n; }

    // The button of a section in viewport coordinates.
    QRect buttonRect(int logicalIndex) const;

Q_SIGNALS:
    void toAdd();
    void toRemove(int logicalIndex);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;

private:
    bool isLast(int logicalIndex) const { return logicalIndex == count() - 1; }

    int m_fixedCount = 0;
    bool m_pointing = false;
};
