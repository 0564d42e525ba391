/*
 * Reads a workbook file into one SheetGrid per sheet. loadWorkbook runs the file read on a worker
 * thread and polls it from the caller's thread, so the progress callback can cancel at any poll.
 * It then passes each sheet to convertSheet, which fills a dense row-major grid from the sheet's
 * stored cells and copies column widths, row heights and clipped merged areas. A cancelled reader
 * keeps the book alive through the shared PendingRead and is parked in CancelledReaders, which
 * joins it on the next load or at shutdown.
 */
#include "sheetgrid.h"

#include "book.h"
#include "sheet.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

// Negative sizes become 0. Cells are stored row-major, rows × columns of them, which is what
// index() assumes. Columns start at width 8.43 and rows at height 12.75 until convertSheet sets
// the sheet's own values.
SheetGrid::SheetGrid(QString name, int rows, int columns)
    : m_name(std::move(name))
    , m_rows(std::max(rows, 0))
    , m_columns(std::max(columns, 0))
    , m_cells(size_t(m_rows) * size_t(m_columns))
    , m_columnWidths(size_t(m_columns), 8.43)
    , m_rowHeights(size_t(m_rows), 12.75)
{
    for (auto &c : m_cells)
        c.itemType = workbook::ItemText;
}

std::optional<SourceCell> SheetGrid::cell(int row, int column) const
{
    if (row < 0 || row >= m_rows || column < 0 || column >= m_columns)
        return std::nullopt;
    const workbook::CellText &c = at(row, column);
    return SourceCell{c.text, c.itemType};
}

QString SheetGrid::text(int row, int column) const
{
    if (row < 0 || row >= m_rows || column < 0 || column >= m_columns)
        return {};
    return at(row, column).text;
}

// With gridRows 10: first 5 and last 3 swap to {3, 5}; first 2 and last 0 give {2, 10}; first 20
// gives {20, 10}, which is empty. A first below 1 is raised to 1.
std::pair<int, int> RowRange::rowsIn(int gridRows) const
{
    int f = first;
    int l = last;
    if (l != 0 && l < f)
        std::swap(f, l);
    if (l == 0 || l > gridRows)
        l = gridRows;
    f = std::max(f, 1);
    return {f, l};
}

std::unique_ptr<SheetGrid> convertSheet(const workbook::Book &book, const workbook::Sheet &sheet,
                                        const std::function<bool(double)> &progress)
{
    const int rows = sheet.lastRow() + 1;
    const int columns = sheet.lastCol() + 1;
    auto grid = std::make_unique<SheetGrid>(sheet.name(), rows, columns);
    for (int c = 0; c < columns; ++c)
        grid->setColumnWidth(c, sheet.colWidth(c));

    // Cells are visited as stored, so a sparse sheet costs what it holds.
    workbook::CellConverter converter(book);
    const auto &cells = sheet.cells();
    int lastReported = -1;
    for (const workbook::Sheet::Cell &cell : cells) {
        const int r = int(cell.row);
        // Progress is called only when a cell's row differs from the previous cell's, so a row
        // with many cells costs one call. With 200 rows, cells in row 49 report 0.25. A false
        // return drops the partly filled grid.
        if (r != lastReported) {
            if (progress && !progress(rows > 0 ? double(r + 1) / rows : 1.0))
                return nullptr;
            lastReported = r;
        }
        if (r < rows && cell.col < columns)
            grid->at(r, cell.col) = converter.convert(sheet, r, cell.col);
    }
    for (int r = 0; r < rows; ++r)
        grid->setRowHeight(r, sheet.rowHeight(r));
    // The first area reported for a top-left corner wins.
    QList<QPoint> corners;
    // A merge over rows 3..10 and columns 1..2 on a 6-row grid is clipped to QRect(1, 3, 2, 3).
    // One-cell merges and corners outside the grid add nothing.
    for (const workbook::Sheet::Merge &m : sheet.merges()) {
        if (m.rowFirst == m.rowLast && m.colFirst == m.colLast)
            continue;
        if (m.rowFirst >= rows || m.colFirst >= columns || corners.contains(QPoint(m.colFirst, m.rowFirst)))
            continue;
        corners.append(QPoint(m.colFirst, m.rowFirst));
        grid->addSpan(QRect(m.colFirst, m.rowFirst, std::min(m.colLast, columns - 1) - m.colFirst + 1,
                            std::min(m.rowLast, rows - 1) - m.rowFirst + 1));
    }
    return grid;
}

namespace {

// The book is shared with the reading thread, which may outlive a cancelled wait.
struct PendingRead
{
    std::mutex mutex;
    bool done = false;
    bool ok = false;
    std::atomic<bool> cancel = false;
    // Owned here, so the book lives until the waiting code and the reader thread have both dropped
    // the shared pointer. The book reads cancel through setCancelFlag.
    std::unique_ptr<workbook::Book> book;
};

// Readers whose wait was cancelled: told to stop, they end on their own soon
// after, and are joined before the application object goes (or, without
// one, at exit), so that none still runs while the program is torn down.
class CancelledReaders
{
public:
    static CancelledReaders &instance()
    {
        static CancelledReaders readers;
        return readers;
    }
    ~CancelledReaders() { joinAll(); }

    // The first park made while a QCoreApplication exists registers one post routine that joins
    // the parked readers when that object is destroyed. Without one, the static's destructor joins
    // them at exit.
    void park(std::thread reader)
    {
        const std::lock_guard lock(m_mutex);
        if (!m_routineAdded && QCoreApplication::instance()) {
            qAddPostRoutine([] { CancelledReaders::instance().joinAll(); });
            m_routineAdded = true;
        }
        m_threads.push_back(std::move(reader));
    }
    // The list is swapped out under the lock and joined outside it, so park never waits on a join.
    // Readers parked meanwhile stay for the next call.
    void joinAll()
    {
        std::vector<std::thread> threads;
        {
            const std::lock_guard lock(m_mutex);
            threads.swap(m_threads);
        }
        for (std::thread &t : threads)
            t.join();
    }

private:
    std::mutex m_mutex;
    std::vector<std::thread> m_threads;
    bool m_routineAdded = false;
};

} // namespace

LoadedWorkbook loadWorkbook(const QString &path, const LoadProgress &progress)
{
    LoadedWorkbook result;
    auto report = [&](int percent, const QString &label) { return !progress || progress(percent, label); };

    // Readers cancelled earlier have stopped by now; their memory goes back.
    CancelledReaders::instance().joinAll();
    auto pending = std::make_shared<PendingRead>();
    pending->book = workbook::createBook(path);
    if (pending->book)
        pending->book->setCancelFlag(&pending->cancel);
    if (!pending->book) {
        result.message = u"发生错误"_s;
        result.detail = u"创建 Excel 存取对象失败，请向软件开发商咨询。"_s;
        return result;
    }
    // The lambda holds its own copy of the shared pointer, so a cancelled wait can return while
    // the reader still uses the book.
    std::thread reader([pending, path] {
        const bool ok = pending->book->load(path);
        std::lock_guard lock(pending->mutex);
        pending->ok = ok;
        pending->done = true;
    });
    // Polls every 20 ms and reports 5% each time, so a cancel is seen within one poll while load
    // still runs.
    for (;;) {
        {
            std::lock_guard lock(pending->mutex);
            if (pending->done)
                break;
        }
        if (!report(5, u"正在打开Excel文件..."_s)) {
            // The reader stops soon and frees the book with the last reference.
            pending->cancel = true;
            CancelledReaders::instance().park(std::move(reader));
            result.status = LoadedWorkbook::Cancelled;
            return result;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    reader.join();
    const workbook::Book &book = *pending->book;
    if (!pending->ok) {
        result.message = u"发生错误"_s;
        result.detail = u"加载Excel错误，请检查Excel文件格式或联系软件开发商咨询："_s + book.errorMessage();
        return result;
    }
    if (!report(10, u"正在打开Excel文件..."_s)) {
        result.status = LoadedWorkbook::Cancelled;
        return result;
    }

    // With no sheets the result is Ok and empty. Null sheets are skipped, so sheets may hold fewer
    // grids than count.
    const int count = book.sheetCount();
    QElapsedTimer sinceReport;
    sinceReport.start();
    for (int i = 0; i < count; ++i) {
        const workbook::Sheet *sheet = book.getSheet(i);
        if (!sheet)
            continue;
        const QString label = u"正在提取工作表：【"_s + sheet->name() + u"】..."_s;
        // Sheet starts span 10..100%: with 4 sheets, sheet 1 reports int(0.25 × 90 + 10) = 32.
        if (!report(int(double(i) / count * 90 + 10), label)) {
            result.status = LoadedWorkbook::Cancelled;
            result.sheets.clear();
            return result;
        }
        // Reports from inside a sheet pass only when 50 ms have gone by since the last one. Sheet
        // 1 of 4, half done, reports int(0.375 × 90 + 10) = 43.
        auto grid = convertSheet(book, *sheet, [&](double done) {
            if (sinceReport.elapsed() < 50)
                return true;
            sinceReport.restart();
            return report(int((double(i) / count + done / count) * 90 + 10), label);
        });
        if (!grid) {
            result.status = LoadedWorkbook::Cancelled;
            result.sheets.clear();
            return result;
        }
        result.sheets.push_back(std::move(grid));
    }
    result.status = LoadedWorkbook::Ok;
    return result;
}
