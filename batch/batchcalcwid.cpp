/*
 * Runs the batch tax page. It shows input and result tables in tabs, with import, calculate and
 * export step buttons whose availability follows m_dataState (NoData, Imported, Calculated). calc
 * copies every input cell into a BatchRun that computes in the background and reports progress.
 * When the run completes, fillStep writes the result rows in timer-driven chunks, and showRun
 * hands the run to a save queue whose jobs are written one at a time on a worker thread and then
 * added to the history list. loadFile reads a history file into scratch tables and checks it fully
 * before replacing the tables and the extension columns. endRun must come before any new run or
 * any replacement of the tables.
 */
#include "batchcalcwid.h"
#include "columnformula.h"
#include "columnregistry.h"
#include "historytable.h"
#include "historylist.h"
#include "ktablewidget.h"
#include "pageparts.h"
#include "userprompt.h"

#include "money.h"
#include "taxrate.h"

#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString kInfoTitle = u"信息提示"_s;
const QString kTableStyle = u"QTableWidget::item{selection-background-color:rgb(23,165,230);"
                            "selection-color: rgb(255,255,255);}"_s;

// The import and export actions are function-local statics shared by every instance of the page;
// while one is empty, its button only shows the "not provided" message.
BatchCalcWid::TableAction &importAction()
{
    static BatchCalcWid::TableAction action;
    return action;
}

BatchCalcWid::TableAction &exportAction()
{
    static BatchCalcWid::TableAction action;
    return action;
}

// Header cells are enabled but neither selectable nor editable.
QTableWidgetItem *headerCell(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    item->setTextAlignment(Qt::AlignCenter);
    item->setFlags(Qt::ItemIsEnabled);
    return item;
}

// Stored tables may be large payrolls, but never beyond a sheet's limits.
constexpr int MaxStoredRows = 1'048'576 + BatchCalcWid::HeaderRows + 1;
constexpr int MaxStoredColumns = ColumnRegistry::MaxStoredColumns + 8;

} // namespace

void BatchCalcWid::setImportAction(TableAction action)
{
    // Replacing the action affects every page instance at once, because the storage is shared.
    importAction() = std::move(action);
}

void BatchCalcWid::setExportAction(TableAction action)
{
    exportAction() = std::move(action);
}

BatchCalcWid::BatchCalcWid(QWidget *parent)
    : QWidget(parent)
{
    m_exemption = new ExemptionBox;
    m_history = new HistoryList(u"个人所得税"_s, u"实发数"_s);
    m_history->setObjectName(u"historyList"_s);
    connect(m_history, &QTableWidget::cellDoubleClicked, this, &BatchCalcWid::openHistory);
    PageParts::arrange(this, buildContentPane(), {m_exemption, PageParts::historyPanel(m_history, this)});

    buildRateTable();
    // The history list is filled 10 ms after construction, from the event loop rather than inside
    // the constructor.
    QTimer::singleShot(10, this, &BatchCalcWid::searchHistory);
}

BatchCalcWid::~BatchCalcWid()
{
    // Any calculation still going is dropped and its progress dialog closed before the saver is
    // dealt with.
    endRun();
    // A file being written is finished; the runs still waiting are dropped.
    if (m_saver) {
        // Disconnecting first keeps saveDone from running on a widget being destroyed. The writer
        // thread is joined so its job, owned by m_saveJob, outlives the thread; queued jobs are
        // freed unwritten with the widget.
        disconnect(m_saver, nullptr, this, nullptr);
        m_saver->wait();
        delete m_saver;
    }
}

QWidget *BatchCalcWid::buildContentPane()
{
    m_content = new QWidget(this);
    // White of its own: it is a window by itself when full screen.
    m_content->setAutoFillBackground(true);
    QPalette white = m_content->palette();
    white.setBrush(QPalette::Window, Qt::white);
    m_content->setPalette(white);
    auto *layout = new QVBoxLayout(m_content);
    layout->setContentsMargins(20, 15, 15, 5);
    layout->setSpacing(6);

    auto *description = new QLabel(u"导入工资表格清单，或在下方表格中录入员工工资，批量计算员工个人所得税。"_s, m_content);
    QFont f = description->font();
    f.setPointSize(12);
    f.setBold(true);
    description->setFont(f);
    description->setStyleSheet(u"color:gray;"_s);
    layout->addWidget(description);

    auto *steps = new QHBoxLayout;
    steps->setSpacing(6);
    const struct { const char16_t *text; const char16_t *icon; QSize iconSize; void (BatchCalcWid::*slot)(); } buttons[] = {
        {u"导入", u":/contentWidget/import", QSize(45, 42), &BatchCalcWid::import},
        {u"计算", u":/contentWidget/calc", QSize(45, 45), &BatchCalcWid::calc},
        {u"导出", u":/contentWidget/export", QSize(45, 42), &BatchCalcWid::exportResult},
    };
    // Three steps match the three table entries; an arrow label goes before the second and third
    // button.
    for (int i = 0; i < 3; ++i) {
        if (i > 0) {
            auto *arrow = new QLabel(m_content);
            arrow->setPixmap(QPixmap(u":/contentWidget/wizard"_s));
            arrow->setFixedSize(48, 50);
            arrow->setAlignment(Qt::AlignCenter);
            steps->addWidget(arrow);
        }
        auto *button = new QPushButton(QIcon(QString::fromUtf16(buttons[i].icon)), QString::fromUtf16(buttons[i].text), m_content);
        button->setObjectName(i == 0 ? u"importButton"_s : i == 1 ? u"calcButton"_s : u"exportButton"_s);
        button->setIconSize(buttons[i].iconSize);
        button->setFixedSize(120, 50);
        QFont bf = button->font();
        bf.setPointSize(12);
        button->setFont(bf);
        button->setStyleSheet(PageParts::GreenButtonStyle);
        button->setCursor(Qt::PointingHandCursor);
        connect(button, &QPushButton::clicked, this, buttons[i].slot);
        steps->addWidget(button);
    }
    steps->addStretch();
    layout->addLayout(steps);
    // The full-screen button closes the step row on the right (made below).
    QHBoxLayout *stepRow = steps;

    auto *hint = new QLabel(u"提示:先导入工资表，执行计算，即可浏览和导出计算结果。"_s, m_content);
    hint->setStyleSheet(u"color:gray;"_s);
    layout->addWidget(hint);

    ColumnRegistry *registry = ColumnRegistry::instance();
    m_input = new KTableWidget(m_content);
    m_input->setObjectName(u"inputTable"_s);
    QFont inputFont = m_input->font();
    inputFont.setPointSize(9);
    m_input->setFont(inputFont);
    buildTable(m_input, {registry->inputGroup(ColumnRegistry::BaseGroup),
                         registry->inputGroup(ColumnRegistry::ExtensionGroup)});
    m_result = new KTableWidget(m_content);
    m_result->setObjectName(u"resultTable"_s);
    buildTable(m_result, registry->resultGroups());

    m_tabs = new QTabWidget(m_content);
    m_tabs->setTabPosition(QTabWidget::South);
    m_tabs->addTab(m_input, u"原始表"_s);
    m_tabs->addTab(m_result, u"计算结果表"_s);
    layout->addWidget(m_tabs, 1);

    m_fullScreenButton = new QPushButton(m_content);
    m_fullScreenButton->setFixedSize(40, 40);
    m_fullScreenButton->setIcon(QIcon(u":/toolWidget/fullscreen"_s));
    m_fullScreenButton->setIconSize(QSize(32, 32));
    m_fullScreenButton->setToolTip(u"全屏"_s);
    m_fullScreenButton->setShortcut(Qt::Key_F11);
    m_fullScreenButton->setStyleSheet(u"QPushButton{border: 1px solid grey;border-radius:5px; background:transparent; "
                                      "color:white;}QPushButton:hover{background:rgb(220, 220, 220);}"_s);
    m_fullScreenButton->setCursor(Qt::PointingHandCursor);
    connect(m_fullScreenButton, &QPushButton::clicked, this, &BatchCalcWid::fullScreen);
    // Added after the stretch, the full-screen button sits at the far right of the step row.
    stepRow->addWidget(m_fullScreenButton, 0, Qt::AlignBottom);
    return m_content;
}

void BatchCalcWid::buildTable(KTableWidget *table, const std::vector<ColumnGroup *> &groups)
{
    int columns = 0;
    for (const ColumnGroup *g : groups)
        columns += g->columnCount();
    // One extra trailing column has an empty header label, width 1 and stretch, so the real
    // columns keep their set widths while the padding column takes the spare room.
    table->setColumnCount(columns + 1);
    QStringList letters;
    for (int c = 0; c < columns; ++c)
        letters << sourceColumnLetters(c);
    letters << QString();
    table->setHorizontalHeaderLabels(letters);
    // Only the two header rows remain: row 0 holds group titles and row 1 holds column titles.
    table->setRows(HeaderRows);
    table->setRowHeight(0, 35);
    table->setRowHeight(1, 35);

    for (const ColumnGroup *g : groups) {
        // Empty groups are skipped, so no title is placed and no zero-width span is made.
        if (g->columnCount() == 0)
            continue;
        table->setItem(0, g->firstColumn, headerCell(g->title));
        if (g->columnCount() > 1)
            table->setSpan(0, g->firstColumn, 1, g->columnCount());
        for (const auto &c : g->columns) {
            table->setItem(1, c->column, headerCell(c->title));
            table->setColumnWidth(c->column, c->width);
            table->horizontalHeader()->setSectionResizeMode(c->column, QHeaderView::Interactive);
        }
    }
    table->setColumnWidth(columns, 1);
    table->horizontalHeader()->setStretchLastSection(true);
    table->horizontalHeader()->setMinimumHeight(35);
    table->setAlternatingRowColors(true);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setSelectionBehavior(QAbstractItemView::SelectItems);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setShowGrid(true);
    table->setStyleSheet(kTableStyle);
    table->setFrozenRows(HeaderRows);
    for (const ColumnGroup *g : groups) {
        if (g->columnCount() > 1)
            table->setCellSpan(0, g->firstColumn, 1, g->columnCount());
    }
}

void BatchCalcWid::inputChanged()
{
    // Any data row beyond the headers makes the state Imported, even after a calculation. The
    // result table is cut back to its headers, so export needs a fresh calculation.
    m_dataState = m_input->rowCount() > HeaderRows ? Imported : NoData;
    m_result->setRows(HeaderRows);
}

void BatchCalcWid::import()
{
    // Without an action the tables, marks and state stay untouched.
    if (!importAction()) {
        UserPrompt::inform(this, kInfoTitle, u"本版本尚未提供 Excel 导入。"_s,
                           u"可以从右侧“计算历史”中打开以前的计算。"_s);
        return;
    }
    // Marks are cleared before the import replaces items, so their saved colours and tips go back
    // to the items they came from.
    clearIssueMarks();
    importAction()(this);
    m_tabs->setCurrentWidget(m_input);
    inputChanged();
}

void BatchCalcWid::exportResult()
{
    // NoData and Imported each get their own message; only Calculated reaches the export action.
    if (m_dataState == NoData) {
        UserPrompt::warn(this, kInfoTitle, u"要导出数据，请先导入并计算工资数据。"_s);
        return;
    }
    if (m_dataState == Imported) {
        UserPrompt::warn(this, kInfoTitle, u"导出数据前，请先计算工资数据。"_s);
        return;
    }
    if (!exportAction()) {
        UserPrompt::inform(this, kInfoTitle, u"本版本尚未提供 Excel 导出。"_s);
        return;
    }
    exportAction()(this);
}

void BatchCalcWid::setProgress(int value)
{
    // The bar is set directly: QProgressDialog::setValue would process
    // events in the middle of a worker's report.
    if (m_progressBar && m_progressBar->value() != value)
        m_progressBar->setValue(value);
}

void BatchCalcWid::calc()
{
    if (m_dataState == NoData) {
        UserPrompt::warn(this, kInfoTitle, u"计算前，请先导入员工工资数据。 "_s);
        return;
    }
    // Ending the previous run first keeps only one run and one progress dialog alive.
    endRun();
    m_runClock.start();

    m_progress = new QProgressDialog(u"正在准备计算..."_s, u"停止"_s, 0, 100, this);
    m_progressBar = new QProgressBar(m_progress);
    m_progressBar->setRange(0, 100);
    m_progressBar->setAlignment(Qt::AlignCenter);
    m_progress->setBar(m_progressBar);
    // With auto reset and auto close off, reaching 100 leaves the dialog open; endRun is what
    // hides it.
    m_progress->setAutoReset(false);
    m_progress->setAutoClose(false);
    m_progress->setMinimumWidth(500);
    m_progress->setWindowModality(Qt::WindowModal);
    m_progress->setMinimumDuration(0);
    connect(m_progress, &QProgressDialog::canceled, this, &BatchCalcWid::stopCalc);
    m_progress->show();

    // The result table keeps the last results until this run has its own:
    // a cancelled run leaves it as it was.
    const int inputRows = m_input->rowCount();
    setProgress(1);
    m_progress->setLabelText(u"正在计算..."_s);

    // The run takes a copy of every input cell, so that it can compute and
    // store the payroll without coming back to the widgets. Marks of an
    // earlier run are not the payroll's: they go first.
    clearIssueMarks();
    m_run = std::make_unique<BatchRun>(m_exemption->exemption());
    const int dataRows = inputRows - HeaderRows;
    // The trailing padding column is left out of the copy. Slots of cells at or past the table's
    // columns are never written, so they stay empty for every row.
    const int columns = std::min(m_run->inputColumnCount(), m_input->columnCount() - 1);
    QStringList cells(m_run->inputColumnCount());
    struct Look { int column; QVariant alignment; QString toolTip; };
    std::vector<Look> looks;
    for (int i = 0; i < dataRows; ++i) {
        const int row = i + HeaderRows;
        looks.clear();
        for (int c = 0; c < columns; ++c) {
            const QTableWidgetItem *item = m_input->item(row, c);
            // Every index below columns is rewritten for each row, so no text carries over from
            // the row before; a missing item gives empty text.
            cells[c] = item ? item->text() : QString();
            if (!item)
                continue;
            const QVariant alignment = item->data(Qt::TextAlignmentRole);
            const QString toolTip = item->toolTip();
            // Only cells with an alignment or a tool tip are recorded, which keeps the per-row
            // list short.
            if (alignment.isValid() || !toolTip.isEmpty())
                looks.push_back({c, alignment, toolTip});
        }
        m_run->appendRow(cells);
        for (const auto &look : looks)
            m_run->setCellLook(i, look.column, look.alignment, look.toolTip);
        // Copying fills 1 to 10 percent, updated every 4096 rows. Example: after 8192 of 16384
        // rows the bar shows int(0.5 * 9 + 1) = 5.
        if ((i + 1) % 4096 == 0)
            setProgress(int(double(i + 1) / double(dataRows) * 9 + 1));
    }
    // Unreadable amounts found while copying are marked on the input table before the workers
    // start.
    markIssues(m_run->cellIssues());
    setProgress(10);
    connect(m_run.get(), &BatchRun::progressed, this, &BatchCalcWid::taxCalculated);
    connect(m_run.get(), &BatchRun::finished, this, &BatchCalcWid::threadFinished);
    m_run->start();
}

void BatchCalcWid::taxCalculated(int computed)
{
    // Computing fills 10 to 100 percent: with half of the rows computed it shows int(0.5 * 90 +
    // 10) = 55. The rowCount check avoids dividing by zero.
    if (m_progress && m_run && m_run->rowCount() > 0)
        setProgress(int(double(computed) / double(m_run->rowCount()) * 90 + 10));
}

void BatchCalcWid::threadFinished()
{
    // A finish from a stopped or incomplete run is ignored.
    if (!m_run || !m_run->isComplete())
        return;

    m_timings.computing = m_runClock.restart();
    if (m_progress) {
        m_progress->setLabelText(u"计算已完成，正在显示..."_s);
        // Showing is quick and cannot be undone halfway.
        m_progress->setCancelButton(nullptr);
    }
    m_filledRows = 0;
    // Repaints are off while filling. The table gets the data rows, the header rows and one total
    // row.
    m_result->setUpdatesEnabled(false);
    m_result->setRows(m_run->rowCount() + HeaderRows + 1);
    // Filling goes in chunks through zero-delay timers, so events are handled between chunks.
    QTimer::singleShot(0, this, &BatchCalcWid::fillStep);
}

namespace {

// A bonus cell in a dead zone: both colours set on the cell itself, so that it
// reads on every skin and over the alternating row colours.
void markDeadZone(QTableWidgetItem *cell, const DeadZone &zone, qint64 afterTax)
{
    cell->setData(Qt::BackgroundRole, QColor(255, 205, 160));
    cell->setData(Qt::ForegroundRole, QColor(150, 0, 0));
    // The shortfall shown is the after-tax amount at the best bonus minus this record's after-tax
    // amount.
    cell->setToolTip(u"年终奖金落在多缴税区间 %1～%2 元，税后比发 %3 元少 %4 元，宜改发 %3 元。"_s.arg(
        formatMoney(zone.first), formatMoney(zone.last), formatMoney(zone.bestAmount),
        formatMoney(zone.bestAfterTax - afterTax)));
}

} // namespace

void BatchCalcWid::fillStep()
{
    if (!m_run)
        return; // the run was ended meanwhile
    // The end is capped at the row count, so the last chunk may be shorter than FillRowsPerStep.
    const int end = std::min(m_filledRows + FillRowsPerStep, m_run->rowCount());
    for (; m_filledRows < end; ++m_filledRows) {
        const int row = m_filledRows + HeaderRows;
        writeResultRow(row, m_run->resultRow(m_filledRows));
        // A dead zone is only reported for a record with a bonus, whose after-tax amount is read
        // here.
        if (const std::optional<DeadZone> zone = m_run->bonusDeadZone(m_filledRows)) {
            markDeadZone(m_result->item(row, BatchRun::bonusColumn()), *zone,
                         m_run->record(m_filledRows).bonus->afterTax);
        }
    }
    if (m_filledRows < m_run->rowCount()) {
        QTimer::singleShot(0, this, &BatchCalcWid::fillStep);
        return;
    }
    // The totals go in the table's last row, which writeResultRow recognises as the total row.
    writeResultRow(m_run->rowCount() + HeaderRows, m_run->totalRow());
    markTotalRow();
    m_result->setUpdatesEnabled(true);
    m_totalTax = m_run->totalTax();
    m_totalNet = m_run->totalNet();
    m_timings.filling = m_runClock.restart();
    showRun();
}

void BatchCalcWid::showRun()
{
    setProgress(100);
    const int count = m_run->rowCount();
    const int deadZones = m_run->deadZoneCount();
    const int unreadable = m_run->rowsWithIssues();
    // The counts are read before the run moves to m_lastRun; after the move, endRun finds no run
    // and only closes the dialog.
    m_lastRun = std::move(m_run);
    endRun();

    m_tabs->setCurrentWidget(m_result);
    m_dataState = Calculated;
    // The history file is written while the user reads the message.
    save();
    const QString deadZoneNote = deadZones == 0 ? QString()
        : u"其中 %1 笔年终奖金落在多缴税区间，已在计算结果表中标出，鼠标停在单元格上可看到区间和宜发的奖金。"_s.arg(deadZones);
    QString text = u"已完成 "_s + QString::number(count) + u" 笔个税计算。"_s;
    // When some rows had unreadable amounts, this text replaces the plain count message.
    if (unreadable > 0) {
        text = u"已完成 %1 笔个税计算，其中 %2 行有无法识别的金额，已按 0 计算。"_s.arg(count).arg(unreadable);
    }
    UserPrompt::inform(this, u"计算提示"_s, text, deadZoneNote);
}

void BatchCalcWid::stopCalc()
{
    // Once the run is complete the rows are being shown, so a cancel is ignored.
    if (m_run && m_run->isComplete())
        return; // already showing the results
    endRun();
}

void BatchCalcWid::endRun()
{
    // The run stops and joins its workers before its records go, so no
    // worker can touch freed memory.
    if (m_run) {
        // Disconnecting first stops late progress or finished signals from reaching this page
        // while the run is torn down.
        disconnect(m_run.get(), nullptr, this, nullptr);
        m_run.reset();
    }
    // Repaints come back even when filling was cut short.
    m_result->setUpdatesEnabled(true);
    if (m_progress) {
        disconnect(m_progress, nullptr, this, nullptr);
        m_progress->hide();
        // deleteLater is used because this can run from inside the dialog's own canceled signal.
        m_progress->deleteLater();
        m_progress = nullptr;
        m_progressBar = nullptr;
    }
}

void BatchCalcWid::writeResultRow(int row, const QStringList &texts)
{
    const int memoColumn = BatchRun::memoColumn();
    static const int nameColumn = ColumnRegistry::instance()->columnIndex(1, 0, FieldName);
    // The total row is recognised as the table's last row; its name cell is centred instead of
    // taking the column's alignment.
    const bool totalRow = row == m_result->rowCount() - 1;
    // Every cell of a row is written, the empty ones too: a cell the record
    // has nothing for must not keep what an earlier run put there.
    for (int c = 0; c < texts.size(); ++c) {
        if (texts[c].isEmpty()) {
            // Taking and deleting the item leaves no item in the cell, not an empty one.
            delete m_result->takeItem(row, c);
            continue;
        }
        auto *cell = new QTableWidgetItem(texts[c]);
        const bool label = totalRow && c == nameColumn;
        cell->setTextAlignment(label ? Qt::Alignment(Qt::AlignCenter) : BatchRun::resultAlignment(c));
        if (c == memoColumn)
            cell->setToolTip(texts[c]);
        m_result->setItem(row, c, cell);
    }
}

void BatchCalcWid::markIssues(const std::vector<BatchRun::CellIssue> &issues)
{
    static const QString notANumber = u"无法识别的金额：不是数字，已按 0 计算。"_s;
    static const QString tooLarge = u"金额超出上限 %1 元，已按 0 计算。"_s.arg(formatMoney(MaxMoneyFen));
    for (const BatchRun::CellIssue &issue : issues) {
        QTableWidgetItem *item = m_input->item(issue.row + HeaderRows, issue.column);
        if (!item)
            continue;
        // Each mark keeps the cell's former foreground and tool tip, which clearIssueMarks puts
        // back.
        m_marks.push_back({issue.row + HeaderRows, issue.column, item->data(Qt::ForegroundRole), item->toolTip()});
        item->setForeground(Qt::red);
        item->setToolTip(issue.problem == MoneyParse::OutOfRange ? tooLarge : notANumber);
    }
}

void BatchCalcWid::clearIssueMarks()
{
    for (const IssueMark &mark : m_marks) {
        // Cells whose items are gone since marking are skipped.
        if (QTableWidgetItem *item = m_input->item(mark.row, mark.column)) {
            item->setData(Qt::ForegroundRole, mark.foreground);
            item->setToolTip(mark.toolTip);
        }
    }
    m_marks.clear();
}

void BatchCalcWid::showMemoTips()
{
    // Files keep the memo once, as the cell's text; older files also held
    // it as the tool tip, which this sets again to the same text.
    const int memoColumn = BatchRun::memoColumn();
    // The loop stops before the last row, so the total row gets no memo tip.
    for (int r = HeaderRows; r < m_result->rowCount() - 1; ++r) {
        if (QTableWidgetItem *memo = m_result->item(r, memoColumn))
            memo->setToolTip(memo->text());
    }
}

void BatchCalcWid::markTotalRow()
{
    const int totalRow = m_result->rowCount() - 1;
    const int nameColumn = ColumnRegistry::instance()->columnIndex(1, 0, FieldName);
    const QTableWidgetItem *label = m_result->item(totalRow, nameColumn);
    // Bold is applied only when the last row's name cell reads "总计", so a table with headers only,
    // or a file without totals, is left plain.
    if (totalRow < HeaderRows || !label || label->text() != u"总计")
        return;
    QFont bold(u"微软雅黑"_s, 9);
    bold.setBold(true);
    for (int c = 0; c < m_result->columnCount(); ++c) {
        if (QTableWidgetItem *cell = m_result->item(totalRow, c))
            cell->setFont(bold);
    }
}

void BatchCalcWid::fullScreen()
{
    if (m_content->isFullScreen()) {
        // The window flags saved on entering full screen are restored.
        m_content->setWindowFlags(m_contentFlags);
        m_content->showNormal();
        m_fullScreenButton->setShortcut(Qt::Key_F11);
        m_fullScreenButton->setToolTip(u"全屏"_s);
        m_fullScreenButton->setIcon(QIcon(u":/toolWidget/fullscreen"_s));
    } else {
        m_contentFlags = m_content->windowFlags();
        m_content->setWindowFlags(Qt::Window);
        m_content->showFullScreen();
        QTimer::singleShot(100, m_content, &QWidget::showFullScreen);
        // While full screen, Escape triggers the button and leaves full screen.
        m_fullScreenButton->setShortcut(Qt::Key_Escape);
        m_fullScreenButton->setToolTip(u"还原"_s);
        m_fullScreenButton->setIcon(QIcon(u":/toolWidget/exitfullscreen"_s));
    }
}

// A completed run on its way into the history: the run itself (the file is
// written from its records), and what the writer thread found.
struct BatchCalcWid::SaveJob
{
    std::unique_ptr<BatchRun> run;
    QDateTime when;
    QString directory;
    QString path;
    QString time;
    // Set only when a path was claimed and the history write succeeded.
    bool written = false;
    qint64 milliseconds = 0;
};

void BatchCalcWid::save()
{
    if (!m_lastRun)
        return;
    auto job = std::make_unique<SaveJob>();
    // The run is moved out of m_lastRun, so a second save without a new run does nothing.
    job->run = std::move(m_lastRun);
    job->when = QDateTime::currentDateTime();
    // The directory is read on the GUI thread; the writer uses only this copy.
    job->directory = HistoryFiles::directory();
    m_saveQueue.push_back(std::move(job));
    startNextSave();
}

void BatchCalcWid::startNextSave()
{
    // One file at a time, in the order of the runs, so that names within
    // one second are taken in turn.
    if (m_saveJob || m_saveQueue.empty())
        return;
    m_saveJob = std::move(m_saveQueue.front());
    m_saveQueue.erase(m_saveQueue.begin());
    SaveJob *job = m_saveJob.get();
    // The thread gets a raw pointer; the job stays owned by m_saveJob until saveDone takes it
    // back.
    m_saver = QThread::create([job] {
        QElapsedTimer clock;
        clock.start();
        job->path = HistoryFiles::claimPath(job->directory, u"bc"_s, job->when);
        job->time = HistoryFiles::timeText(job->when);
        // An empty path means no file name could be claimed, and nothing is written.
        job->written = !job->path.isEmpty() && job->run->writeHistory(job->path, job->time);
        job->milliseconds = clock.elapsed();
    });
    // finished is delivered to this object's thread, where saveDone joins the thread and frees it.
    connect(m_saver, &QThread::finished, this, &BatchCalcWid::saveDone);
    m_saver->start(QThread::LowPriority);
}

void BatchCalcWid::saveDone()
{
    // Waiting makes sure the thread has fully ended before it is deleted.
    m_saver->wait();
    delete m_saver;
    m_saver = nullptr;
    const std::unique_ptr<SaveJob> job = std::move(m_saveJob);
    m_timings.saving = job->milliseconds;
    // Only written files join the history list; a failed write leaves no entry.
    if (job->written)
        m_history->addEntry(job->path, job->time, job->run->totalTax(), job->run->totalNet());
    // The next queued run, if any, is started.
    startNextSave();
}

void BatchCalcWid::load(const QString &path)
{
    loadFile(path);
}

namespace {

// The extension columns of a stored payroll as the catalogue has them: input
// columns numbered on from the base group, one after the other. The import
// and the export index the table by these numbers, so a file must not bring
// others in.
bool isSoundExtension(const ColumnGroup &extension, int baseColumns)
{
    // Example: with 10 base columns, the extension must start at 10, and its column i must be
    // input column 10 + i.
    if (extension.firstColumn != baseColumns)
        return false;
    for (int i = 0; i < extension.columnCount(); ++i) {
        const ColumnDef *def = extension.columnAt(i);
        if (def->kind != ColumnDef::Input || def->column != baseColumns + i)
            return false;
    }
    return true;
}

} // namespace

BatchCalcWid::LoadResult BatchCalcWid::loadFile(const QString &path)
{
    QFile file(path);
    // A file that exists but cannot be opened counts as damaged; one that is absent counts as
    // missing.
    if (!file.open(QIODevice::ReadOnly))
        return file.exists() ? LoadResult::Damaged : LoadResult::Missing;
    QDataStream in(&file);
    in.setVersion(HistoryFiles::StreamVersion);

    // Everything is read into scratch objects and checked first: a damaged
    // file changes nothing on the page.
    HistoryFiles::Header header;
    bool standard = true;
    if (!HistoryFiles::readHeader(in, &header))
        return LoadResult::Damaged;
    in >> standard;
    ColumnGroup extension;
    if (in.status() != QDataStream::Ok || !ColumnRegistry::readGroup(in, extension))
        return LoadResult::Damaged;
    const int baseColumns = ColumnRegistry::instance()->inputGroup(ColumnRegistry::BaseGroup)->columnCount();
    if (!isSoundExtension(extension, baseColumns))
        return LoadResult::Damaged;
    QTableWidget input;
    QTableWidget result;
    // The input table must have base, extension and padding columns, and the result table must
    // match the page's result columns. Both tables need at least the header rows.
    if (!HistoryFiles::readTable(in, &input, MaxStoredRows, MaxStoredColumns)
        || !HistoryFiles::readTable(in, &result, MaxStoredRows, MaxStoredColumns)
        || input.columnCount() != baseColumns + extension.columnCount() + 1
        || result.columnCount() != m_result->columnCount() || input.rowCount() < HeaderRows
        || result.rowCount() < HeaderRows) {
        return LoadResult::Damaged;
    }

    // Only after every check passes does the page change.
    endRun();
    clearIssueMarks();
    m_totalTax = header.amount1;
    m_totalNet = header.amount2;
    m_exemption->setStandard(standard);

    // The file's extension columns move into the registry's group. Each column's group pointer is
    // pointed at that group, because the scratch group dies on return.
    ColumnGroup *target = ColumnRegistry::instance()->inputGroup(ColumnRegistry::ExtensionGroup);
    target->title = extension.title;
    target->firstColumn = extension.firstColumn;
    target->columns = std::move(extension.columns);
    for (auto &c : target->columns)
        c->group = target;

    // takeItem moves each item out of the scratch table, so the page's table owns it and the
    // scratch tables are destroyed empty.
    auto take = [](QTableWidget &from, KTableWidget *to) {
        to->setUpdatesEnabled(false);
        to->clearContents();
        to->clearSpans();
        to->setColumnCount(from.columnCount());
        to->setRows(from.rowCount());
        for (int r = 0; r < from.rowCount(); ++r) {
            for (int c = 0; c < from.columnCount(); ++c)
                to->setItem(r, c, from.takeItem(r, c));
        }
        to->setUpdatesEnabled(true);
    };
    take(input, m_input);
    take(result, m_result);
    // Header letters, spans and widths are rebuilt for the new extension columns.
    refreshInputHeader();
    markTotalRow();
    showMemoTips();
    // A stored payroll shows its unreadable amounts as a fresh one does.
    std::vector<BatchRun::CellIssue> issues;
    for (int r = HeaderRows; r < m_input->rowCount(); ++r) {
        for (int column : BatchRun::moneyColumns()) {
            const QTableWidgetItem *item = m_input->item(r, column);
            const MoneyParse problem = item ? BatchRun::checkMoney(item->text()) : MoneyParse::Ok;
            if (problem != MoneyParse::Ok)
                issues.push_back({r - HeaderRows, column, problem});
        }
    }
    markIssues(issues);

    // A loaded file counts as calculated, so it can be exported without running again.
    m_dataState = Calculated;
    return LoadResult::Loaded;
}

void BatchCalcWid::refreshInputHeader()
{
    ColumnRegistry *registry = ColumnRegistry::instance();
    QStringList letters;
    for (int c = 0; c + 1 < m_input->columnCount(); ++c)
        letters << sourceColumnLetters(c);
    letters << QString();
    m_input->setHorizontalHeaderLabels(letters);
    const ColumnGroup *base = registry->inputGroup(ColumnRegistry::BaseGroup);
    const ColumnGroup *ext = registry->inputGroup(ColumnRegistry::ExtensionGroup);
    m_input->setCellSpan(0, base->firstColumn, 1, base->columnCount());
    if (ext->columnCount() > 1)
        m_input->setCellSpan(0, ext->firstColumn, 1, ext->columnCount());
    for (const auto &c : ext->columns) {
        m_input->setColumnWidth(c->column, c->width);
        m_input->horizontalHeader()->setSectionResizeMode(c->column, QHeaderView::Interactive);
    }
    m_input->setColumnWidth(m_input->columnCount() - 1, 1);
    const auto groups = registry->resultGroups();
    for (const ColumnGroup *g : groups) {
        if (g->columnCount() > 1)
            m_result->setCellSpan(0, g->firstColumn, 1, g->columnCount());
    }
}

void BatchCalcWid::searchHistory()
{
    m_history->fill(HistoryFiles::directory(), u"*.bc"_s);
}

void BatchCalcWid::openHistory(int row, int)
{
    const QString path = m_history->pathAt(row);
    if (path.isEmpty())
        return;
    switch (loadFile(path)) {
    case LoadResult::Loaded:
        break;
    case LoadResult::Missing:
        // A missing file's entry is removed from the history list; a damaged file's entry stays.
        m_history->removeEntry(row);
        UserPrompt::warn(this, kInfoTitle, u"这次计算的历史文件已不存在，已从计算历史中移除。"_s,
                         QDir::toNativeSeparators(path));
        break;
    case LoadResult::Damaged:
        UserPrompt::warn(this, kInfoTitle, u"这次计算的历史文件已损坏，无法打开。"_s,
                         QDir::toNativeSeparators(path));
        break;
    }
}
