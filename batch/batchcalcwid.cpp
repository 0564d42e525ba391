#include "batchcalcwid.h"
#include "calctaxthread.h"
#include "columnregistry.h"
#include "historyfiles.h"
#include "historylist.h"
#include "ktablewidget.h"
#include "pageparts.h"
#include "userprompt.h"

#include "amountsearch.h"
#include "money.h"
#include "salary.h"
#include "taxcalculator.h"
#include "taxrate.h"

#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString kInfoTitle = u"信息提示"_s;
const QString kTableStyle = u"QTableWidget::item{selection-background-color:rgb(23,165,230);"
                            "selection-color: rgb(255,255,255);}"_s;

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

QTableWidgetItem *headerCell(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    item->setTextAlignment(Qt::AlignCenter);
    item->setFlags(Qt::ItemIsEnabled);
    return item;
}

// The money of a table cell in fen: grouped text such as "8,000.00" and
// exact decimals, 0 for anything that is not a number.
qint64 cellFen(const QTableWidget *table, int row, int column)
{
    if (column < 0)
        return 0;
    const QTableWidgetItem *item = table->item(row, column);
    return item ? moneyTextToFen(item->text()) : 0;
}

// Stored tables may be large payrolls, but never beyond a sheet's limits.
constexpr int MaxStoredRows = 1'048'576 + BatchCalcWid::HeaderRows + 1;
constexpr int MaxStoredColumns = ColumnRegistry::MaxStoredColumns + 8;

} // namespace

void BatchCalcWid::setImportAction(TableAction action)
{
    importAction() = std::move(action);
}

void BatchCalcWid::setExportAction(TableAction action)
{
    exportAction() = std::move(action);
}

QString BatchCalcWid::columnLetters(int n)
{
    return KTableWidget::columnLetters(n);
}

std::vector<std::pair<int, int>> BatchCalcWid::workerSlices(int dataRows)
{
    const int n = std::clamp(dataRows / 2, 1, MaxWorkers);
    const int size = dataRows / n;
    std::vector<std::pair<int, int>> slices;
    for (int k = 0; k < n; ++k) {
        const int first = HeaderRows + k * size;
        const int last = k == n - 1 ? HeaderRows + dataRows : HeaderRows + (k + 1) * size;
        slices.emplace_back(first, last);
    }
    return slices;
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
    QTimer::singleShot(10, this, &BatchCalcWid::searchHistory);
}

BatchCalcWid::~BatchCalcWid()
{
    endRun();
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
    stepRow->addWidget(m_fullScreenButton, 0, Qt::AlignBottom);
    return m_content;
}

void BatchCalcWid::buildTable(KTableWidget *table, const std::vector<ColumnGroup *> &groups)
{
    int columns = 0;
    for (const ColumnGroup *g : groups)
        columns += g->columnCount();
    table->setColumnCount(columns + 1);
    QStringList letters;
    for (int c = 0; c < columns; ++c)
        letters << columnLetters(c);
    letters << QString();
    table->setHorizontalHeaderLabels(letters);
    table->setRows(HeaderRows);
    table->setRowHeight(0, 35);
    table->setRowHeight(1, 35);

    for (const ColumnGroup *g : groups) {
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
    m_dataState = m_input->rowCount() > HeaderRows ? Imported : NoData;
    m_result->setRows(HeaderRows);
}

void BatchCalcWid::import()
{
    if (!importAction()) {
        UserPrompt::inform(this, kInfoTitle, u"本版本尚未提供 Excel 导入。"_s,
                           u"可以从右侧“计算历史”中打开以前的计算。"_s);
        return;
    }
    importAction()(this);
    m_tabs->setCurrentWidget(m_input);
    inputChanged();
}

void BatchCalcWid::exportResult()
{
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
    endRun();
    m_runClock.start();

    m_progress = new QProgressDialog(u"正在准备计算..."_s, u"停止"_s, 0, 100, this);
    m_progressBar = new QProgressBar(m_progress);
    m_progressBar->setRange(0, 100);
    m_progressBar->setAlignment(Qt::AlignCenter);
    m_progress->setBar(m_progressBar);
    m_progress->setAutoReset(false);
    m_progress->setAutoClose(false);
    m_progress->setMinimumWidth(500);
    m_progress->setWindowModality(Qt::WindowModal);
    m_progress->setMinimumDuration(0);
    connect(m_progress, &QProgressDialog::canceled, this, &BatchCalcWid::stopCalc);
    m_progress->show();

    const int inputRows = m_input->rowCount();
    m_result->setRows(inputRows + 1);
    m_processed = 0;
    m_finishedWorkers = 0;
    setProgress(1);
    m_progress->setLabelText(u"正在计算..."_s);

    const int dataRows = inputRows - HeaderRows;
    const auto slices = workerSlices(dataRows);
    const qint64 exemptionFen = m_exemption->exemption();
    const int grossColumn = ColumnRegistry::sourceColumn(FieldGrossWage);
    const int insuranceColumn = ColumnRegistry::sourceColumn(FieldInsurance);
    const int bonusColumn = ColumnRegistry::sourceColumn(FieldBonus);
    const int annuityColumn = ColumnRegistry::sourceColumn(FieldAnnuity);
    m_records.reserve(size_t(std::max(dataRows, 0)));
    for (size_t k = 0; k < slices.size(); ++k) {
        std::vector<Salary *> slice;
        for (int row = slices[k].first; row < slices[k].second; ++row) {
            auto *salary = new Salary;
            salary->setMonthly(cellFen(m_input, row, grossColumn), cellFen(m_input, row, insuranceColumn), 1);
            salary->setBonus(cellFen(m_input, row, bonusColumn));
            salary->setAnnuity(cellFen(m_input, row, annuityColumn));
            slice.push_back(salary);
            m_records.push_back(salary);
        }
        auto *worker = new CalcTaxThread(exemptionFen);
        worker->setRecords(slice);
        connect(worker, &CalcTaxThread::taxCalculated, this, &BatchCalcWid::taxCalculated, Qt::QueuedConnection);
        connect(worker, &QThread::finished, this, &BatchCalcWid::threadFinished);
        m_workers.push_back(worker);
        setProgress(int(double(k + 1) / double(slices.size()) * 9 + 1));
    }
    for (CalcTaxThread *worker : m_workers)
        worker->start(QThread::InheritPriority);
}

void BatchCalcWid::taxCalculated(Salary *, bool)
{
    ++m_processed;
    if (m_progress && !m_records.empty())
        setProgress(int(double(m_processed) / double(m_records.size()) * 90 + 10));
}

void BatchCalcWid::threadFinished()
{
    // Counted rather than asked: a worker emits finished() just before
    // isFinished() turns true.
    if (m_workers.empty() || ++m_finishedWorkers < m_workers.size())
        return;

    m_timings.computing = m_runClock.restart();
    if (m_progress)
        m_progress->setLabelText(u"计算已完成，正在显示..."_s);
    m_result->setUpdatesEnabled(false);
    const int deadZones = fillResultTable();
    m_result->setUpdatesEnabled(true);
    m_timings.filling = m_runClock.restart();
    setProgress(100);
    const size_t count = m_records.size();
    endRun();

    m_tabs->setCurrentWidget(m_result);
    const QString deadZoneNote = deadZones == 0 ? QString()
        : u"其中 %1 笔年终奖金落在多缴税区间，已在计算结果表中标出，鼠标停在单元格上可看到区间和宜发的奖金。"_s.arg(deadZones);
    UserPrompt::inform(this, u"计算提示"_s, u"已完成 "_s + QString::number(count) + u" 笔个税计算。"_s,
                       deadZoneNote);
    m_dataState = Calculated;
    m_runClock.restart();
    save();
    m_timings.saving = m_runClock.elapsed();
}

void BatchCalcWid::stopCalc()
{
    endRun();
}

void BatchCalcWid::endRun()
{
    // Every worker is told to stop and waited for before any record goes,
    // so no worker can touch freed memory.
    for (CalcTaxThread *worker : m_workers) {
        disconnect(worker, nullptr, this, nullptr);
        Q_EMIT worker->stop();
    }
    for (CalcTaxThread *worker : m_workers) {
        worker->wait();
        delete worker;
    }
    m_workers.clear();
    for (Salary *record : m_records)
        delete record;
    m_records.clear();
    if (m_progress) {
        disconnect(m_progress, nullptr, this, nullptr);
        m_progress->hide();
        m_progress->deleteLater();
        m_progress = nullptr;
        m_progressBar = nullptr;
    }
}

namespace {

// A bonus cell in a dead zone: both colours set on the cell itself, so that it
// reads on every skin and over the alternating row colours. Plain colours, as
// the history file keeps them.
void markDeadZone(QTableWidgetItem *cell, const DeadZone &zone, qint64 afterTax)
{
    cell->setData(Qt::BackgroundRole, QColor(255, 205, 160));
    cell->setData(Qt::ForegroundRole, QColor(150, 0, 0));
    cell->setToolTip(u"年终奖金落在多缴税区间 %1～%2 元，税后比发 %3 元少 %4 元，宜改发 %3 元。"_s.arg(
        formatMoney(zone.first), formatMoney(zone.last), formatMoney(zone.bestAmount),
        formatMoney(zone.bestAfterTax - afterTax)));
}

} // namespace

int BatchCalcWid::fillResultTable()
{
    const TaxCalculator calculator(m_exemption->exemption()); // as the run's workers had it
    int deadZones = 0;
    const ColumnRegistry *registry = ColumnRegistry::instance();
    auto col = [registry](int group, int field) { return registry->columnIndex(1, group, field); };
    enum { Base = 0, Subtotal = 1, Monthly = 2, Bonus = 3, Annuity = 4, Remark = 5 };

    // Money columns summed into the total row.
    std::vector<qint64> sums(size_t(m_result->columnCount()), 0);
    std::vector<bool> summed(size_t(m_result->columnCount()), false);
    auto money = [&](int row, int column, qint64 fen) {
        auto *cell = new QTableWidgetItem(formatMoney(fen));
        cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_result->setItem(row, column, cell);
        sums[size_t(column)] += fen;
        summed[size_t(column)] = true;
    };
    auto text = [&](int row, int column, const QString &value) {
        auto *cell = new QTableWidgetItem(value);
        cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_result->setItem(row, column, cell);
        return cell;
    };
    auto bracket = [&](int row, int group, const TaxItem *item) {
        if (!item->bracket)
            return;
        text(row, col(group, FieldRate), QString::number(item->bracket->ratePercent) + u'%');
        text(row, col(group, FieldQuickDeduction), formatMoney(item->bracket->quickDeduction));
    };
    auto taxItem = [&](int row, int group, const TaxItem *item) {
        money(row, col(group, FieldTaxable), item->amount);
        money(row, col(group, FieldTax), item->tax);
        money(row, col(group, FieldNet), item->afterTax);
        bracket(row, group, item);
    };

    qint64 taxTotal = 0;
    qint64 netTotal = 0;
    for (size_t i = 0; i < m_records.size(); ++i) {
        const Salary &s = *m_records[i];
        const int row = int(i) + HeaderRows;
        for (int field : {FieldCode, FieldName}) {
            if (const QTableWidgetItem *source = m_input->item(row, ColumnRegistry::sourceColumn(field)))
                text(row, col(Base, field), source->text());
        }
        money(row, col(Subtotal, FieldPayable), s.payableTotal);
        money(row, col(Subtotal, FieldTax), s.taxTotal);
        money(row, col(Subtotal, FieldNet), s.netTotal);
        if (const TaxItem *m = s.monthly.get()) {
            money(row, col(Monthly, FieldPayable), s.grossWage);
            money(row, col(Monthly, FieldInsurance), s.insurance);
            money(row, col(Monthly, FieldTaxable), m->amount);
            money(row, col(Monthly, FieldTax), m->tax);
            money(row, col(Monthly, FieldNet), m->afterTax);
            bracket(row, Monthly, m);
        }
        if (const TaxItem *b = s.bonus.get()) {
            taxItem(row, Bonus, b);
            if (const std::optional<DeadZone> zone = bonusDeadZone(calculator, s)) {
                markDeadZone(m_result->item(row, col(Bonus, FieldTaxable)), *zone, b->afterTax);
                ++deadZones;
            }
        }
        if (const TaxItem *a = s.annuity.get())
            taxItem(row, Annuity, a);
        QTableWidgetItem *memo = text(row, col(Remark, FieldMemo), s.memo);
        memo->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        memo->setToolTip(s.memo);
        taxTotal += s.taxTotal;
        netTotal += s.netTotal;
    }

    const int totalRow = m_result->rowCount() - 1;
    auto *label = new QTableWidgetItem(u"总计"_s);
    label->setTextAlignment(Qt::AlignCenter);
    m_result->setItem(totalRow, col(Base, FieldName), label);
    for (size_t c = 0; c < sums.size(); ++c) {
        if (!summed[c])
            continue;
        auto *cell = new QTableWidgetItem(formatMoney(sums[c]));
        cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_result->setItem(totalRow, int(c), cell);
    }
    markTotalRow();
    m_totalTax = fenToYuan(taxTotal);
    m_totalNet = fenToYuan(netTotal);
    return deadZones;
}

void BatchCalcWid::markTotalRow()
{
    const int totalRow = m_result->rowCount() - 1;
    const int nameColumn = ColumnRegistry::instance()->columnIndex(1, 0, FieldName);
    const QTableWidgetItem *label = m_result->item(totalRow, nameColumn);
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
        m_fullScreenButton->setShortcut(Qt::Key_Escape);
        m_fullScreenButton->setToolTip(u"还原"_s);
        m_fullScreenButton->setIcon(QIcon(u":/toolWidget/exitfullscreen"_s));
    }
}

void BatchCalcWid::save()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QString path = HistoryFiles::uniquePath(HistoryFiles::directory(), u"bc"_s, now);
    const QString time = HistoryFiles::timeText(now);
    const bool written = HistoryFiles::write(path, [&](QDataStream &out) {
        out << time << m_totalTax << m_totalNet << m_exemption->isStandard();
        ColumnRegistry::writeGroup(out, *ColumnRegistry::instance()->inputGroup(ColumnRegistry::ExtensionGroup));
        HistoryFiles::writeTable(out, m_input);
        HistoryFiles::writeTable(out, m_result);
    });
    if (written)
        m_history->addEntry(path, time, m_totalTax, m_totalNet);
}

void BatchCalcWid::load(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QDataStream in(&file);
    in.setVersion(HistoryFiles::StreamVersion);

    // Everything is read into scratch objects first: a damaged file changes
    // nothing on the page.
    HistoryFiles::Header header;
    bool standard = true;
    if (!HistoryFiles::readHeader(in, &header))
        return;
    in >> standard;
    ColumnGroup extension;
    if (in.status() != QDataStream::Ok || !ColumnRegistry::readGroup(in, extension))
        return;
    const int baseColumns = ColumnRegistry::instance()->inputGroup(ColumnRegistry::BaseGroup)->columnCount();
    if (extension.firstColumn != baseColumns)
        return;
    QTableWidget input;
    QTableWidget result;
    if (!HistoryFiles::readTable(in, &input, MaxStoredRows, MaxStoredColumns)
        || !HistoryFiles::readTable(in, &result, MaxStoredRows, MaxStoredColumns)
        || input.columnCount() != baseColumns + extension.columnCount() + 1
        || result.columnCount() != m_result->columnCount() || input.rowCount() < HeaderRows
        || result.rowCount() < HeaderRows) {
        return;
    }

    endRun();
    m_totalTax = header.amount1;
    m_totalNet = header.amount2;
    m_exemption->setStandard(standard);

    ColumnGroup *target = ColumnRegistry::instance()->inputGroup(ColumnRegistry::ExtensionGroup);
    target->title = extension.title;
    target->firstColumn = extension.firstColumn;
    target->columns = std::move(extension.columns);
    for (auto &c : target->columns)
        c->group = target;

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
    refreshInputHeader();
    markTotalRow();

    m_dataState = Calculated;
}

void BatchCalcWid::refreshInputHeader()
{
    ColumnRegistry *registry = ColumnRegistry::instance();
    QStringList letters;
    for (int c = 0; c + 1 < m_input->columnCount(); ++c)
        letters << columnLetters(c);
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
    if (!path.isEmpty())
        load(path);
}
