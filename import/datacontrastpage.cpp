/*
 * Builds the wizard's mapping page around a one-row rules table. Column 0 is a label, columns 1 to
 * m_baseCount are the base columns, and the last column is the header's add cell; extra columns go
 * in before it, so rules-table column i holds rule i−1. On entry the source grid borrowed from the
 * range page is laid below the table, and its visible column titles become the offers of every
 * formula box. The rules saved by validatePage are replayed only while the wizard's rulesLoaded
 * flag is false. cleanupPage hands the grid back to the range page.
 */
#include "datacontrastpage.h"

#include "columnmatch.h"
#include "columnregistry.h"
#include "datadefinepage.h"
#include "formulabox.h"
#include "importwizard.h"
#include "keditheaderbox.h"
#include "kheaderview.h"
#include "ktablewidget.h"
#include "sheetgrid.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const QString kSelectionStyle = u"QTableWidget::item{selection-background-color:rgb(23,165,230);"
                                "selection-color: rgb(255,255,255);}"_s;

} // namespace

DataContrastPage::DataContrastPage(QWidget *parent)
    : QWizardPage(parent)
{
    setTitle(u"定义导入规则"_s);
    setSubTitle(u"以下是目的数据与来源数据导入转换对照，\n如果对应不正确，请单击来源数据行中的下拉列表，进行调整。"_s);

    const ColumnGroup *base = ColumnRegistry::instance()->inputGroup(ColumnRegistry::BaseGroup);
    // The rules table's width follows the registry's base group, not a fixed count.
    m_baseCount = base->columnCount();

    m_rulesTable = new KTableWidget(this);
    m_rulesTable->setObjectName(u"rulesTable"_s);
    m_headerView = new KHeaderView(Qt::Horizontal, m_rulesTable);
    m_headerView->setFixedCount(m_baseCount);
    m_headerView->setSectionsClickable(true);
    m_rulesTable->setHorizontalHeader(m_headerView);
    // The header's add and remove requests act straight on the table's extra entry columns.
    connect(m_headerView, &KHeaderView::toAdd, m_rulesTable, qOverload<>(&KTableWidget::addEntryCol));
    connect(m_headerView, &KHeaderView::toRemove, m_rulesTable, &KTableWidget::removeEntryCol);

    m_rulesTable->setColumnCount(m_baseCount + 2);
    m_rulesTable->setRows(1);
    m_rulesTable->setAlternatingRowColors(false);
    m_rulesTable->setSelectionMode(QAbstractItemView::SingleSelection);
    m_rulesTable->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_rulesTable->setStyleSheet(kSelectionStyle);
    m_rulesTable->setShowGrid(true);
    m_headerView->setMinimumHeight(30);
    m_rulesTable->verticalHeader()->hide();
    m_rulesTable->setFixedHeight(80);
    m_rulesTable->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_rulesTable->setAcceptDrops(true);
    m_rulesTable->viewport()->setAcceptDrops(true);
    m_rulesTable->setDropIndicatorShown(true);
    m_rulesTable->setDragDropOverwriteMode(true);
    // The row only takes drops; source columns are dragged from the sheet grid.
    m_rulesTable->setDragDropMode(QAbstractItemView::DropOnly);

    m_rulesTable->setHorizontalHeaderItem(0, new QTableWidgetItem(u"目的数据 =>"_s));
    auto *label = new QTableWidgetItem(u"来源数据 =>"_s);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    label->setTextAlignment(Qt::AlignCenter);
    // Only enabled: the label can be neither edited nor selected.
    label->setFlags(Qt::ItemIsEnabled);
    m_rulesTable->setItem(0, 0, label);
    const int last = m_baseCount + 1;
    m_headerView->setSectionResizeMode(0, QHeaderView::Fixed);
    m_headerView->setSectionResizeMode(last, QHeaderView::Fixed);
    m_rulesTable->setColumnWidth(0, 100);
    m_rulesTable->setColumnWidth(last, 28);
    m_rulesTable->setHorizontalHeaderItem(last, new QTableWidgetItem(QString()));
    auto *addCell = new QTableWidgetItem;
    // No flags, so the add column's cell takes no edit, selection or drop.
    addCell->setFlags(Qt::NoItemFlags);
    m_rulesTable->setItem(0, last, addCell);
    for (int i = 0; i < m_baseCount; ++i) {
        m_rulesTable->setHorizontalHeaderItem(i + 1, new QTableWidgetItem(base->columnAt(i)->title));
        auto *cell = new QTableWidgetItem;
        cell->setFlags(Qt::ItemIsEditable | Qt::ItemIsDropEnabled | Qt::ItemIsEnabled);
        m_rulesTable->setItem(0, i + 1, cell);
        // Only the first two base columns get the "*" mark, the mark the hint row explains as not
        // allowed to be empty.
        m_rulesTable->setCellWidget(0, i + 1, new FormulaBox(i < 2 ? u"*"_s : QString(), m_rulesTable));
        m_rulesTable->setColumnWidth(i + 1, 110);
    }

    m_headerEditor = new KEditHeaderBox(this);
    m_headerEditor->hide();
    connect(m_headerView, &QHeaderView::sectionDoubleClicked, this, &DataContrastPage::xHeader);
    connect(m_rulesTable, &KTableWidget::requestEdit, this, &DataContrastPage::xHeader);
    connect(m_headerEditor, &KEditHeaderBox::updateHeader, this, &DataContrastPage::updateData);

    auto *hint = new QLabel(u"您可以拖拽源数据列，到上方对应目的数据上，也可点击\"...\"编辑取数表达式；"
                            "<font color=red>*</font>标示列不能为空。"_s, this);
    auto *match = new QPushButton(u"自动匹配"_s, this);
    match->setObjectName(u"matchButton"_s);
    connect(match, &QPushButton::clicked, this, &DataContrastPage::adapter);
    auto *row = new QHBoxLayout;
    row->addWidget(hint);
    row->addSpacing(15);
    row->addWidget(match);
    row->addStretch();

    m_layout = new QVBoxLayout(this);
    m_layout->addWidget(m_rulesTable);
    m_layout->addLayout(row);
}

// qobject_cast yields null for column 0, the add column and any cell whose widget is not a
// FormulaBox.
FormulaBox *DataContrastPage::formulaBox(int column) const
{
    return qobject_cast<FormulaBox *>(m_rulesTable->cellWidget(0, column));
}

void DataContrastPage::initializePage()
{
    auto *w = qobject_cast<ImportWizard *>(wizard());
    if (!w)
        return;
    KTableWidget *grid = w->sheetTable();
    // Offers are rebuilt only when the wizard holds a different source table than last time. The
    // empty first offer comes before the titles of the source columns whose width is above 0, so
    // hidden columns are never offered.
    if (grid != m_sourceGrid) {
        m_sourceGrid = grid;
        QStringList offers{QString()};
        if (grid) {
            for (int c = 0; c < grid->columnCount(); ++c) {
                if (grid->columnWidth(c) > 0)
                    offers << grid->horizontalHeaderItem(c)->text();
            }
        }
        // The boxes keep their rules while their lists change.
        QStringList kept;
        // kept[c−1] holds column c's rule, matching the index used when it is put back.
        for (int c = 1; c + 1 < m_rulesTable->columnCount(); ++c)
            kept << (formulaBox(c) ? formulaBox(c)->formula() : QString());
        m_rulesTable->setOfferList(offers);
        for (int c = 1; c + 1 < m_rulesTable->columnCount(); ++c) {
            if (formulaBox(c))
                formulaBox(c)->setFormula(kept.value(c - 1));
        }
    }
    // insertWidget reparents the grid into this page, between the rules table and the hint row;
    // its former parent is kept for giveGridBack. Whole-column selection and drag-only let a
    // source column be dragged onto a rule.
    if (grid) {
        m_sourceGridParent = grid->parentWidget();
        m_layout->insertWidget(1, grid, 10);
        grid->setSelectionBehavior(QAbstractItemView::SelectColumns);
        grid->setSelectionMode(QAbstractItemView::SingleSelection);
        grid->setDragEnabled(true);
        grid->setDragDropMode(QAbstractItemView::DragOnly);
        grid->horizontalHeader()->setSectionsMovable(false);
        grid->show();
    }
    m_rulesTable->setFrozenColumns(1);

    // Both validatePage and cleanupPage set this flag, so once the page has been left the table
    // stays as the user left it.
    if (w->rulesLoaded())
        return;
    const QStringList titles = w->ruleTitles();
    const QList<int> widths = w->ruleWidths();
    const QStringList formulas = w->ruleFormulas();
    // Extra columns of an earlier visit go; the base columns stay.
    while (m_rulesTable->columnCount() > m_baseCount + 2)
        m_rulesTable->removeEntryCol(m_baseCount + 1);
    if (titles.isEmpty()) {
        for (int j = 1; j + 1 < m_rulesTable->columnCount(); ++j) {
            if (FormulaBox *box = formulaBox(j))
                box->setFormula(QString());
        }
        return;
    }
    // Saved entry k goes to column k+1; entries past the base columns first add an extra column. A
    // width of 0 or a missing width keeps the current one.
    for (int k = 0; k < titles.size(); ++k) {
        if (k >= m_baseCount)
            m_rulesTable->addEntryCol(false);
        m_rulesTable->horizontalHeaderItem(k + 1)->setText(titles[k]);
        if (FormulaBox *box = formulaBox(k + 1); box && k < formulas.size())
            box->setFormula(formulas[k]);
        if (k < widths.size() && widths[k] > 0)
            m_rulesTable->setColumnWidth(k + 1, widths[k]);
    }
}

void DataContrastPage::adapter()
{
    auto *w = qobject_cast<ImportWizard *>(wizard());
    if (!w || !w->sheetGrid())
        return;
    // The current rules go in so that matchTitles can return them with only the matched base
    // columns changed.
    QStringList rules;
    for (int d = 0; d < m_baseCount; ++d)
        rules << (formulaBox(d + 1) ? formulaBox(d + 1)->formula() : QString());
    const QStringList matched = matchTitles(*w->sheetGrid(), w->titleRowNO(), rules);
    for (int d = 0; d < m_baseCount && d < m_rulesTable->columnCount() - 2; ++d) {
        // Only boxes whose rule the match changed are written, leaving the others untouched.
        if (matched[d] != rules[d] && formulaBox(d + 1))
            formulaBox(d + 1)->setFormula(matched[d]);
    }
}

void DataContrastPage::xHeader(int section)
{
    // Only extra columns have editable titles. With 6 base columns and 10 columns, only sections 7
    // and 8 open the editor.
    if (section <= m_baseCount || section == m_rulesTable->columnCount() - 1)
        return;
    // Laid exactly over the section, wherever the table has scrolled.
    const QPoint at = m_headerView->mapTo(this, QPoint(m_headerView->sectionViewportPosition(section), 0));
    m_headerEditor->setGeometry(at.x(), at.y(), m_headerView->sectionSize(section), m_headerView->height());
    m_headerEditor->setText(m_rulesTable->horizontalHeaderItem(section)->text());
    m_headerEditor->setSection(section);
    m_headerEditor->setOrientation(Qt::Horizontal);
    m_headerEditor->show();
    m_headerEditor->raise();
    m_headerEditor->setFocus();
    // Selecting all lets typing replace the old title at once.
    m_headerEditor->selectAll();
}

// The header editor's updateHeader ends here; the orientation is ignored because the rules table
// has titles only on its horizontal header.
void DataContrastPage::updateData(const QString &text, int section, Qt::Orientation)
{
    if (QTableWidgetItem *header = m_rulesTable->horizontalHeaderItem(section))
        header->setText(text);
    m_headerEditor->hide();
}

bool DataContrastPage::validatePage()
{
    auto *w = qobject_cast<ImportWizard *>(wizard());
    QStringList ruleTitles, ruleFormulas, mappedTitles, mappedFormulas;
    QList<int> ruleWidths, mappedBase;
    // Every column's title, width and rule are kept for replay. The mapped lists take only columns
    // whose trimmed rule is non-empty, and mappedBase takes the 0-based index of base columns
    // only. With rules in columns 1, 3 and an extra column 8, there are three mapped titles and
    // mappedBase is {0, 2}.
    for (int i = 1; i <= m_rulesTable->columnCount() - 2; ++i) {
        const QString title = m_rulesTable->horizontalHeaderItem(i) ? m_rulesTable->horizontalHeaderItem(i)->text() : QString();
        const QString rule = formulaBox(i) ? formulaBox(i)->formula().trimmed() : QString();
        ruleTitles << title;
        ruleWidths << m_rulesTable->columnWidth(i);
        ruleFormulas << rule;
        if (!rule.isEmpty()) {
            mappedFormulas << rule;
            mappedTitles << title;
            if (i <= m_baseCount)
                mappedBase << i - 1;
        }
    }
    w->setRuleTitles(ruleTitles);
    w->setRuleWidths(ruleWidths);
    w->setRuleFormulas(ruleFormulas);
    w->setMappedTitles(mappedTitles);
    w->setMappedFormulas(mappedFormulas);
    w->setMappedBaseColumns(mappedBase);
    // The next entry keeps the table as it is instead of replaying what was just saved.
    w->setRulesLoaded(true);
    return true;
}

void DataContrastPage::giveGridBack()
{
    // The QPointer is null once the grid is gone, and then there is nothing to give back.
    if (!m_sourceGrid)
        return;
    m_layout->removeWidget(m_sourceGrid);
    m_sourceGrid->setParent(m_sourceGridParent);
    if (auto *w = qobject_cast<ImportWizard *>(wizard())) {
        // The range page puts the grid back into the tab it was taken from.
        if (auto *define = qobject_cast<DataDefinePage *>(w->page(ImportWizard::DefinePage)))
            define->reinsertSheet(m_sourceGrid);
    }
}

void DataContrastPage::cleanupPage()
{
    if (auto *w = qobject_cast<ImportWizard *>(wizard()))
        w->setRulesLoaded(true);
    m_headerEditor->hide();
    giveGridBack();
}
