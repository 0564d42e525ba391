#include "displaymemodlg.h"

#include <QLabel>
#include <QTextBrowser>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

DisplayMemoDlg::DisplayMemoDlg(const QString &title, const QString &memo, QWidget *parent)
    : QDialog(parent),
      m_title(new QLabel(title, this)),
      m_browser(new QTextBrowser(this))
{
    setWindowTitle(title);

    QFont titleFont(u"微软雅黑"_s, 26);
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    m_title->setAlignment(Qt::AlignCenter);

    m_browser->setReadOnly(true);
    m_browser->setFont(QFont(u"微软雅黑"_s, 10));
    m_browser->setPlainText(memo); // never interpreted as markup
    m_browser->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(8);
    layout->setContentsMargins(5, 10, 10, 5);
    layout->addWidget(m_title);
    layout->addWidget(m_browser);
    resize(800, 600);
}
