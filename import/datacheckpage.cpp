/*
 * Builds the wizard's check page, which reads the mapped titles, formulas and base columns from
 * the wizard on entry and runs checkRows over the chosen sheet grid and range behind a progress
 * dialog. It then shows the result in a read-only preview. A red banner and a refused Next mark a
 * mapping without the key columns, and a second label counts the money cells that could not be
 * computed. Going forward passes the address of the page's own m_checked to the wizard, not a
 * copy.
 */
#include "datacheckpage.h"

#include "importwizard.h"
#include "ktablewidget.h"
#include "sheetgrid.h"
#include "userprompt.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QProgressDialog>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The banner on the page and the warning on Next both show this text.
const QString kMissingKeys = u"没有【编码】和【姓名】列，不能执行导入！"_s;

} // namespace

DataCheckPage::DataCheckPage(QWidget *parent)
    : QWizardPage(parent)
{
    setTitle(u"预览导入数据"_s);
    setSubTitle(u"在导入前，请检查你的来源资料，如果显示列为空，请返回上一步，\n将目的及来源列的对照转换调整正确。"_s);

    m_preview = new KTableWidget(this);
    m_preview->setObjectName(u"previewTable"_s);
    m_preview->setAlternatingRowColors(false);
    m_preview->setSelectionMode(QAbstractItemView::SingleSelection);
    m_preview->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_preview->setShowGrid(true);
    m_preview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_preview->horizontalHeader()->setMinimumHeight(30);
    m_preview->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_preview->setStyleSheet(u"QTableWidget::item{selection-background-color:rgb(23,165,230);"
                             "selection-color: rgb(255,255,255);}"_s);

    m_warning = new QLabel(kMissingKeys, this);
    m_warning->setStyleSheet(u"QLabel{color: white; background-color: red;font-weight: bold;font-size: 15px;}"_s);
    m_warning->hide();
    // Amounts the batch page could not compute are counted above the preview.
    m_badMoney = new QLabel(this);
    m_badMoney->setObjectName(u"badMoneyLabel"_s);
    m_badMoney->setStyleSheet(u"QLabel{color: rgb(220,0,0); font-weight: bold;}"_s);
    m_badMoney->setWordWrap(true);
    m_badMoney->hide();

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_warning, 0);
    layout->addWidget(m_badMoney, 0);
    // Stretch 0 keeps both labels at their own height; the preview takes all the spare space.
    layout->addWidget(m_preview, 10);
}

// clearContents drops the items of an earlier visit first. Cells with neither text nor tooltip get
// no item at all, so a sparse result costs fewer items; checkedCellItem builds the rest.
void DataCheckPage::fillPreview(KTableWidget *table, const CheckedTable &checked)
{
    table->clearContents();
    table->setColumnCount(checked.columnCount());
    table->setHorizontalHeaderLabels(checked.titles());
    table->setRows(checked.rowCount());
    for (int r = 0; r < checked.rowCount(); ++r) {
        for (int c = 0; c < checked.columnCount(); ++c) {
            const CheckedCell &cell = checked.at(r, c);
            if (cell.text.isEmpty() && cell.toolTip.isEmpty())
                continue;
            table->setItem(r, c, checkedCellItem(cell));
        }
    }
}

void DataCheckPage::initializePage()
{
    auto *w = qobject_cast<ImportWizard *>(wizard());
    if (!w)
        return;
    MappedColumns mapped{w->mappedTitles(), w->mappedFormulas(), w->mappedBaseColumns()};
    m_keyColumnsMissing = !mapped.hasKeyColumn();
    m_warning->setVisible(m_keyColumnsMissing);

    // Painting stays off until fillPreview has set every item, so the table repaints once instead
    // of per item.
    m_preview->setUpdatesEnabled(false);
    QProgressDialog progress(u"正在进行计算预处理..."_s, u"取消"_s, 0, 100, this);
    ImportWizard::showProgress(progress);
    progress.setValue(10);
    progress.setLabelText(u"正在加工计算..."_s);
    QCoreApplication::processEvents();

    if (const SheetGrid *grid = w->sheetGrid()) {
        // checkRows reports a fraction from 0 to 1, mapped onto 10–70 of the dialog: done 0.5
        // gives 40. processEvents keeps the dialog painted during the long loop.
        m_checked = checkRows(*grid, w->range(), mapped, [&](double done) {
            progress.setValue(int(done * 60 + 10));
            QCoreApplication::processEvents();
        });
    } else {
        // Without a sheet grid the preview still gets the mapped titles, with no rows.
        m_checked = CheckedTable(mapped.titles, 0);
    }
    progress.setValue(70);
    fillPreview(m_preview, m_checked);
    m_preview->setUpdatesEnabled(true);
    progress.setValue(100);

    const int bad = m_checked.badMoneyCells();
    m_badMoney->setVisible(bad > 0);
    if (bad > 0)
        m_badMoney->setText(u"有 %1 个金额单元格不是数字（红字标出，鼠标停在单元格上可看原因），"
                            "导入后计算时将按 0 计算。请返回上一步检查对应的列或公式。"_s.arg(bad));
}

bool DataCheckPage::validatePage()
{
    // The flag was set in initializePage, so Next stays refused until the mapping gains the key
    // columns.
    if (m_keyColumnsMissing) {
        UserPrompt::warn(this, QApplication::applicationName(), u"提示"_s, kMissingKeys);
        return false;
    }
    if (auto *w = qobject_cast<ImportWizard *>(wizard()))
        w->setCheckedTable(&m_checked);
    return true;
}
