#pragma once
// The modal window that shows a calculation memo (计算过程) as plain text,
// and under cumulative withholding the months of the year as a table.

#include <QDialog>
#include <QList>

class QLabel;
class QTableWidget;
class QTextBrowser;
struct CumulativeStep;

class DisplayMemoDlg : public QDialog
{
public:
    DisplayMemoDlg(const QString &title, const QString &memo, QWidget *parent = nullptr);

    QTextBrowser *browser() const { return m_browser; }
    // Adds the table of the year's months under the memo, this month in
    // bold; nothing for an empty list.
    void setYear(const QList<CumulativeStep> &steps, int thisMonth);
    QTableWidget *yearTable() const { return m_year; }

private:
    QLabel *m_title;
    QTextBrowser *m_browser;
    QTableWidget *m_year = nullptr;
};
