/*
 * Opens the workbook the wizard names and shows each sheet in its own tab as a KTableWidget.
 * m_grids owns the loaded SheetGrids, and m_gridOf ties each table to its grid. Three spin boxes
 * set the first, last and title rows, which RangeDelegate paints per row through rowColour. On
 * Next the current table is handed to the wizard together with its grid and range, and its tab is
 * removed; the mapping page borrows it and gives it back through reinsertSheet at the same index.
 */
#include "datadefinepage.h"

#include "columnformula.h"
#include "importwizard.h"
#include "ktablewidget.h"
#include "sheetgrid.h"
#include "userprompt.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressDialog>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const QString kGridStyle = u"QTableWidget::item{selection-background-color:rgb(23,165,230);"
                           "selection-color: rgb(255,255,255);}"_s;

// Paints the range and the title row by row instead of colouring every cell:
// a payroll of 100,000 rows repaints at once when the range changes.
class RangeDelegate : public QStyledItemDelegate
{
public:
    // The delegate reads the page's rows at every paint, so a range change needs only a repaint,
    // not new item colours.
    RangeDelegate(const DataDefinePage *page, QObject *parent)
        : QStyledItemDelegate(parent), m_page(page) {}

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // The model's 0-based row is turned into the page's 1-based row; an invalid colour leaves
        // the default background.
        const QColor colour = m_page->rowColour(index.row() + 1);
        if (colour.isValid())
            option->backgroundBrush = colour;
    }

private:
    const DataDefinePage *m_page;
};

QSpinBox *spin(int minimum, int value, QWidget *parent)
{
    auto *box = new QSpinBox(parent);
    // The last-row box alone starts at 0, which rowColour reads as "to the end of the sheet".
    box->setRange(minimum, DataDefinePage::MaxRow);
    box->setValue(value);
    return box;
}

} // namespace

DataDefinePage::DataDefinePage(QWidget *parent)
    : QWizardPage(parent)
{
    setTitle(u"数据范围"_s);
    setSubTitle(u"您可以设定数据源的有效范围。"_s);
    m_firstSpin = spin(1, 2, this);
    m_lastSpin = spin(0, 0, this);
    m_titleSpin = spin(1, 1, this);
    m_firstSpin->setObjectName(u"firstSpin"_s);
    m_lastSpin->setObjectName(u"lastSpin"_s);
    m_titleSpin->setObjectName(u"titleSpin"_s);
    connect(m_firstSpin, &QSpinBox::valueChanged, this, &DataDefinePage::firstChanged);
    connect(m_lastSpin, &QSpinBox::valueChanged, this, &DataDefinePage::lastChanged);
    connect(m_titleSpin, &QSpinBox::valueChanged, this, &DataDefinePage::titleChanged);

    auto *row = new QHBoxLayout;
    row->setSpacing(7);
    row->setContentsMargins(20, 15, 20, 5);
    const std::pair<const char16_t *, QSpinBox *> pairs[] = {
        {u"首行", m_firstSpin}, {u"末行", m_lastSpin}, {u"标题行", m_titleSpin}};
    for (int i = 0; i < 3; ++i) {
        if (i > 0)
            row->addSpacing(10);
        row->addWidget(new QLabel(QString::fromUtf16(pairs[i].first), this));
        row->addWidget(pairs[i].second);
    }
    row->addStretch(2);

    m_sheetTabs = new QTabWidget(this);
    m_sheetTabs->setTabPosition(QTabWidget::South);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(m_sheetTabs, 10);
}

DataDefinePage::~DataDefinePage()
{
    // The grids' widgets go with the tab widget; the mapping page may hold one.
    clearTabs();
}

void DataDefinePage::clearTabs()
{
    // removeTab does not delete the page widget, so each table is deleted here. The grid map goes
    // too, since its keys would dangle; m_grids is left to the callers.
    while (m_sheetTabs->count() > 0) {
        QWidget *w = m_sheetTabs->widget(0);
        m_sheetTabs->removeTab(0);
        delete w;
    }
    m_gridOf.clear();
}

QColor DataDefinePage::rowColour(int row) const
{
    // The title row wins over the range, and a title of 0 marks no row. A reversed range is read
    // both ways: first 5 and last 3 colour rows 3 to 5. First 2 and last 0 colour row 2 onward.
    if (m_title > 0 && row == m_title)
        return TitleColour;
    int first = m_first;
    int last = m_last;
    if (last != 0 && last < first)
        std::swap(first, last);
    if (row >= first && (last == 0 || row <= last))
        return RangeColour;
    return {};
}

void DataDefinePage::repaintGrids()
{
    for (int i = 0; i < m_sheetTabs->count(); ++i)
        m_sheetTabs->widget(i)->update();
    // The grid the mapping page holds is no longer in a tab, so it is repainted through the
    // wizard.
    if (auto *w = qobject_cast<ImportWizard *>(wizard()); w && w->sheetTable())
        w->sheetTable()->viewport()->update();
}

void DataDefinePage::applyRange(int first, int last)
{
    // The spin boxes keep what was typed; only the page's own rows are put in order.
    if (last != 0 && last < first)
        std::swap(first, last);
    m_first = first;
    m_last = last;
    repaintGrids();
}

void DataDefinePage::applyTitle(int title)
{
    m_title = title;
    repaintGrids();
}

void DataDefinePage::firstChanged(int value)
{
    applyRange(value, m_lastSpin->value());
}

void DataDefinePage::lastChanged(int value)
{
    applyRange(m_firstSpin->value(), value);
}

void DataDefinePage::titleChanged(int value)
{
    applyTitle(value);
}

void DataDefinePage::initializePage()
{
    auto *w = qobject_cast<ImportWizard *>(wizard());
    if (!w)
        return;
    int sheet = m_sheetTabs->currentIndex();
    // rangeFixed is set on leaving the page either way, so only the first entry takes the rows and
    // sheet from the wizard. The signals are blocked so that setting three boxes does not apply
    // three half-set ranges, and the grids repaint once.
    if (!w->rangeFixed()) {
        m_first = w->firstRowNO();
        m_last = w->lastRowNO();
        m_title = w->titleRowNO();
        const QSignalBlocker b1(m_firstSpin), b2(m_lastSpin), b3(m_titleSpin);
        m_firstSpin->setValue(m_first);
        m_lastSpin->setValue(m_last);
        m_titleSpin->setValue(m_title);
        sheet = w->sheetNO();
        repaintGrids();
    }
    // For the same file nothing is reloaded; the wizard's sheet is selected only while the range
    // is not yet fixed and the index exists.
    if (m_loadedFile == w->fileName()) {
        if (w->rangeFixed() || sheet < 0)
            return;
        if (sheet < m_sheetTabs->count())
            m_sheetTabs->setCurrentIndex(sheet);
        return;
    }
    m_loadedFile = w->fileName();
    load();
    m_sheetTabs->setCurrentIndex(sheet >= 0 && sheet < m_sheetTabs->count() ? sheet : 0);
}

void DataDefinePage::fillGrid(KTableWidget *table, const SheetGrid &grid, const std::function<bool(double)> &progress)
{
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setAlternatingRowColors(false);
    table->setShowGrid(true);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->horizontalHeader()->setMinimumHeight(30);
    table->setStyleSheet(kGridStyle);
    table->setColumnCount(grid.columnCount());
    QStringList letters;
    for (int c = 0; c < grid.columnCount(); ++c)
        letters << sourceColumnLetters(c);
    table->setHorizontalHeaderLabels(letters);
    // pointSize() is −1 for a font set in pixels, so it is held at 1 or above before scaling the
    // sheet's widths.
    const int pointSize = std::max(table->font().pointSize(), 1);
    for (int c = 0; c < grid.columnCount(); ++c)
        table->setColumnWidth(c, int(pointSize * grid.columnWidth(c)));
    table->setRows(grid.rowCount());

    // Row heights: the common one as the default, so that only the rows
    // that differ cost a change of the header.
    QHash<int, int> heights;
    // The most frequent height becomes the default. With 98 rows at 20 and 2 at 30, only the 2
    // rows get setRowHeight.
    for (int r = 0; r < grid.rowCount(); ++r)
        ++heights[int(grid.rowHeight(r) * 1.3)];
    int common = 0;
    for (auto it = heights.cbegin(); it != heights.cend(); ++it) {
        if (common == 0 || it.value() > heights.value(common))
            common = it.key();
    }
    if (common > 0)
        table->verticalHeader()->setDefaultSectionSize(common);

    // One QFont per distinct cell font, shared by every item that uses it: a
    // font of its own per item would cost a payroll of millions of cells
    // hundreds of megabytes.
    QHash<QString, QFont> fonts;
    auto fontOf = [&fonts](const workbook::CellFont &f) {
        // The key joins family, size and one character for the four style bits. Bold and underline
        // give '0' + 5, that is '5'. A size of 0 or less becomes −1, the default size of QFont.
        const QString key = f.family + u'|' + QString::number(f.pointSize) + u'|'
                            + QChar(u'0' + (f.bold | f.italic << 1 | f.underline << 2 | f.strikeOut << 3));
        auto it = fonts.find(key);
        if (it == fonts.end()) {
            QFont font(f.family, f.pointSize > 0 ? f.pointSize : -1);
            font.setBold(f.bold);
            font.setItalic(f.italic);
            font.setUnderline(f.underline);
            font.setStrikeOut(f.strikeOut);
            it = fonts.insert(key, font);
        }
        return *it;
    };
    // The view reads the items when it paints: a change signal per item
    // would cost a payroll of millions of cells seconds for nothing.
    const QSignalBlocker quiet(table->model());
    QElapsedTimer sinceReport;
    sinceReport.start();
    for (int r = 0; r < grid.rowCount(); ++r) {
        // Progress is reported at most every 50 ms. A false answer stops the fill, and the rows
        // from r on stay empty.
        if (progress && sinceReport.elapsed() >= 50) {
            sinceReport.restart();
            if (!progress(double(r + 1) / grid.rowCount()))
                return;
        }
        const int height = int(grid.rowHeight(r) * 1.3);
        if (height != common)
            table->setRowHeight(r, height);
        for (int c = 0; c < grid.columnCount(); ++c) {
            const workbook::CellText &cell = grid.at(r, c);
            // Cells with neither text nor font get no item.
            if (cell.text.isEmpty() && !cell.font)
                continue;
            auto *item = new QTableWidgetItem(cell.text, cell.itemType);
            item->setTextAlignment(cell.alignment);
            if (cell.font)
                item->setFont(fontOf(*cell.font));
            // Drag-enabled but not editable: the mapping page drags source columns out of this
            // grid.
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
            table->setItem(r, c, item);
        }
    }
    // In a span's QRect, x is the column and y the row.
    for (const QRect &span : grid.spans())
        table->setCellSpan(span.y(), span.x(), span.height(), span.width());
}

void DataDefinePage::load()
{
    QProgressDialog progress(u"正在打开Excel文件..."_s, u"取消"_s, 0, 100, this);
    ImportWizard::showProgress(progress);
    QCoreApplication::processEvents();

    // The wizard's sheet table is cleared before the tabs and grids it may point into are dropped.
    if (auto *w = qobject_cast<ImportWizard *>(wizard()))
        w->setSheetTable(nullptr, nullptr);
    clearTabs();
    m_grids.clear();
    // Reading takes the progress to 50, showing the grids to 100.
    LoadedWorkbook book = loadWorkbook(m_loadedFile, [&](int percent, const QString &label) {
        progress.setLabelText(label);
        // The loader reports 10 to 100, squeezed onto 10 to 50: 55 gives 10 + 45 × 40 / 90 = 30.
        progress.setValue(10 + (percent - 10) * 40 / 90);
        QCoreApplication::processEvents();
        return !progress.wasCanceled();
    });
    if (book.status == LoadedWorkbook::Cancelled)
        return;
    if (book.status == LoadedWorkbook::Failed) {
        progress.close();
        qWarning("load excel file failed.");
        UserPrompt::warn(this, QApplication::applicationName(), book.message, book.detail);
        return;
    }
    // The tables map to grids owned here, and the pointers stay valid while m_grids keeps these
    // sheets.
    m_grids = std::move(book.sheets);
    const int count = int(m_grids.size());
    for (int i = 0; i < count; ++i) {
        const SheetGrid &grid = *m_grids[size_t(i)];
        const QString label = u"正在提取工作表：【"_s + grid.name() + u"】..."_s;
        progress.setLabelText(label);
        auto *table = new KTableWidget;
        table->setObjectName(u"sheetGrid"_s);
        table->setItemDelegate(new RangeDelegate(this, table));
        m_sheetTabs->addTab(table, grid.name());
        m_gridOf.insert(table, &grid);
        table->setUpdatesEnabled(false);
        fillGrid(table, grid, [&](double done) {
            // Each sheet gets an equal share of 50 to 100: the second of four sheets half done
            // gives 50 + 1.5 / 4 × 50 = 68.
            progress.setValue(int(50 + (double(i) + done) / count * 50));
            QCoreApplication::processEvents();
            return !progress.wasCanceled();
        });
        table->setUpdatesEnabled(true);
        // A cancelled fill leaves no sheet at all, not a partly filled one.
        if (progress.wasCanceled()) {
            clearTabs();
            m_grids.clear();
            return;
        }
    }
    progress.setValue(100);
}

bool DataDefinePage::validatePage()
{
    auto *grid = qobject_cast<KTableWidget *>(m_sheetTabs->currentWidget());
    if (!grid) {
        UserPrompt::warn(this, QApplication::applicationName(), u"没有工资数据！"_s, u"对不起，不能继续，请仔细检查!"_s);
        return false;
    }
    auto *w = qobject_cast<ImportWizard *>(wizard());
    // The wizard gets both the shown table and the SheetGrid behind it, with the range and title
    // row.
    w->setSheetTable(grid, m_gridOf.value(grid));
    w->setRange(m_first, m_last, m_title);
    w->setSheetNO(m_sheetTabs->currentIndex());
    w->setRangeFixed(true);
    grid->setTitleRow(m_title);
    // Index and text are kept for reinsertSheet. The tab is removed without deleting the table,
    // which the mapping page then reparents into itself.
    m_takenIndex = m_sheetTabs->currentIndex();
    m_takenText = m_sheetTabs->tabText(m_takenIndex);
    m_sheetTabs->removeTab(m_takenIndex);
    return true;
}

void DataDefinePage::cleanupPage()
{
    // Going back also fixes the range, so the next entry keeps the user's rows instead of the
    // wizard's.
    if (auto *w = qobject_cast<ImportWizard *>(wizard()))
        w->setRangeFixed(true);
}

void DataDefinePage::reinsertSheet(KTableWidget *grid)
{
    // The mapping page switched the grid to column selection; row selection is restored for this
    // page.
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_sheetTabs->insertTab(m_takenIndex, grid, m_takenText);
    m_sheetTabs->setCurrentWidget(grid);
    grid->show();
}
