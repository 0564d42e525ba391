#pragma once
// The list of a page's last twelve calculations: time, and two amounts from
// each history file. Column 0 carries the file's path (status-tip role); a
// double-click, or Enter on the current row, asks the page to load that file.

#include "historyindex.h"

#include <QTableWidget>

class HistoryList : public QTableWidget
{
    Q_OBJECT

public:
    static constexpr int MaxRows = HistoryIndex::MaxEntries;

    HistoryList(const QString &amount1Title, const QString &amount2Title, QWidget *parent = nullptr);

    // Inserts a row at the top; the oldest row beyond twelve goes, and so
    // does its file.
    void addEntry(const QString &path, const QString &time, double amount1, double amount2);
    // Lists the newest twelve sound files matching `filter` under `dir`
    // (newest first) and deletes the older ones. Damaged files are passed over.
    void fill(const QString &dir, const QString &filter);
    // Drops a row whose file is gone; the file itself is not touched.
    void removeEntry(int row);
    // The file shown in a row; empty if the row has none.
    QString pathAt(int row) const;

    const HistoryIndex &index() const { return m_index; }

protected:
    void focusInEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void showEntries();
    void setRow(int row, const QString &path, const QString &time, double amount1, double amount2);

    HistoryIndex m_index;
};
