#pragma once
// The modal window that shows a calculation memo (计算过程) as plain text.

#include <QDialog>

class QLabel;
class QTextBrowser;

class DisplayMemoDlg : public QDialog
{
public:
    DisplayMemoDlg(const QString &title, const QString &memo, QWidget *parent = nullptr);

    QTextBrowser *browser() const { return m_browser; }

private:
    QLabel *m_title;
    QTextBrowser *m_browser;
};
