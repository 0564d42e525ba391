#include "historylist.h"

#include "money.h"
#include "taxcalculator.h"

#include <QHeaderView>
#include <QKeyEvent>

using namespace Qt::StringLiterals;

namespace {

QTableWidgetItem *amountItem(double yuan)
{
    auto *item = new QTableWidgetItem(formatMoney(roundHalfUp(yuan * 100.0)));
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The narrow side column cuts large amounts ("1,…"); the tip has them whole.
    item->setToolTip(item->text());
    return item;
}

} // namespace

HistoryList::HistoryList(const QString &amount1Title, const QString &amount2Title, QWidget *parent)
    : QTableWidget(0, 3, parent)
{
    setHorizontalHeaderLabels({u"时间"_s, amount1Title, amount2Title});
    setColumnWidth(0, 85);
    setColumnWidth(1, 68);
    setColumnWidth(2, 68);
    verticalHeader()->setVisible(false);
    horizontalHeader()->setMinimumHeight(35);
    horizontalHeader()->setStretchLastSection(true);
    setShowGrid(false);
    setAlternatingRowColors(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false); // one Tab stop; the arrows move between rows
    QFont small = font();
    small.setPointSize(8);
    setFont(small);
    setMinimumHeight(290);
}

void HistoryList::setRow(int row, const QString &path, const QString &time, double amount1, double amount2)
{
    auto *timeItem = new QTableWidgetItem(time);
    timeItem->setData(Qt::StatusTipRole, path);
    setItem(row, 0, timeItem);
    setItem(row, 1, amountItem(amount1));
    setItem(row, 2, amountItem(amount2));
}

void HistoryList::addEntry(const QString &path, const QString &time, double amount1, double amount2)
{
    m_index.add({path, {time, amount1, amount2}});
    showEntries();
}

void HistoryList::fill(const QString &dir, const QString &filter)
{
    if (m_index.fill(dir, filter))
        showEntries();
}

void HistoryList::removeEntry(int row)
{
    m_index.removeAt(row);
    showEntries();
}

void HistoryList::showEntries()
{
    const auto &entries = m_index.entries();
    setRowCount(int(entries.size()));
    for (int row = 0; row < entries.size(); ++row) {
        const HistoryIndex::Entry &e = entries[row];
        setRow(row, e.path, e.header.time, e.header.amount1, e.header.amount2);
    }
}

void HistoryList::focusInEvent(QFocusEvent *event)
{
    QTableWidget::focusInEvent(event);
    // Arriving by Tab makes the first row current but leaves it unmarked;
    // mark it, so that the row Enter would open is the one shown.
    if (currentRow() >= 0 && selectedItems().isEmpty())
        selectRow(currentRow());
}

void HistoryList::keyPressEvent(QKeyEvent *event)
{
    // Enter on a row opens it as a double-click does, so both pages open
    // history from the keyboard through the signal they already use.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && currentRow() >= 0) {
        Q_EMIT cellDoubleClicked(currentRow(), currentColumn());
        return;
    }
    QTableWidget::keyPressEvent(event);
}

QString HistoryList::pathAt(int row) const
{
    const QTableWidgetItem *cell = item(row, 0);
    return cell ? cell->data(Qt::StatusTipRole).toString() : QString();
}
