/*
 * Builds the wizard page where the user picks the columns to export. Two source lists, one for
 * input-table columns and one for result-table columns, feed a chosen list through buttons or drag
 * and drop. Adding passes source row indexes to the chosen list's takeRows. Removing resolves each
 * chosen row against m_known and shows its row in the source list again. initializePage rebuilds
 * the chosen list from the wizard's chosenColumns unless the wizard's columnsApplied flag is set,
 * and validatePage writes the list back and sets that flag.
 */
#include "exportsettingpage.h"

#include "etablewidget.h"
#include "exportwizard.h"
#include "userprompt.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

ExportSettingPage::ExportSettingPage(ExportWizard *wizard)
    : QWizardPage(wizard), m_wizard(wizard), m_inputColumns(ExportTemplates::inputColumns()),
      m_resultColumns(ExportTemplates::resultColumns())
{
    setTitle(u"选择导出列"_s);
    setSubTitle(u"将需要导出的列加入到右侧导出列框。"_s);
    // Input columns come first and result columns follow, giving columnAt one list in which to
    // find any row's ColumnDef.
    m_known = m_inputColumns;
    m_known.insert(m_known.end(), m_resultColumns.begin(), m_resultColumns.end());

    m_inputList = makeList(u"inputList"_s, 150, 100);
    m_resultList = makeList(u"resultList"_s, 150, 100);
    m_chosenList = makeList(u"chosenList"_s, 150, 100);
    for (const ColumnDef *column : m_inputColumns)
        m_inputList->addColumnRow(column);
    for (const ColumnDef *column : m_resultColumns)
        m_resultList->addColumnRow(column);
    // The source lists only start drags and the chosen list only takes drops, so columns can be
    // dragged one way only.
    for (ETableWidget *source : {m_inputList, m_resultList}) {
        source->setDragEnabled(true);
        source->setDragDropMode(QAbstractItemView::DragOnly);
    }
    m_chosenList->setDragDropMode(QAbstractItemView::DropOnly);
    m_chosenList->setAcceptDrops(true);
    m_chosenList->setDropIndicatorShown(true);
    // With overwrite off, a drop inserts rows between existing ones instead of replacing the row
    // under the cursor, which keeps the drop position as the export order.
    m_chosenList->setDragDropOverwriteMode(false);
    m_chosenList->horizontalHeader()->setStretchLastSection(true);

    // Makes a button parented to the page, gives it an object name so it can be found later, and
    // connects its click to the given slot through a member-function pointer.
    const auto button = [this](const QString &text, const QString &name, void (ExportSettingPage::*slot)()) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(name);
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    // The stretches above and below centre the button pair vertically beside the list it serves.
    const auto buttonColumn = [](QPushButton *top, QPushButton *bottom) {
        auto *column = new QVBoxLayout;
        column->addStretch(1);
        column->addWidget(top);
        column->addWidget(bottom);
        column->addStretch(1);
        return column;
    };

    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(u"原始数据源"_s, this), 0, 0);
    grid->addWidget(m_inputList, 1, 0);
    grid->addLayout(buttonColumn(button(u"  加入   ->"_s, u"addBaseButton"_s, &ExportSettingPage::addOriginalBase),
                                 button(u"全部加入 ->>"_s, u"addBaseAllButton"_s, &ExportSettingPage::addOriginalBaseAll)),
                    1, 1);
    grid->addWidget(new QLabel(u"原始计算结果"_s, this), 2, 0);
    grid->addWidget(m_resultList, 3, 0);
    grid->addLayout(buttonColumn(button(u"加入 ->"_s, u"addResultButton"_s, &ExportSettingPage::addOriginalResult),
                                 button(u"全部加入 ->>"_s, u"addResultAllButton"_s, &ExportSettingPage::addOriginalResultAll)),
                    3, 1);
    grid->addWidget(new QLabel(u"已选择的导出列"_s, this), 0, 2);
    // The chosen list spans grid rows 1 to 3, so it runs beside both source lists and the label
    // between them.
    grid->addWidget(m_chosenList, 1, 2, 3, 1);
    auto *removeRow = new QHBoxLayout;
    removeRow->addWidget(button(u"移除 ->"_s, u"removeButton"_s, &ExportSettingPage::removeSelected));
    removeRow->addWidget(button(u"全部移除 ->>"_s, u"removeAllButton"_s, &ExportSettingPage::removeSelectedAll));
    removeRow->addStretch(1);
    grid->addLayout(removeRow, 4, 2);
    // Only the list columns stretch, so the button column keeps its natural width when the page is
    // resized.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(2, 1);
}

// Every list has two read-only columns, group and title, and selects whole rows with shift and
// ctrl extension; the widths are in pixels.
ETableWidget *ExportSettingPage::makeList(const QString &name, int groupWidth, int titleWidth)
{
    auto *list = new ETableWidget(this);
    list->setObjectName(name);
    list->setColumnCount(2);
    list->setHorizontalHeaderLabels({u"分组"_s, u"标题"_s});
    list->setColumnWidth(0, groupWidth);
    list->setColumnWidth(1, titleWidth);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->verticalHeader()->setDefaultSectionSize(24);
    return list;
}

ColumnList ExportSettingPage::chosen() const
{
    ColumnList columns;
    // A row that columnAt cannot resolve is skipped, so the result can be shorter than rowCount.
    for (int r = 0; r < m_chosenList->rowCount(); ++r) {
        if (const ColumnDef *column = m_chosenList->columnAt(r, m_known))
            columns.push_back(column);
    }
    return columns;
}

void ExportSettingPage::addSelected(ETableWidget *from)
{
    std::vector<int> rows;
    for (const QModelIndex &index : from->selectionModel()->selectedRows())
        rows.push_back(index.row());
    // selectedRows comes in selection order; sorting hands takeRows the rows in list order, so
    // selecting row 5 and then row 2 still adds column 2 before column 5.
    std::sort(rows.begin(), rows.end());
    m_chosenList->takeRows(from, rows);
    from->clearSelection();
}

void ExportSettingPage::addAll(ETableWidget *from)
{
    std::vector<int> rows;
    // Every row index is passed, including those of columns already chosen.
    for (int r = 0; r < from->rowCount(); ++r)
        rows.push_back(r);
    m_chosenList->takeRows(from, rows); // hidden rows are skipped
}

void ExportSettingPage::addOriginalBase()
{
    addSelected(m_inputList);
}

void ExportSettingPage::addOriginalBaseAll()
{
    addAll(m_inputList);
}

void ExportSettingPage::addOriginalResult()
{
    addSelected(m_resultList);
}

void ExportSettingPage::addOriginalResultAll()
{
    addAll(m_resultList);
}

// Removes rows of the chosen list and shows their columns again where they
// came from (a column's row in its source list is its column index).
void ExportSettingPage::removeRows(const QList<int> &rows)
{
    // Rows are removed from the bottom up so that each removal leaves the indexes still to be
    // removed valid: for rows {1, 3}, removing 1 first would move the old row 3 to 2.
    QList<int> sorted = rows;
    std::sort(sorted.begin(), sorted.end(), std::greater<int>());
    for (int row : sorted) {
        // A row with no known column is still removed; it just has no source row to show again.
        if (const ColumnDef *column = m_chosenList->columnAt(row, m_known)) {
            ETableWidget *source = column->kind == ColumnDef::Input ? m_inputList : m_resultList;
            source->setRowHidden(column->column, false);
        }
        m_chosenList->removeRow(row);
    }
}

void ExportSettingPage::removeSelected()
{
    QList<int> rows;
    // Selection order is arbitrary here; removeRows does the sorting.
    for (const QModelIndex &index : m_chosenList->selectionModel()->selectedRows())
        rows << index.row();
    removeRows(rows);
}

void ExportSettingPage::removeSelectedAll()
{
    QList<int> rows;
    for (int r = 0; r < m_chosenList->rowCount(); ++r)
        rows << r;
    removeRows(rows);
}

void ExportSettingPage::rightTable()
{
    // Columns are only ever dropped on the chosen list.
    m_inputList->setAcceptDrops(false);
    m_resultList->setAcceptDrops(false);
}

void ExportSettingPage::initializePage()
{
    // The one-millisecond timer runs rightTable from the event loop after initializePage has
    // returned, not during it.
    QTimer::singleShot(1, this, &ExportSettingPage::rightTable);
    // The flag is set by validatePage and cleared by the wizard whenever a different template is
    // applied, so coming back to the page keeps the user's own order.
    if (m_wizard->columnsApplied())
        return;
    // Emptying the chosen list first shows every source row again, so the template's columns are
    // taken from a clean state.
    removeSelectedAll();
    for (const ColumnDef *column : m_wizard->chosenColumns()) {
        ETableWidget *source = column->kind == ColumnDef::Input ? m_inputList : m_resultList;
        // Each column is taken singly, with its column index as its source row, so the chosen list
        // follows the template's order.
        m_chosenList->takeRows(source, {int(column->column)});
    }
}

bool ExportSettingPage::validatePage()
{
    // An empty chosen list keeps the wizard on this page with a warning; nothing is written to the
    // wizard in that case.
    if (m_chosenList->rowCount() == 0) {
        UserPrompt::warn(this, QCoreApplication::applicationName(), u"没有要导出的列！"_s,
                         u"对不起，请选择要导出的列。"_s);
        return false;
    }
    m_wizard->setChosenColumns(chosen());
    m_wizard->setColumnsApplied(true);
    return true;
}
