/*
 * Writes an ExportLayout to an Excel workbook. write creates the book and its formats, then picks
 * one of two paths by the book's kind. The .xls path puts every cell into the book and saves it.
 * The .xlsx path streams instead: the calling thread runs placeCells and queues batches of cells,
 * while a worker thread pops them and writes the file. placeCells is the only source of cells for
 * both paths and hands each one to a Put callback, which can stop the walk by returning false.
 * runTicking runs work on a second thread and keeps calling m_tick meanwhile. Any failure goes
 * through fail, which keeps the message and drops the book.
 */
#include "exportwriter.h"

#include "book.h"
#include "xlsxwriterbackend.h"

#include <QScopeGuard>
#include <QStringEncoder>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <future>
#include <mutex>
#include <thread>

using namespace Qt::StringLiterals;
using namespace workbook;

ExportWriter::ExportWriter(const ExportLayout &layout, int exportScope) : m_layout(layout), m_scope(exportScope) { }

ExportWriter::~ExportWriter() = default;

// Always returns false so callers can end with return fail(...); releasing here means write finds
// no book left to release.
bool ExportWriter::fail(const QString &message)
{
    m_error = message;
    if (m_book)
        m_book->release();
    m_book.reset();
    return false;
}

// The fonts and formats must exist in the book before any cell refers to them, which is why write
// calls this before either path.
void ExportWriter::createFormats()
{
    const auto font = [&](int size, bool bold) {
        Font *f = m_book->addFont();
        f->setName(u"微软雅黑"_s);
        f->setSize(size);
        f->setBold(bold);
        return f;
    };
    Font *headerFont = font(11, true);
    Font *dataFont = font(DataFontSize, false);
    Font *titleFont = font(20, false);

    Format *title = m_book->addFormat();
    title->setAlignH(AlignH::Center);
    title->setFont(titleFont);

    Format *header = m_book->addFormat();
    header->setAlignH(AlignH::Center);
    header->setBorder(BorderStyle::Thin);
    header->setFont(headerFont);
    header->setFillPattern(FillPattern::Solid);
    header->setPatternForegroundColor(23);

    const auto data = [&](AlignH align) {
        Format *f = m_book->addFormat();
        f->setAlignH(align);
        f->setNumFormat(0);
        f->setBorderLeft(BorderStyle::Thin);
        f->setBorderRight(BorderStyle::Thin);
        f->setBorderBottom(BorderStyle::Thin);
        f->setBorderTop(BorderStyle::Thin);
        f->setFont(dataFont);
        return f;
    };
    Format *left = data(AlignH::Left);
    Format *centre = data(AlignH::Center);
    Format *right = data(AlignH::Right);

    Format *total = m_book->addFormat();
    total->setBorderLeft(BorderStyle::Thin);
    total->setBorderRight(BorderStyle::Thin);
    total->setBorderBottom(BorderStyle::Thin);
    total->setBorderTop(BorderStyle::Thin);
    total->setAlignH(AlignH::Right);
    total->setFont(headerFont);
    total->setFillPattern(FillPattern::Solid);
    total->setPatternForegroundColor(54);

    // m_formats is indexed by Style, so this order must follow the enumerators.
    Format *const formats[StyleCount] = {title, header, left, centre, right, total};
    for (int s = 0; s < StyleCount; ++s)
        m_formats[s] = formats[s];
    // The money formats copy the four data styles and change only the number format; Title and
    // Header get none, and placeCells only asks for the styles dataStyle returns.
    for (int s : {Left, Centre, Right, Total}) {
        m_moneyFormats[s] = m_book->addFormat(m_formats[s]);
        m_moneyFormats[s]->setNumFormat(MoneyNumberFormat);
    }
}

// The style of a data cell: the total row's own, else by the cell's
// alignment (left or none: left, right: right, anything else: centre).
ExportWriter::Style ExportWriter::dataStyle(int row, const PayrollCell &cell) const
{
    const int last = m_layout.totalRow();
    if (row == last)
        return Total;
    // Absent cells are centred before the scope rule is checked, even on the row above the total.
    if (!cell.present)
        return Centre;
    // With a scope above 1, the row before the total is styled as a total too: with the total on
    // row 50, rows 49 and 50 both are.
    if (m_scope > 1 && row == last - 1)
        return Total;
    if (cell.alignment & Qt::AlignLeft || !(cell.alignment & Qt::AlignHorizontal_Mask))
        return Left;
    if (cell.alignment & Qt::AlignRight)
        return Right;
    return Centre;
}

std::vector<double> ExportWriter::columnWidths() const
{
    // Every column its width: a number too wide for its column shows as "###".
    std::vector<double> widths;
    for (const ColumnDef *def : m_layout.columns())
        widths.push_back(std::min(columnWidth(def->width), 255.0));
    return widths;
}

bool ExportWriter::placeCells(const Put &put)
{
    const int columns = m_layout.columnCount();
    Placed p;
    const auto place = [&](int row, int col, const QString &text, const Format *format, int lastCol = -1) {
        p.row = row;
        p.col = col;
        p.lastCol = std::max(lastCol, col);
        p.isNumber = false;
        p.text = text;
        p.format = format;
        return put(p);
    };
    // The title is merged across every column; with no columns, lastCol is 0 and it takes one
    // cell.
    if (m_layout.hasTitle() && !place(m_layout.titleRow(), 0, m_layout.title(), m_formats[Title], std::max(columns, 1) - 1))
        return false;
    const int groupRow = m_layout.groupHeaderRow();
    for (const ExportLayout::Run &run : m_layout.groupRuns()) {
        // A run merges its own columns: first 3 with count 4 covers columns 3 to 6.
        if (!place(groupRow, run.first, run.title, m_formats[Header], run.first + run.count - 1))
            return false;
    }
    const int headerRow = m_layout.columnHeaderRow();
    for (int c = 0; c < columns; ++c) {
        if (!place(headerRow, c, m_layout.columns()[std::size_t(c)]->title, m_formats[Header]))
            return false;
    }

    std::vector<bool> money;
    for (const ColumnDef *def : m_layout.columns())
        money.push_back(ExportLayout::isMoneyColumn(*def));
    for (int r = m_layout.firstDataRow(); r < m_layout.rowCount(); ++r) {
        // Progress is reported every 2000 rows, on rows whose index is a multiple of 2000.
        if (m_tick && r % 2000 == 0)
            m_tick();
        for (int c = 0; c < columns; ++c) {
            PayrollCell cell = m_layout.cell(r, c);
            const Style style = dataStyle(r, cell);
            p.row = r;
            p.col = p.lastCol = c;
            // Money text that moneyValue cannot parse is written as plain text with the text
            // format.
            p.isNumber = cell.present && money[std::size_t(c)] && ExportLayout::moneyValue(cell.text, &p.number);
            if (p.isNumber) {
                p.format = m_moneyFormats[style];
                // Placed is reused across cells, so a number must clear the previous cell's text.
                p.text.clear();
            } else {
                p.format = m_formats[style];
                // The cell is a local copy, so its text can be moved out.
                p.text = std::move(cell.text);
            }
            if (!put(p))
                return false;
        }
    }
    return true;
}

bool ExportWriter::write(const QString &path)
{
    m_error.clear();
    // m_noBook marks a failure to create the book itself, as opposed to a failure while writing.
    m_noBook = false;
    // The book gives the formats their indexes and fonts; an .xls also holds
    // its cells in it.
    m_book = createBook(path);
    if (!m_book) {
        m_noBook = true;
        return fail(u"create excel object failed."_s);
    }
    createFormats();
    const bool ok = m_book->kind() == Book::Kind::Xlsx ? writeXlsx(path) : writeXls(path);
    // A failed path has already released the book through fail.
    if (m_book)
        m_book->release();
    m_book.reset();
    return ok;
}

bool ExportWriter::writeXls(const QString &path)
{
    Sheet *sheet = m_book->addSheet(u"kelm"_s);
    if (!sheet)
        return fail(m_book->errorMessage());
    const std::vector<double> widths = columnWidths();
    for (int c = 0; c < int(widths.size()); ++c) {
        if (!sheet->setCol(c, c, widths[std::size_t(c)]))
            return fail(m_book->errorMessage());
    }
    const bool placed = placeCells([&](const Placed &p) {
        // Placed keeps const formats while the sheet API takes non-const ones.
        Format *format = const_cast<Format *>(p.format);
        const bool written = p.isNumber ? sheet->writeNum(p.row, p.col, p.number, format)
                                        : sheet->writeStr(p.row, p.col, p.text, format);
        // A merged cell's text goes to its first column, and then the range up to lastCol is
        // merged.
        return written && (p.lastCol == p.col || sheet->setMerge(p.row, p.row, p.col, p.lastCol));
    });
    if (!placed)
        return fail(m_book->errorMessage());
    bool saved = false;
    // Saving runs on the worker thread so that this thread can keep ticking.
    runTicking([&] { saved = m_book->save(path); });
    return saved || fail(m_book->errorMessage());
}

namespace {

// Rows on their way from the thread that reads the layout to the thread that
// writes the file, a few thousand at a time, so that the two work at once and
// only a few batches are ever held.
struct CellBatch
{
    // One cell in a batch; text lives in the batch's shared byte buffer and is found by offset,
    // not by pointer.
    struct Cell
    {
        int row;
        int col;
        int lastCol; // > col: merged
        const Format *format;
        double number;
        qsizetype text; // offset of its UTF-8 in texts, −1 for a number
    };
    std::vector<Cell> cells;
    std::vector<char> texts; // each text ends with a zero byte

    void addNumber(int row, int col, double number, const Format *format)
    {
        cells.push_back({row, col, col, format, number, -1});
    }
    // The buffer first grows by the encoder's upper bound plus a terminator, then shrinks to what
    // was written. Keeping an offset stays valid when later resizes move the buffer.
    void addText(int row, int col, int lastCol, QStringView text, const Format *format, QStringEncoder &encoder)
    {
        const qsizetype offset = qsizetype(texts.size());
        texts.resize(texts.size() + std::size_t(encoder.requiredSpace(text.size())) + 1);
        char *end = encoder.appendToBuffer(texts.data() + offset, text);
        *end = '\0';
        texts.resize(std::size_t(end - texts.data()) + 1);
        cells.push_back({row, col, lastCol, format, 0, offset});
    }
};

class BatchQueue
{
public:
    // At most four batches wait at once, so memory stays bounded while the writer lags behind the
    // reader.
    static constexpr std::size_t Capacity = 4;

    // False when the writer has stopped; waits while the queue is full,
    // calling tick every few dozen milliseconds.
    bool push(CellBatch &&batch, const std::function<void()> &tick)
    {
        std::unique_lock lock(m_mutex);
        // With a tick, the wait wakes every 30 ms and runs tick with the lock released, so the
        // writer can pop while the tick runs.
        while (!m_stopped && m_batches.size() >= Capacity) {
            if (tick) {
                m_changed.wait_for(lock, std::chrono::milliseconds(30));
                lock.unlock();
                tick();
                lock.lock();
            } else {
                m_changed.wait(lock);
            }
        }
        if (m_stopped)
            return false;
        m_batches.push_back(std::move(batch));
        m_changed.notify_all();
        return true;
    }
    // No more batches will come.
    void close()
    {
        const std::lock_guard lock(m_mutex);
        m_closed = true;
        m_changed.notify_all();
    }
    // The writer gives up: nothing more is taken.
    void stop()
    {
        const std::lock_guard lock(m_mutex);
        m_stopped = true;
        m_changed.notify_all();
    }
    // The next batch, or false once the queue is closed and empty.
    bool pop(CellBatch *batch)
    {
        std::unique_lock lock(m_mutex);
        // Batches left after close are still handed out; only an empty, closed queue ends the
        // writer's loop.
        m_changed.wait(lock, [&] { return !m_batches.empty() || m_closed; });
        if (m_batches.empty())
            return false;
        *batch = std::move(m_batches.front());
        m_batches.pop_front();
        // Wakes a reader waiting in push for room.
        m_changed.notify_all();
        return true;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<CellBatch> m_batches;
    bool m_closed = false;
    bool m_stopped = false;
};

} // namespace

bool ExportWriter::writeXlsx(const QString &path)
{
    // A batch is sent at the first cell of a new row once it holds 50000 cells: with 30 columns,
    // after 1667 rows, which is 50010 cells.
    static constexpr std::size_t BatchCells = 50000;
    const std::vector<double> widths = columnWidths();
    XlsxSheetStream stream(*m_book);
    BatchQueue queue;
    // Atomic because the reader thread sets it and the writer thread reads it.
    std::atomic<bool> placedAll = false;
    bool written = false;
    QString error;
    runTicking(
        [&] {
            const auto fill = [&] {
                for (int c = 0; c < int(widths.size()); ++c) {
                    if (!stream.setColumn(c, c, widths[std::size_t(c)]))
                        return false;
                }
                CellBatch batch;
                // Pops until the reader closes the queue; the column widths are set before any
                // cell.
                while (queue.pop(&batch)) {
                    for (const CellBatch::Cell &cell : batch.cells) {
                        const char *text = cell.text < 0 ? nullptr : batch.texts.data() + cell.text;
                        const bool ok = !text                    ? stream.writeNum(cell.row, cell.col, cell.number, cell.format)
                                        : cell.lastCol > cell.col ? stream.mergeRow(cell.row, cell.col, cell.lastCol, text, cell.format)
                                                                  : stream.writeStr(cell.row, cell.col, text, cell.format);
                        if (!ok)
                            return false;
                    }
                }
                // A reader that stopped half way (it failed or threw) leaves
                // the file unfinished, and the destination as it was.
                return placedAll.load();
            };
            // However the writing ends, a reader waiting for room goes on.
            const auto stop = qScopeGuard([&] { queue.stop(); });
            // stream.write drives fill and reports failure through error.
            written = stream.write(path, u"kelm"_s, fill, &error);
        },
        [&] {
            // Meanwhile this thread reads the layout; however that ends, the
            // writer learns that no more rows come.
            const auto close = qScopeGuard([&] { queue.close(); });
            QStringEncoder encoder(QStringEncoder::Utf8);
            CellBatch batch;
            int batchRow = -1;
            placedAll = placeCells([&](const Placed &p) {
                // A batch ends with a whole row.
                if (p.row != batchRow && batch.cells.size() >= BatchCells) {
                    if (!queue.push(std::move(batch), m_tick))
                        return false;
                    // A moved-from batch is reset to a known empty state before it is filled
                    // again.
                    batch = {};
                }
                batchRow = p.row;
                if (p.isNumber)
                    batch.addNumber(p.row, p.col, p.number, p.format);
                else
                    batch.addText(p.row, p.col, p.lastCol, p.text, p.format, encoder);
                return true;
            }) && queue.push(std::move(batch), m_tick);
        });
    return written || fail(error);
}

// Runs work on a new thread and meanwhile on this one, then ticks every 30 ms until work is done;
// with no tick it just joins.
void ExportWriter::runTicking(const std::function<void()> &work, const std::function<void()> &meanwhile)
{
    std::promise<void> done;
    std::future<void> finished = done.get_future();
    std::thread thread([&] {
        try {
            work();
            done.set_value();
        } catch (...) {
            done.set_exception(std::current_exception());
        }
    });
    // An exception on either thread (memory running out) reaches the caller
    // once the other thread has ended.
    std::exception_ptr failure;
    try {
        if (meanwhile)
            meanwhile();
    } catch (...) {
        failure = std::current_exception();
    }
    while (m_tick && finished.wait_for(std::chrono::milliseconds(30)) != std::future_status::ready)
        m_tick();
    // The thread must be joined before any exception leaves this function, because destroying a
    // joinable std::thread ends the program, and the lambda refers to locals here.
    thread.join();
    // An exception from meanwhile is thrown first; one from work arrives through finished.get().
    if (failure)
        std::rethrow_exception(failure);
    finished.get();
}

// Builds a writer for one export and copies its message out when the write fails and a place for
// it is given.
bool ExportWriter::write(const ExportLayout &layout, const QString &path, QString *error, int exportScope)
{
    ExportWriter writer(layout, exportScope);
    const bool ok = writer.write(path);
    if (!ok && error)
        *error = writer.errorMessage();
    return ok;
}
