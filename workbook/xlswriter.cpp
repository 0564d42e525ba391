#include "xlswriter.h"

#include "book.h"
#include "gsfsupport.h"

#include <QFile>

#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

using namespace Qt::StringLiterals;

namespace workbook {

namespace {

// Record types of what we write.
enum : quint16 {
    RecEof = 0x000A,
    RecCodePage = 0x0042,
    RecDateMode = 0x0022,
    RecWindow1 = 0x003D,
    RecFont = 0x0031,
    RecFormat = 0x041E,
    RecXf = 0x00E0,
    RecStyle = 0x0293,
    RecBoundSheet = 0x0085,
    RecBof = 0x0809,
    RecColInfo = 0x007D,
    RecDimensions = 0x0200,
    RecRow = 0x0208,
    RecLabelSst = 0x00FD,
    RecNumber = 0x0203,
    RecBlank = 0x0201,
    RecBoolErr = 0x0205,
    RecWindow2 = 0x023E,
    RecMergedCells = 0x00E5,
};

// XF indexes: Excel wants fifteen style XFs and the default cell XF before
// any of its own; the book's formats follow.
const quint16 DefaultCellXf = 15;
const quint16 FirstBookXf = 16;
// Font indexes skip 4, which BIFF never uses; four default fonts fill 0 to 3.
const int FirstBookFont = 5;
const int MergesPerRecord = 1026;
const quint8 AutoColor = 64;

} // namespace

bool XlsWriter::prepare(QString *error)
{
    for (int s = 0; s < m_book.sheetCount(); ++s) {
        const Sheet *sheet = m_book.getSheet(s);
        if (sheet->lastRow() >= MaxRows) {
            *error = u"工作表“%1”有 %2 行，超过了 .xls 文件的上限 %3 行；请保存为 .xlsx 文件"_s.arg(sheet->name())
                             .arg(sheet->lastRow() + 1)
                             .arg(MaxRows);
            return false;
        }
        int lastCol = sheet->lastCol();
        for (const auto &m : sheet->merges())
            lastCol = std::max(lastCol, m.colLast);
        for (const auto &c : sheet->colSettings())
            lastCol = std::max(lastCol, c.last);
        int lastRow = -1;
        for (const auto &m : sheet->merges())
            lastRow = std::max(lastRow, m.rowLast);
        if (lastCol >= MaxCols) {
            *error = u"工作表“%1”用到第 %2 列，超过了 .xls 文件的上限 %3 列；请保存为 .xlsx 文件"_s.arg(sheet->name())
                             .arg(lastCol + 1)
                             .arg(MaxCols);
            return false;
        }
        if (lastRow >= MaxRows) {
            *error = u"工作表“%1”的合并区域到第 %2 行，超过了 .xls 文件的上限 %3 行；请保存为 .xlsx 文件"_s
                             .arg(sheet->name())
                             .arg(lastRow + 1)
                             .arg(MaxRows);
            return false;
        }
    }
    if (m_book.formatCount() > MaxFormats) {
        *error = u"工作簿有 %1 种单元格格式，超过了 .xls 文件的上限 %2 种"_s.arg(m_book.formatCount()).arg(MaxFormats);
        return false;
    }
    if (m_book.fontCount() > MaxFonts) {
        *error = u"工作簿有 %1 种字体，超过了 .xls 文件的上限 %2 种"_s.arg(m_book.fontCount()).arg(MaxFonts);
        return false;
    }
    for (int i = 0; i < m_book.fontCount(); ++i) {
        if (m_book.font(i)->name().size() > 255) {
            *error = u"字体名称太长：%1"_s.arg(m_book.font(i)->name().left(40));
            return false;
        }
    }
    return collectStrings(error);
}

namespace {

quint32 textHash(QStringView text)
{
    // FNV-1a over the UTF-16 units, then a final mix for the table's low bits.
    quint32 h = 2166136261u;
    for (QChar c : text)
        h = (h ^ c.unicode()) * 16777619u;
    h ^= h >> 16;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    return h;
}

} // namespace

// The string table holds each distinct text once, in the order the cells
// first use them; cells point at it through m_sstIndex. A payroll has more
// than a million texts, so the table is found through an open-addressing
// hash of its own rather than a general-purpose map.
bool XlsWriter::collectStrings(QString *error)
{
    constexpr quint32 Unseen = 0xFFFFFFFFu;
    std::size_t uses = 0;
    quint32 maxIndex = 0;
    for (int s = 0; s < m_book.sheetCount(); ++s) {
        for (const Sheet::Cell &c : m_book.getSheet(s)->cells()) {
            if (c.type == quint8(CellType::String)) {
                ++uses;
                maxIndex = std::max<quint32>(maxIndex, c.str);
            }
        }
    }
    m_stringUses = quint32(uses);
    m_sstIndex.assign(uses ? std::size_t(maxIndex) + 1 : 0, Unseen);
    m_table.reserve(uses);
    std::size_t capacity = 16;
    while (capacity < uses + uses / 2) // at most two thirds full: small enough to stay in the cache
        capacity *= 2;
    struct Slot
    {
        quint32 hash;
        quint32 entry; // position in m_table, Unseen when free
    };
    std::vector<Slot> table(capacity, Slot{0, Unseen});
    const std::size_t mask = capacity - 1;

    for (int s = 0; s < m_book.sheetCount(); ++s) {
        for (const Sheet::Cell &c : m_book.getSheet(s)->cells()) {
            if (c.type != quint8(CellType::String) || m_sstIndex[c.str] != Unseen)
                continue;
            const QString text = m_book.string(c.str);
            if (text.size() > Sheet::MaxTextLength) {
                *error = u"有一个单元格的文字超过 %1 个字符，.xls 文件存不下"_s.arg(Sheet::MaxTextLength);
                return false;
            }
            const quint32 hash = textHash(text);
            std::size_t i = hash & mask;
            while (table[i].entry != Unseen
                   && (table[i].hash != hash || m_book.string(m_table[table[i].entry]) != text))
                i = (i + 1) & mask;
            if (table[i].entry == Unseen) {
                table[i] = {hash, quint32(m_table.size())};
                m_table.push_back(c.str);
                m_tableChars += quint64(text.size());
            }
            m_sstIndex[c.str] = table[i].entry;
        }
    }
    return true;
}

bool XlsWriter::write(const QString &path, QString *error)
{
    for (int i = 0; i < m_book.fontCount(); ++i)
        m_fontIndex.insert(m_book.font(i), FirstBookFont + i);

    // Room for the whole stream at once: cell records, the string table (at
    // most two bytes a character and three of header a string) and the rest.
    std::size_t cells = 0;
    for (int s = 0; s < m_book.sheetCount(); ++s)
        cells += m_book.getSheet(s)->cells().size();
    m_out.reserve(qsizetype(std::min<quint64>(quint64(cells) * 20 + m_tableChars * 2 + m_table.size() * 3 + (1 << 20),
                                              quint64(1) << 31)));
    std::vector<qsizetype> sheetOffsetFields;
    writeGlobals(&sheetOffsetFields);
    for (int s = 0; s < m_book.sheetCount(); ++s) {
        m_out.patchU32(sheetOffsetFields[std::size_t(s)], quint32(m_out.size()));
        writeSheet(*m_book.getSheet(s));
    }
    if (m_out.size() > qsizetype(0x7FFFFFFF)) {
        *error = u"工作簿太大，.xls 文件存不下"_s;
        return false;
    }

    initGsf();
    FILE *file = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!file) {
        *error = u"无法写入文件：%1"_s.arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    GError *gerror = nullptr;
    // The stdio output owns the FILE from here and closes it.
    GsfOutput *output = gsf_output_stdio_new_FILE(QFile::encodeName(path).constData(), file, FALSE);
    if (!output) {
        std::fclose(file);
        *error = u"无法写入文件"_s;
        return false;
    }
    GsfOutfile *ole = gsf_outfile_msole_new(output);
    GsfOutput *stream = ole ? gsf_outfile_new_child(ole, "Workbook", FALSE) : nullptr;
    bool ok = stream != nullptr;
    if (ok) {
        ok = gsf_output_write(stream, gsize(m_out.size()), reinterpret_cast<const guint8 *>(m_out.data()));
        ok = gsf_output_close(stream) && ok;
    }
    if (stream)
        g_object_unref(stream);
    if (ole) {
        ok = gsf_output_close(GSF_OUTPUT(ole)) && ok;
        g_object_unref(ole);
    }
    if (const GError *e = gsf_output_error(output))
        ok = false, gerror = g_error_copy(e);
    ok = (gsf_output_is_closed(output) || gsf_output_close(output)) && ok;
    g_object_unref(output);
    if (!ok) {
        *error = u"写入文件失败：%1"_s.arg(gerror ? QString::fromUtf8(gerror->message) : u"磁盘已满或不可写"_s);
        if (gerror)
            g_error_free(gerror);
        return false;
    }
    return true;
}

void XlsWriter::writeBof(quint16 kind)
{
    m_out.begin(RecBof);
    m_out.u16(0x0600); // BIFF8
    m_out.u16(kind);
    m_out.u16(0x0DBB); // build and year of the application that wrote it
    m_out.u16(0x07CC);
    m_out.u32(0);
    m_out.u32(0x06); // lowest version that reads the file
    m_out.end();
}

void XlsWriter::writeEof()
{
    m_out.begin(RecEof);
    m_out.end();
}

void XlsWriter::writeGlobals(std::vector<qsizetype> *sheetOffsetFields)
{
    writeBof(0x0005);

    m_out.begin(RecCodePage); // CODEPAGE: every string is Unicode
    m_out.u16(1200);
    m_out.end();

    m_out.begin(RecWindow1); // WINDOW1: the workbook window, first sheet active
    m_out.u16(0);
    m_out.u16(0);
    m_out.u16(0x4000);
    m_out.u16(0x2000);
    m_out.u16(0x0038);
    m_out.u16(0);
    m_out.u16(0);
    m_out.u16(1);
    m_out.u16(0x0258);
    m_out.end();

    m_out.begin(RecDateMode); // DATEMODE: the 1900 date system
    m_out.u16(0);
    m_out.end();

    for (int i = 0; i < 4; ++i)
        writeFont(200, false, false, 0, false, u"Arial"_s);
    for (int i = 0; i < m_book.fontCount(); ++i) {
        const Font *f = m_book.font(i);
        writeFont(f->size() * 20, f->bold(), f->italic(), int(f->underline()), f->strikeOut(), f->name());
    }
    writeNumberFormats();
    writeStyleXfs();
    for (int i = 0; i < m_book.formatCount(); ++i)
        writeCellXf(m_book.format(i));

    m_out.begin(RecStyle); // STYLE: the built-in style "Normal" on XF 0
    m_out.u16(0x8000);
    m_out.u8(0);
    m_out.u8(0xFF);
    m_out.end();

    for (int s = 0; s < m_book.sheetCount(); ++s) {
        m_out.begin(RecBoundSheet); // BOUNDSHEET8: the sheet's name and where it starts
        sheetOffsetFields->push_back(m_out.size());
        m_out.u32(0);
        m_out.u8(0); // visible
        m_out.u8(0); // worksheet
        m_out.unicodeString(m_book.getSheet(s)->name(), 1);
        m_out.end();
    }

    m_out.sharedStrings([this](std::size_t i) { return m_book.string(m_table[i]); }, m_table.size(), m_stringUses);
    writeEof();
}

// FONT: height in twips, weight, style and name.
void XlsWriter::writeFont(int height, bool bold, bool italic, int underline, bool strikeOut, const QString &name)
{
    m_out.begin(RecFont);
    m_out.u16(quint16(height));
    // Bit 0 repeats the weight for readers of older files.
    m_out.u16(quint16((bold ? 0x01 : 0) | (italic ? 0x02 : 0) | (strikeOut ? 0x08 : 0)));
    m_out.u16(0x7FFF); // automatic colour
    m_out.u16(bold ? 700 : 400);
    m_out.u16(0); // no super- or subscript
    m_out.u8(quint8(underline));
    m_out.u8(0); // family
    m_out.u8(1); // default character set
    m_out.u8(0);
    m_out.unicodeString(name, 1);
    m_out.end();
}

// FORMAT: the codes of the number formats that are the book's own.
void XlsWriter::writeNumberFormats()
{
    std::vector<int> ids;
    for (int i = 0; i < m_book.formatCount(); ++i) {
        const int id = m_book.format(i)->numFormat();
        if (id >= 164 && !m_book.numFormatCode(id).isEmpty())
            ids.push_back(id);
    }
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    for (int id : ids) {
        const QString code = m_book.numFormatCode(id).left(255);
        m_out.begin(RecFormat);
        m_out.u16(quint16(id));
        m_out.unicodeString(code, 2);
        m_out.end();
    }
}

// XF 0 to 15: the style XFs Excel expects and the default cell format.
void XlsWriter::writeStyleXfs()
{
    for (int i = 0; i <= 15; ++i) {
        const bool cell = i == DefaultCellXf;
        m_out.begin(RecXf);
        m_out.u16(0); // font 0
        m_out.u16(0); // general
        m_out.u16(cell ? 0x0001 : 0xFFF5); // locked; a style XF has no parent
        m_out.u8(0x20); // bottom aligned
        m_out.u8(0);
        m_out.u8(0);
        m_out.u8(cell || i == 0 ? 0x00 : 0xF4);
        m_out.u32(0);
        m_out.u32(0);
        m_out.u16(AutoColor | (AutoColor + 1) << 7);
        m_out.end();
    }
}

// XF of a cell format: font, number format, alignment, borders and fill.
void XlsWriter::writeCellXf(const Format *format)
{
    const Font *font = format->font();
    const int ifnt = font ? m_fontIndex.value(font, 0) : 0;
    int ifmt = format->numFormat();
    if (ifmt >= 164 && m_book.numFormatCode(ifmt).isEmpty())
        ifmt = 0; // an id the file would not define
    const auto side = [](BorderStyle s) { return quint32(s) & 0x0F; };
    const auto sideColor = [](BorderStyle s) { return s == BorderStyle::None ? 0u : quint32(AutoColor); };
    const int fill = int(format->fillPattern());

    m_out.begin(RecXf);
    m_out.u16(quint16(ifnt));
    m_out.u16(quint16(ifmt));
    m_out.u16(0x0001); // locked, parent style XF 0
    m_out.u8(quint8((int(format->alignH()) & 0x07) | (int(format->alignV()) & 0x07) << 4));
    m_out.u8(0);
    m_out.u8(0);
    m_out.u8(0xFC); // number, font, alignment, border, fill and protection are the cell's own
    m_out.u32(side(format->borderLeft()) | side(format->borderRight()) << 4 | side(format->borderTop()) << 8
              | side(format->borderBottom()) << 12 | sideColor(format->borderLeft()) << 16
              | sideColor(format->borderRight()) << 23);
    m_out.u32(sideColor(format->borderTop()) | sideColor(format->borderBottom()) << 7 | quint32(fill & 0x3F) << 26);
    const int fore = fill == 0 ? AutoColor : format->patternForegroundColor();
    m_out.u16(quint16((fore & 0x7F) | (AutoColor + 1) << 7));
    m_out.end();
}

// The start every cell record shares: row, column and XF.
void XlsWriter::beginCell(quint16 type, const Sheet::Cell &cell)
{
    m_out.begin(type);
    m_out.u16(quint16(cell.row));
    m_out.u16(cell.col);
    m_out.u16(cellXf(cell.xf));
}

quint16 XlsWriter::cellXf(quint32 format) const
{
    return format == Sheet::NoFormat ? DefaultCellXf : quint16(FirstBookXf + format);
}

void XlsWriter::writeSheet(const Sheet &sheet)
{
    writeBof(0x0010);
    writeColumns(sheet);
    writeDimensions(sheet);
    writeCells(sheet);
    writeWindow2(&sheet == m_book.getSheet(0));
    writeMerges(sheet);
    writeEof();
}

// COLINFO: widths, formats and hidden flags of runs of equal columns, in
// column order and without overlaps, later settings winning.
void XlsWriter::writeColumns(const Sheet &sheet)
{
    std::vector<std::optional<Sheet::ColSetting>> columns(MaxCols);
    for (const Sheet::ColSetting &c : sheet.colSettings()) {
        for (int col = c.first; col <= c.last; ++col)
            columns[std::size_t(col)] = c;
    }
    const auto same = [](const Sheet::ColSetting &a, const Sheet::ColSetting &b) {
        return a.width == b.width && a.xf == b.xf && a.hidden == b.hidden;
    };
    for (int col = 0; col < MaxCols;) {
        if (!columns[std::size_t(col)]) {
            ++col;
            continue;
        }
        const Sheet::ColSetting c = *columns[std::size_t(col)];
        int last = col;
        while (last + 1 < MaxCols && columns[std::size_t(last + 1)] && same(*columns[std::size_t(last + 1)], c))
            ++last;
        m_out.begin(RecColInfo);
        m_out.u16(quint16(col));
        m_out.u16(quint16(last));
        m_out.u16(quint16(qRound(c.width * 256)));
        m_out.u16(cellXf(c.xf));
        m_out.u16(c.hidden ? 0x0001 : 0);
        m_out.u16(0);
        m_out.end();
        col = last + 1;
    }
}

// DIMENSIONS: the first row and column holding a cell and one past the last.
void XlsWriter::writeDimensions(const Sheet &sheet)
{
    quint32 firstRow = 0, lastRow = 0;
    quint16 firstCol = 0, lastCol = 0;
    const auto &cells = sheet.cells();
    if (!cells.empty()) {
        firstRow = cells.front().row;
        lastRow = cells.back().row + 1;
        firstCol = cells.front().col;
        for (const Sheet::Cell &c : cells)
            firstCol = std::min(firstCol, c.col);
        lastCol = quint16(sheet.lastCol() + 1);
    }
    m_out.begin(RecDimensions);
    m_out.u32(firstRow);
    m_out.u32(lastRow);
    m_out.u16(firstCol);
    m_out.u16(lastCol);
    m_out.u16(0);
    m_out.end();
}

// Rows in blocks of 32, as Excel writes them: the ROW records of the block,
// then its cells.
void XlsWriter::writeCells(const Sheet &sheet)
{
    const auto &cells = sheet.cells();
    std::size_t blockBegin = 0;
    while (blockBegin < cells.size()) {
        const quint32 block = cells[blockBegin].row / 32;
        std::size_t blockEnd = blockBegin;
        while (blockEnd < cells.size() && cells[blockEnd].row / 32 == block)
            ++blockEnd;
        for (std::size_t i = blockBegin; i < blockEnd;) {
            std::size_t j = i;
            while (j < blockEnd && cells[j].row == cells[i].row)
                ++j;
            m_out.begin(RecRow); // ROW: the row's column span, default height
            m_out.u16(quint16(cells[i].row));
            m_out.u16(cells[i].col);
            m_out.u16(quint16(cells[j - 1].col + 1));
            m_out.u16(0x00FF);
            m_out.u16(0);
            m_out.u16(0);
            m_out.u16(0x0100);
            m_out.u16(DefaultCellXf);
            m_out.end();
            i = j;
        }
        for (std::size_t i = blockBegin; i < blockEnd; ++i) {
            const Sheet::Cell &c = cells[i];
            switch (CellType(c.type)) {
            case CellType::String:
                beginCell(RecLabelSst, c); // LABELSST: a string of the table
                m_out.u32(m_sstIndex[c.str]);
                break;
            case CellType::Number:
                beginCell(RecNumber, c);
                m_out.f64(c.num);
                break;
            case CellType::Boolean:
            case CellType::Error:
                beginCell(RecBoolErr, c);
                m_out.u8(c.small);
                m_out.u8(c.type == quint8(CellType::Error) ? 1 : 0);
                break;
            case CellType::Empty:
            case CellType::Blank:
                beginCell(RecBlank, c);
                break;
            }
            m_out.end();
        }
        blockBegin = blockEnd;
    }
}

// WINDOW2: grid lines, headers and zeros shown; the first sheet selected.
void XlsWriter::writeWindow2(bool selected)
{
    m_out.begin(RecWindow2);
    m_out.u16(selected ? 0x06B6 : 0x00B6);
    m_out.u16(0);
    m_out.u16(0);
    m_out.u16(AutoColor);
    m_out.u16(0);
    m_out.u16(0);
    m_out.u16(0);
    m_out.u16(0);
    m_out.u16(0);
    m_out.end();
}

// MERGEDCELLS: the merged areas, at most 1026 a record.
void XlsWriter::writeMerges(const Sheet &sheet)
{
    const auto &merges = sheet.merges();
    for (std::size_t i = 0; i < merges.size(); i += MergesPerRecord) {
        const std::size_t n = std::min<std::size_t>(MergesPerRecord, merges.size() - i);
        m_out.begin(RecMergedCells);
        m_out.u16(quint16(n));
        for (std::size_t k = i; k < i + n; ++k) {
            m_out.u16(quint16(merges[k].rowFirst));
            m_out.u16(quint16(merges[k].rowLast));
            m_out.u16(quint16(merges[k].colFirst));
            m_out.u16(quint16(merges[k].colLast));
        }
        m_out.end();
    }
}

} // namespace workbook
