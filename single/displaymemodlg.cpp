/*
 * Shows a titled, read-only memo in a dialog. Through setYear, it can also show a table of
 * cumulative withholding steps below the memo. The table is sized to show every step without
 * scrolling, and the given month's row is bold.
 */
#include "displaymemodlg.h"

#include "money.h"
#include "taxcalculator.h"
#include "taxrate.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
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

// An empty list adds no table. Each step becomes one read-only row of six cells: the month
// centred, the figures right-aligned.
void DisplayMemoDlg::setYear(const QList<CumulativeStep> &steps, int thisMonth)
{
    if (steps.isEmpty())
        return;
    const QStringList headers{u"月份"_s, u"累计收入"_s, u"累计应纳税所得额"_s, u"预扣率"_s,
                              u"累计应纳税额"_s, u"本月预扣税额"_s};
    m_year = new QTableWidget(int(steps.size()), int(headers.size()), this);
    m_year->setObjectName(u"yearTable"_s);
    m_year->setHorizontalHeaderLabels(headers);
    m_year->verticalHeader()->setVisible(false);
    m_year->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_year->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_year->setAlternatingRowColors(true);
    m_year->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_year->verticalHeader()->setDefaultSectionSize(22);
    for (int r = 0; r < steps.size(); ++r) {
        const CumulativeStep &st = steps[r];
        const QString cells[] = {
            QString::number(st.month) + u'月', formatMoney(st.income), formatMoney(st.taxable),
            QString::number(st.row ? st.row->ratePercent : 0) + u'%', formatMoney(st.tax),
            formatMoney(st.monthTax)};
        for (int c = 0; c < int(std::size(cells)); ++c) {
            auto *item = new QTableWidgetItem(cells[c]);
            item->setTextAlignment(c == 0 ? Qt::AlignCenter : Qt::AlignRight | Qt::AlignVCenter);
            if (st.month == thisMonth) {
                QFont bold = item->font();
                bold.setBold(true);
                item->setFont(bold);
            }
            m_year->setItem(r, c, item);
        }
    }
    // Tall enough for the whole year, the memo keeps the rest.
    const int height = m_year->horizontalHeader()->sizeHint().height() + 22 * int(steps.size()) + 4;
    m_year->setFixedHeight(height);
    // Added after the memo browser, so the table sits below it and the browser takes the remaining
    // height.
    layout()->addWidget(m_year);
}
