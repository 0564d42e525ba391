/*
 * Saves a Book as an .xlsx package through libxlsxwriter, then reopens the written zip with libgsf
 * and checks that every part is complete. XlsxWriterBackend::write picks whole-book or
 * constant-memory mode, turns the book's formats into library formats, writes each sheet's
 * columns, merged areas and cells, and closes the workbook. XlsxSheetStream takes the same path
 * for one sheet, but its cells come from a caller's fill() into a temporary file that is replaced
 * atomically. Both close through closeWorkbook, which turns on a faster deflate level for this
 * thread only while the zip is being written.
 */
#include "xlsxwriterbackend.h"

#include "atomicsave.h"
#include "book.h"
#include "gsfsupport.h"

#include <QFile>

#include <gsf/gsf-infile-zip.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <xlsxwriter.h>
#include <zlib.h>

#include <algorithm>

#include <dlfcn.h>

using namespace Qt::StringLiterals;

namespace {
// Set while this thread writes a package.
thread_local bool fastDeflate = false;
} // namespace

// libxlsxwriter compresses every part at zlib's default level, which spends
// three times as long as the fastest level for a file a fifth smaller; on a
// payroll of 200,000 rows that was over a third of the save. Its zip
// code asks zlib through this function, so while a package is written the
// default level is swapped for the fastest one; other callers are untouched.
extern "C" int deflateInit2_(z_streamp stream, int level, int method, int windowBits, int memLevel, int strategy,
                             const char *version, int streamSize)
{
    using Init = int (*)(z_streamp, int, int, int, int, int, const char *, int);
    // RTLD_NEXT finds the next definition in library search order, that is zlib's own, so this
    // wrapper does not call itself; the lookup runs once, on the first call.
    static const Init zlibInit = reinterpret_cast<Init>(dlsym(RTLD_NEXT, "deflateInit2_"));
    // Without zlib's function, deflate fails with a zlib error code instead of calling a null
    // pointer.
    if (!zlibInit)
        return Z_VERSION_ERROR;
    // Only the default level is replaced, so a caller that asks for an explicit level keeps it
    // even while a package is being written.
    if (fastDeflate && level == Z_DEFAULT_COMPRESSION)
        level = Z_BEST_SPEED;
    return zlibInit(stream, level, method, windowBits, memLevel, strategy, version, streamSize);
}

namespace workbook {

namespace {

QString describe(lxw_error error)
{
    return QString::fromUtf8(lxw_strerror(error));
}

// Returns true after setting *error to "what：library message"; on success *error is left as it
// was.
bool failed(lxw_error result, const QString &what, QString *error)
{
    if (result == LXW_NO_ERROR)
        return false;
    *error = u"%1：%2"_s.arg(what, describe(result));
    return true;
}

// True when an XML part ends with the end tag of its root element.
bool partComplete(GsfInput *part)
{
    // head keeps at least the first 1024 bytes, enough to find the root tag after the XML
    // declaration; tail keeps only the last 512 bytes, so a large part is never held whole.
    QByteArray head, tail;
    guint8 buffer[65536];
    gsf_off_t left = gsf_input_size(part);
    while (left > 0) {
        const gsf_off_t n = std::min<gsf_off_t>(left, sizeof buffer);
        // A short or failed read counts as an incomplete part.
        if (!gsf_input_read(part, size_t(n), buffer))
            return false;
        if (head.size() < 1024)
            head.append(reinterpret_cast<const char *>(buffer), qsizetype(n));
        tail.append(reinterpret_cast<const char *>(buffer), qsizetype(n));
        tail = tail.right(512);
        left -= n;
    }
    // Skips "<?" and "<!" tags (declarations and comments) to reach the root element's start tag;
    // e.g. "<?xml …?><worksheet xmlns=…>" gives the root "worksheet", and the part must then end
    // with "</worksheet>".
    qsizetype open = head.indexOf('<');
    while (open >= 0 && open + 1 < head.size() && (head[open + 1] == '?' || head[open + 1] == '!'))
        open = head.indexOf('<', open + 1);
    if (open < 0)
        return false;
    qsizetype end = open + 1;
    while (end < head.size() && !QByteArrayView(" \t\r\n/>").contains(head[end]))
        ++end;
    const QByteArray root = head.mid(open + 1, end - open - 1);
    const QByteArray trimmed = tail.trimmed();
    // A self-closing root is accepted only when head holds at most two '<', e.g. "<?xml
    // …?><Types/>".
    return trimmed.endsWith("</" + root + '>') || (trimmed.endsWith("/>") && head.count('<') <= 2);
}

bool packageComplete(GsfInfile *dir)
{
    for (int i = 0; i < gsf_infile_num_children(dir); ++i) {
        GsfInputPtr child(gsf_infile_child_by_index(dir, i));
        if (!child)
            return false;
        // A child that reports a child count is walked as a folder; every other child must be a
        // complete XML part.
        if (GSF_IS_INFILE(child.get()) && gsf_infile_num_children(GSF_INFILE(child.get())) >= 0) {
            if (!packageComplete(GSF_INFILE(child.get())))
                return false;
        } else if (!partComplete(child.get())) {
            return false;
        }
    }
    return true;
}

// libxlsxwriter writes the parts to temporary files first and does not check
// those writes: with the temporary folder full it reports success for a
// package whose parts are cut off. Every part must therefore end with its
// root element's end tag (and the zip must have its directory, written last).
bool verifyPackage(const QString &path, QString *error)
{
    initGsf();
    GsfInputPtr input(gsf_input_stdio_new(QFile::encodeName(path).constData(), nullptr));
    GsfInfilePtr zip(input ? gsf_infile_zip_new(input.get(), nullptr) : nullptr);
    // A zip with no entries, or one libgsf cannot open, counts as incomplete.
    if (zip && gsf_infile_num_children(zip.get()) > 0 && packageComplete(zip.get()))
        return true;
    *error = u"写入 .xlsx 文件失败：文件不完整（磁盘已满？）"_s;
    return false;
}

// The library's formats for the book's, in the same order.
bool addFormats(lxw_workbook *workbook, const Book &book, std::vector<lxw_format *> *formats, QString *error)
{
    // m_formats[i] must stand for book.format(i), because format() and XlsxSheetStream map a
    // book's format index or pointer through this order.
    formats->clear();
    for (int i = 0; i < book.formatCount(); ++i) {
        const Format *source = book.format(i);
        lxw_format *f = workbook_add_format(workbook);
        if (!f) {
            *error = u"无法创建单元格格式"_s;
            return false;
        }
        if (const Font *font = source->font()) {
            format_set_font_name(f, font->name().toUtf8().constData());
            format_set_font_size(f, font->size());
            if (font->bold())
                format_set_bold(f);
            if (font->italic())
                format_set_italic(f);
            if (font->underline() != Underline::None)
                format_set_underline(f, font->underline() == Underline::Double ? LXW_UNDERLINE_DOUBLE
                                                                                : LXW_UNDERLINE_SINGLE);
            if (font->strikeOut())
                format_set_font_strikeout(f);
        }
        const int id = source->numFormat();
        // Ids from 164 up are the workbook's own codes, so their text is written; lower ids are
        // built-in formats passed by number, and id 0 (General) needs no call.
        if (id >= 164) {
            const QString code = book.numFormatCode(id);
            if (!code.isEmpty())
                format_set_num_format(f, code.toUtf8().constData());
        } else if (id > 0) {
            format_set_num_format_index(f, quint8(id));
        }
        if (source->alignH() != AlignH::General)
            format_set_align(f, quint8(source->alignH()));
        switch (source->alignV()) {
        case AlignV::Top:
            format_set_align(f, LXW_ALIGN_VERTICAL_TOP);
            break;
        case AlignV::Center:
            format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
            break;
        case AlignV::Justify:
            format_set_align(f, LXW_ALIGN_VERTICAL_JUSTIFY);
            break;
        case AlignV::Distributed:
            format_set_align(f, LXW_ALIGN_VERTICAL_DISTRIBUTED);
            break;
        case AlignV::Bottom:
            break; // the default
        }
        format_set_left(f, quint8(source->borderLeft()));
        format_set_right(f, quint8(source->borderRight()));
        format_set_top(f, quint8(source->borderTop()));
        format_set_bottom(f, quint8(source->borderBottom()));
        if (source->fillPattern() != FillPattern::None) {
            format_set_pattern(f, quint8(source->fillPattern()));
            // The colour the index has in the standard palette, so that the
            // .xlsx shows what the .xls shows.
            if (source->patternForegroundColor() != Format::AutomaticColor)
                format_set_fg_color(f, paletteColor(source->patternForegroundColor()));
        }
        formats->push_back(f);
    }
    return true;
}

// Closing writes the file and frees the workbook, also after a failure;
// a file that was written is then checked for completeness.
bool closeWorkbook(lxw_workbook *workbook, const QString &path, bool ok, QString *error)
{
    // workbook_close is where the zip is compressed and written; fastDeflate is thread_local, so
    // deflate calls from other threads keep their level.
    fastDeflate = true;
    const lxw_error closed = workbook_close(workbook);
    fastDeflate = false;
    // After an earlier failure the close result is ignored, so the first error message is the one
    // kept and the file is not verified.
    if (ok && failed(closed, u"写入 .xlsx 文件失败"_s, error))
        ok = false;
    return ok && verifyPackage(path, error);
}

lxw_workbook *openWorkbook(const QString &path, bool constantMemory, QString *error)
{
    lxw_workbook_options options{};
    options.constant_memory = constantMemory ? LXW_TRUE : LXW_FALSE;
    // Zip64 lets the package pass zip's 4 GiB and 65,535-entry limits.
    options.use_zip64 = LXW_TRUE;
    const QByteArray name = QFile::encodeName(path);
    lxw_workbook *workbook = workbook_new_opt(name.constData(), &options);
    if (!workbook)
        *error = u"无法创建 .xlsx 工作簿"_s;
    return workbook;
}

lxw_worksheet *addWorksheet(lxw_workbook *workbook, const QString &name, QString *error)
{
    const QByteArray utf8 = name.toUtf8();
    // Validating first gives an error that names the rejected sheet.
    if (failed(workbook_validate_sheet_name(workbook, utf8.constData()), u"工作表名称无效“%1”"_s.arg(name), error))
        return nullptr;
    lxw_worksheet *worksheet = workbook_add_worksheet(workbook, utf8.constData());
    if (!worksheet)
        *error = u"无法创建工作表“%1”"_s.arg(name);
    return worksheet;
}

} // namespace

bool XlsxWriterBackend::useConstantMemory() const
{
    // Row by row, a merged area must lie in one row: the library writes the
    // area's cells when it is set, and a row once left cannot be written to.
    std::size_t cells = 0;
    for (int s = 0; s < m_book.sheetCount(); ++s) {
        const Sheet *sheet = m_book.getSheet(s);
        cells += sheet->cells().size();
        // A merged area over several rows turns row-by-row mode off for the whole book.
        for (const auto &m : sheet->merges()) {
            if (m.rowFirst != m.rowLast)
                return false;
        }
    }
    // Counted over all sheets: two sheets of 60,000 cells each give 120,000 > 100,000, so constant
    // memory is used if no merge spans rows.
    return cells > ConstantMemoryCells;
}

bool XlsxWriterBackend::write(const QString &path, QString *error)
{
    // The mode also decides in writeSheet when merged areas are set.
    const bool rowByRow = useConstantMemory();
    lxw_workbook *workbook = openWorkbook(path, rowByRow, error);
    if (!workbook)
        return false;
    bool ok = addFormats(workbook, m_book, &m_formats, error);
    for (int s = 0; ok && s < m_book.sheetCount(); ++s)
        ok = writeSheet(workbook, *m_book.getSheet(s), rowByRow, error);
    // Closing runs after a failure too, so the workbook is always freed.
    return closeWorkbook(workbook, path, ok, error);
}

lxw_format *XlsxWriterBackend::format(quint32 index) const
{
    // Formats are indexed in the book's order, as addFormats built them.
    return index == Sheet::NoFormat ? nullptr : m_formats[index];
}

bool XlsxWriterBackend::writeSheet(lxw_workbook *workbook, const Sheet &sheet, bool rowByRow, QString *error)
{
    lxw_worksheet *worksheet = addWorksheet(workbook, sheet.name(), error);
    if (!worksheet)
        return false;
    for (const Sheet::ColSetting &c : sheet.colSettings()) {
        lxw_row_col_options options{};
        options.hidden = c.hidden ? LXW_TRUE : LXW_FALSE;
        if (failed(worksheet_set_column_opt(worksheet, lxw_col_t(c.first), lxw_col_t(c.last), c.width, format(c.xf),
                                            &options),
                   u"无法设置列宽"_s, error))
            return false;
    }

    // Merged areas are set before the cells of their first row, with the
    // text and format of their top-left cell, which the library also gives
    // the rest of the area.
    std::vector<Sheet::Merge> merges = sheet.merges();
    // A stable sort keeps merges with the same first row in the sheet's order.
    std::stable_sort(merges.begin(), merges.end(),
                     [](const Sheet::Merge &a, const Sheet::Merge &b) { return a.rowFirst < b.rowFirst; });
    const auto mergeArea = [&](const Sheet::Merge &m) {
        const QByteArray text = sheet.readStr(m.rowFirst, m.colFirst).toUtf8();
        const Format *topLeft = sheet.cellFormat(m.rowFirst, m.colFirst);
        // The book index of the top-left cell's format picks the library format built for it.
        lxw_format *f = topLeft ? format(m_book.formatIndex(topLeft)) : nullptr;
        return !failed(worksheet_merge_range(worksheet, lxw_row_t(m.rowFirst), lxw_col_t(m.colFirst),
                                             lxw_row_t(m.rowLast), lxw_col_t(m.colLast), text.constData(), f),
                       u"无法合并单元格（第 %1 行第 %2 列起）"_s.arg(m.rowFirst + 1).arg(m.colFirst + 1), error);
    };
    std::size_t nextMerge = 0;
    // Outside row-by-row mode every area is set before any cell, and the loop below then finds no
    // merges left.
    if (!rowByRow) {
        for (; nextMerge < merges.size(); ++nextMerge) {
            if (!mergeArea(merges[nextMerge]))
                return false;
        }
    }
    const auto &cells = sheet.cells();
    for (std::size_t i = 0; i < cells.size(); ++i) {
        // In row-by-row mode each area is set just before the first cell whose row is at or past
        // the area's row; with areas at rows 3 and 7 and cells in rows 0 to 5, the row-3 area
        // precedes the first row-3 cell and the row-7 area is set after the cells.
        while (nextMerge < merges.size() && merges[nextMerge].rowFirst <= int(cells[i].row)) {
            if (!mergeArea(merges[nextMerge++]))
                return false;
        }
        if (!writeCell(worksheet, sheet, i, error))
            return false;
    }
    // Areas below the last cell's row are set here.
    for (; nextMerge < merges.size(); ++nextMerge) {
        if (!mergeArea(merges[nextMerge]))
            return false;
    }
    return true;
}

bool XlsxWriterBackend::writeCell(lxw_worksheet *worksheet, const Sheet &sheet, std::size_t index, QString *error)
{
    const Sheet::Cell &c = sheet.cells()[index];
    const lxw_row_t row = c.row;
    const lxw_col_t col = c.col;
    lxw_format *f = format(c.xf);
    lxw_error result = LXW_NO_ERROR;
    switch (CellType(c.type)) {
    case CellType::String: {
        // An empty text becomes a blank cell: .xlsx files have no empty strings.
        const QString text = m_book.string(c.str);
        // requiredSpace is an upper bound for the UTF-8 length; the extra byte holds the
        // terminating NUL the library reads up to; m_utf8 keeps its size between cells.
        m_utf8.resize(m_encoder.requiredSpace(text.size()) + 1);
        char *end = m_encoder.appendToBuffer(m_utf8.data(), text);
        *end = '\0';
        result = worksheet_write_string(worksheet, row, col, m_utf8.constData(), f);
        break;
    }
    case CellType::Number:
        result = worksheet_write_number(worksheet, row, col, c.num, f);
        break;
    case CellType::Boolean:
        result = worksheet_write_boolean(worksheet, row, col, c.small, f);
        break;
    case CellType::Error:
        // Error values are written as their text, as string cells.
        result = worksheet_write_string(worksheet, row, col, errorText(ErrorType(c.small)).toUtf8().constData(), f);
        break;
    // Empty and blank cells are both written as blank cells so their format is kept.
    case CellType::Empty:
    case CellType::Blank:
        result = worksheet_write_blank(worksheet, row, col, f);
        break;
    }
    if (result == LXW_NO_ERROR)
        return true;
    return !failed(result, u"无法写入第 %1 行第 %2 列"_s.arg(row + 1).arg(col + 1), error);
}

bool XlsxSheetStream::write(const QString &path, const QString &sheetName, const std::function<bool()> &fill,
                            QString *error)
{
    m_error.clear();
    // Runs on the temporary path that saveAtomically gives; a false return leaves the existing
    // file at path in place.
    const auto writeTemp = [&](const QString &tempPath, QString *e) {
        lxw_workbook *workbook = openWorkbook(tempPath, true, e);
        if (!workbook)
            return false;
        std::vector<lxw_format *> formats;
        bool ok = addFormats(workbook, m_book, &formats, e);
        m_formats.clear();
        for (std::size_t i = 0; ok && i < formats.size(); ++i)
            m_formats.emplace(m_book.format(int(i)), formats[i]);
        m_sheet = ok ? addWorksheet(workbook, sheetName, e) : nullptr;
        ok = ok && m_sheet;
        // fill() may only write while m_sheet is set; its own message, if any, is preferred over
        // the generic one.
        if (ok && !fill()) {
            *e = m_error.isEmpty() ? u"写入 .xlsx 文件失败"_s : m_error;
            ok = false;
        }
        // m_sheet is cleared before closing, so calls after fill() returns fail.
        m_sheet = nullptr;
        return closeWorkbook(workbook, tempPath, ok, e);
    };
    const bool ok = saveAtomically(path, writeTemp, error);
    // The library formats belong to the workbook, which closing frees, so the map is emptied.
    m_formats.clear();
    return ok;
}

bool XlsxSheetStream::format(const Format *format, lxw_format **out)
{
    *out = nullptr;
    // No format means a cell without one, which is not a failure.
    if (!format)
        return true;
    const auto found = m_formats.find(format);
    if (found == m_formats.end()) {
        m_error = u"格式不属于这个工作簿"_s;
        return false;
    }
    *out = found->second;
    return true;
}

bool XlsxSheetStream::check(int result, int row, int col)
{
    if (result == LXW_NO_ERROR)
        return true;
    m_error = u"无法写入第 %1 行第 %2 列：%3"_s.arg(row + 1).arg(col + 1).arg(describe(lxw_error(result)));
    return false;
}

bool XlsxSheetStream::setColumn(int first, int last, double width)
{
    // Outside fill() this returns false without setting a message.
    if (!m_sheet)
        return false;
    return !failed(worksheet_set_column(m_sheet, lxw_col_t(first), lxw_col_t(last), width, nullptr),
                   u"无法设置列宽"_s, &m_error);
}

bool XlsxSheetStream::writeStr(int row, int col, const char *utf8, const Format *f)
{
    lxw_format *lf = nullptr;
    // Checks run in order: no sheet, then a format of another book (with a message), then the
    // library's result.
    return m_sheet && format(f, &lf)
           && check(worksheet_write_string(m_sheet, lxw_row_t(row), lxw_col_t(col), utf8, lf), row, col);
}

bool XlsxSheetStream::writeNum(int row, int col, double value, const Format *f)
{
    lxw_format *lf = nullptr;
    return m_sheet && format(f, &lf)
           && check(worksheet_write_number(m_sheet, lxw_row_t(row), lxw_col_t(col), value, lf), row, col);
}

bool XlsxSheetStream::mergeRow(int row, int colFirst, int colLast, const char *utf8, const Format *f)
{
    // A single column or a reversed range is written as one plain cell: mergeRow(2, 4, 4, …)
    // becomes writeStr(2, 4, …).
    if (colLast <= colFirst)
        return writeStr(row, colFirst, utf8, f);
    lxw_format *lf = nullptr;
    // A failure is reported at the area's first column.
    return m_sheet && format(f, &lf)
           && check(worksheet_merge_range(m_sheet, lxw_row_t(row), lxw_col_t(colFirst), lxw_row_t(row),
                                          lxw_col_t(colLast), utf8, lf),
                    row, colFirst);
}

} // namespace workbook
