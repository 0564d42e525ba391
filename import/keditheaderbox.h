#pragma once
// The line edit laid over a header section of the rules table to retitle an
// extra column: Return or leaving it stores the text, Escape drops it.

#include <QLineEdit>

class KEditHeaderBox : public QLineEdit
{
    Q_OBJECT

public:
    explicit KEditHeaderBox(QWidget *parent = nullptr);

    int section() const { return m_section; }
    void setSection(int section) { m_section = section; }
    Qt::Orientation orientation() const { return m_orientation; }
    void setOrientation(Qt::Orientation o) { m_orientation = o; }

Q_SIGNALS:
    void updateHeader(const QString &text, int section, Qt::Orientation orientation);

public Q_SLOTS:
    void headerValue();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    int m_section = -1;
    Qt::Orientation m_orientation = Qt::Horizontal;
};
