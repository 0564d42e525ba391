#include "xlsreader.h"

#include "biffdecryptor.h"
#include "biffrecords.h"
#include "book.h"
#include "gsfsupport.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>

#include <QtEndian>

#include <cmath>
#include <cstring>

using namespace Qt::StringLiterals;

namespace workbook {

namespace {

// Record types.
enum : quint16 {
    Formula = 0x0006,
    FormulaOld = 0x0406, // the id of BIFF3 and BIFF4, which some writers still use
    Eof = 0x000A,
    DateMode = 0x0022,
    FilePass = 0x002F,
    FontRecord = 0x0031,
    Codepage = 0x0042,
    DefColWidth = 0x0055,
    ColInfo = 0x007D,
    BoundSheet8 = 0x0085,
    StandardWidth = 0x0099,
    MulRk = 0x00BD,
    MulBlank = 0x00BE,
    RString = 0x00D6,
    Xf = 0x00E0,
    MergedCells = 0x00E5,
    Sst = 0x00FC,
    LabelSst = 0x00FD,
    Blank = 0x0201,
    Number = 0x0203,
    Label = 0x0204,
    BoolErr = 0x0205,
    StringRecord = 0x0207,
    Row = 0x0208,
    Rk = 0x027E,
    DefaultRowHeight = 0x0225,
    FormatRecord = 0x041E,
    Bof = 0x0809,
    // Beginnings of the older formats we refuse.
    Bof2 = 0x0009,
    Bof3 = 0x0209,
    Bof4 = 0x0409,
};

// BOF substream kinds.
enum : quint16 { GlobalsStream = 0x0005, WorksheetStream = 0x0010 };

// Code pages whose names the decoder does not know by their numbers.
const char *codepageName(quint16 codepage)
{
    switch (codepage) {
    case 367:
        return "US-ASCII";
    case 932:
        return "Shift_JIS";
    case 936:
        return "GBK";
    case 949:
        return "windows-949";
    case 950:
        return "Big5";
    case 1252:
    case 32769:
        return "windows-1252";
    case 10000:
    case 32768:
        return "macintosh";
    case 10001: // the Mac's Japanese, Chinese and Korean code pages are the usual ones
        return "Shift_JIS";
    case 10002:
        return "Big5";
    case 10003:
        return "EUC-KR";
    case 10008:
        return "GB2312";
    case 20932:
        return "EUC-JP";
    case 28591:
        return "ISO-8859-1";
    case 65001:
        return "UTF-8";
    default:
        return nullptr;
    }
}

// A decoder for a Windows code page number: by the names above, else by the
// names the decoder gives code pages ("windows-10029" is Mac Central
// European, "cp437" the old DOS page). Invalid when none of them is known.
QStringDecoder codepageDecoder(quint16 codepage)
{
    if (const char *name = codepageName(codepage))
        return QStringDecoder(name);
    for (const char *pattern : {"windows-%1", "cp%1", "ibm-%1"}) {
        QStringDecoder decoder(QByteArray(pattern).replace("%1", QByteArray::number(codepage)).constData());
        if (decoder.isValid())
            return decoder;
    }
    return QStringDecoder();
}

double decodeRk(quint32 rk)
{
    double value;
    if (rk & 0x02) {
        value = double(qint32(rk) >> 2);
    } else {
        const quint64 bits = quint64(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&value, &bits, sizeof value);
    }
    return (rk & 0x01) ? value / 100.0 : value;
}

} // namespace

bool XlsReader::fail(const QString &message)
{
    return m_book.fail(message);
}

bool XlsReader::damaged(const QString &detail)
{
    return fail(u"工作簿已损坏：%1"_s.arg(detail));
}

bool XlsReader::read(QByteArray &&file)
{
    GsfInputPtr input = memoryInput(file);
    if (!input)
        return damaged(u"无法读取文件"_s);
    GError *error = nullptr;
    GsfInfilePtr ole(gsf_infile_msole_new(input.get(), &error));
    if (error)
        g_error_free(error);
    if (!ole)
        return damaged(u"OLE2 复合文档的结构无法读取"_s);

    GsfInputPtr stream = childByName(ole.get(), {u"Workbook"_s, u"Book"_s});
    if (!stream) {
        if (childByName(ole.get(), {u"EncryptedPackage"_s}))
            return fail(u"工作簿已加密（.xlsx 加密包），本软件无法打开。若您从未设过密码，它是用 Excel 内置的默认密码"
                        u"保护的（例如设了“保护工作簿结构”）：请在 Excel 中打开它，取消保护后另存一次，再导入"_s);
        return fail(u"文件是 OLE2 复合文档，但里面没有 Excel 工作簿（可能是 Word 等其他文档）"_s);
    }
    QByteArray bytes;
    // Nothing in an OLE2 file is compressed: a stream longer than the file is damage.
    switch (readAll(stream.get(), file.size(), &bytes)) {
    case ReadStatus::Ok:
        break;
    case ReadStatus::TooLarge:
        return damaged(u"工作簿数据流的长度超过了文件本身"_s);
    case ReadStatus::Failed:
        return damaged(u"工作簿数据流不完整（扇区链断裂或文件被截断）"_s);
    }
    stream.reset();
    ole.reset();
    input.reset();
    file = QByteArray();
    if (!openEncrypted(&bytes))
        return false;
    return readStream(bytes);
}

// An encrypted workbook (FILEPASS among the globals) is decrypted in place
// when Excel's built-in password opens it, and refused with a message that
// says which password it is otherwise.
bool XlsReader::openEncrypted(QByteArray *stream)
{
    BiffRecordIterator records(*stream, 0);
    BiffRecord record;
    while (records.next(&record)) {
        if (record.type == Eof || (record.type == Bof && record.offset > 0))
            return true; // the globals hold no FILEPASS: not encrypted
        if (record.type != FilePass)
            continue;
        const QByteArray filepass = record.data.toByteArray();
        if (const auto decryptor = BiffDecryptor::forDefaultPassword(filepass)) {
            if (!decryptor->decrypt(stream, records.position()))
                return damaged(u"加密的工作簿数据流不完整"_s);
            return true;
        }
        if (BiffDecryptor::usesDefaultPassword(filepass))
            return fail(u"工作簿是用 Excel 内置的默认密码保护的（不是您设的密码），但它用的是旧式加密，本软件无法解开；"
                        u"请在 Excel 中打开它，取消“保护工作簿”后另存一次，再导入"_s);
        return fail(u"工作簿设有打开密码（已加密），请在 Excel 中取消密码后再导入"_s);
    }
    return true;
}

bool XlsReader::readStream(QByteArrayView stream)
{
    if (!readGlobals(stream))
        return false;
    finishFonts();
    // Sheets are listed in workbook order but read in stream order, so that
    // a hostile directory cannot make us read one substream many times over.
    std::vector<Sheet *> sheets;
    for (const BoundSheet &bound : m_boundSheets)
        sheets.push_back(m_book.addSheetInternal(bound.name));
    std::vector<std::size_t> order(m_boundSheets.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [this](std::size_t a, std::size_t b) {
        return m_boundSheets[a].offset < m_boundSheets[b].offset;
    });
    qsizetype end = 0;
    for (std::size_t i : order) {
        if (qsizetype(m_boundSheets[i].offset) < end)
            return damaged(u"工作表“%1”的数据与另一张工作表重叠"_s.arg(m_boundSheets[i].name));
        if (!readSheet(stream, m_boundSheets[i], sheets[i], &end))
            return false;
    }
    return true;
}

// BOF: the BIFF version and the kind of substream. Only the workbook
// globals' BOF says how the whole stream is written: some writers put BIFF8
// BOFs in front of the sheets of a BIFF5 workbook.
bool XlsReader::readBof(const BiffRecord &record, quint16 *kind, bool globals)
{
    if (record.type == Bof2 || record.type == Bof3 || record.type == Bof4)
        return fail(u"文件是 Excel 2.x–4.0 的旧格式工作簿，不能读取；请用 Excel 另存为 .xls 或 .xlsx 后再导入"_s);
    if (record.type != Bof)
        return damaged(u"缺少 BOF 记录"_s);
    BiffReader in(record);
    const quint16 version = in.u16();
    *kind = in.u16();
    if (!in.ok())
        return damaged(u"BOF 记录太短"_s);
    if (version == 0x0200 || version == 0x0300 || version == 0x0400 || version == 0x0007)
        return fail(u"文件是 Excel 2.x–4.0 的旧格式工作簿，不能读取；请用 Excel 另存为 .xls 或 .xlsx 后再导入"_s);
    // Some writers leave the version at zero; the record layout is then BIFF8's.
    if (globals)
        m_biff8 = version != 0x0500;
    return true;
}

bool XlsReader::readGlobals(QByteArrayView stream)
{
    BiffRecordIterator records(stream, 0);
    BiffRecord record;
    if (!records.next(&record))
        return damaged(u"工作簿数据流是空的"_s);
    quint16 kind = 0;
    if (!readBof(record, &kind, true))
        return false;
    if (kind != GlobalsStream)
        return damaged(u"工作簿数据流不是以全局信息开头"_s);
    if (!m_biff8)
        m_codepage = codepageDecoder(1252);

    bool ok = true;
    while (ok && records.next(&record) && !m_book.cancelled()) {
        switch (record.type) {
        case Eof:
            return true;
        case FilePass:
            break; // decrypted already, or refused before reading began
        case BoundSheet8:
            ok = readBoundSheet(record);
            break;
        case Codepage:
            ok = readCodepage(record);
            break;
        case DateMode:
            ok = readDateMode(record);
            break;
        case FontRecord:
            ok = readFont(record);
            break;
        case FormatRecord:
            ok = readFormat(record);
            break;
        case Xf:
            ok = readXf(record);
            break;
        case Sst:
            ok = readSst(record);
            break;
        default:
            break;
        }
    }
    if (!ok)
        return false;
    return damaged(records.failed() ? u"记录长度超出了数据流末尾"_s : u"工作簿全局信息没有结束（文件被截断）"_s);
}

// BOUNDSHEET8: where a sheet's substream starts, its kind and its name.
bool XlsReader::readBoundSheet(const BiffRecord &record)
{
    BiffReader in(record);
    const quint32 offset = in.u32();
    in.u8(); // visibility: hidden sheets are read all the same
    const quint8 type = in.u8();
    const QString name = readString(in, 1);
    if (!in.ok())
        return damaged(u"工作表目录记录太短"_s);
    if (type == 0) // worksheets only; charts, macros and modules hold no cells
        m_boundSheets.push_back({offset, name});
    return true;
}

QString XlsReader::readString(BiffReader &in, int lengthBytes)
{
    return m_biff8 ? in.unicodeString(lengthBytes) : in.byteString(lengthBytes, &m_codepage);
}

// CODEPAGE: the code page of BIFF5 byte strings.
bool XlsReader::readCodepage(const BiffRecord &record)
{
    BiffReader in(record);
    const quint16 codepage = in.u16();
    if (!in.ok())
        return damaged(u"代码页记录太短"_s);
    if (m_biff8)
        return true; // BIFF8 strings are Unicode whatever it says
    m_codepage = codepageDecoder(codepage);
    if (!m_codepage.isValid())
        return fail(u"工作簿的文字使用代码页 %1，本机无法解码；请用 Excel 另存为 .xlsx 后再导入"_s.arg(codepage));
    return true;
}

// DATEMODE: 1 for the 1904 date system.
bool XlsReader::readDateMode(const BiffRecord &record)
{
    BiffReader in(record);
    m_book.m_date1904 = in.u16() == 1;
    return in.ok() || damaged(u"日期系统记录太短"_s);
}

// FONT: size, style and name of one font.
bool XlsReader::readFont(const BiffRecord &record)
{
    BiffReader in(record);
    const quint16 height = in.u16(); // in twentieths of a point
    const quint16 flags = in.u16();
    in.u16(); // colour
    const quint16 weight = in.u16();
    in.u16(); // super- and subscript
    const quint8 underline = in.u8();
    in.skip(3); // family, character set, reserved
    const QString name = readString(in, 1);
    if (!in.ok())
        return damaged(u"字体记录太短"_s);
    if (m_book.fontCount() >= Book::MaxFonts)
        return true;
    Font *font = m_book.addFontInternal();
    font->m_name = name;
    font->m_size = int(std::lround(height / 20.0));
    font->m_bold = weight >= 600;
    font->m_italic = flags & 0x02;
    font->m_strikeOut = flags & 0x08;
    font->m_underline = Underline(underline);
    return true;
}

// FORMAT: the code of a number format id.
bool XlsReader::readFormat(const BiffRecord &record)
{
    BiffReader in(record);
    const quint16 id = in.u16();
    const QString code = readString(in, m_biff8 ? 2 : 1);
    if (!in.ok())
        return damaged(u"数字格式记录太短"_s);
    m_book.m_numFormatCodes.insert(id, code);
    return true;
}

// XF: font, number format and alignment of one cell format.
bool XlsReader::readXf(const BiffRecord &record)
{
    BiffReader in(record);
    const quint16 font = in.u16();
    const quint16 numFormat = in.u16();
    in.u16(); // protection, parent style
    const quint8 alignment = in.u8();
    if (!in.ok())
        return damaged(u"单元格格式记录太短"_s);
    if (m_book.formatCount() >= Book::MaxFormats)
        return true;
    Format *format = m_book.addFormatInternal();
    format->m_numFormat = numFormat;
    format->m_alignH = AlignH(alignment & 0x07);
    const int vertical = (alignment >> 4) & 0x07;
    format->m_alignV = vertical <= 4 ? AlignV(vertical) : AlignV::Bottom;
    m_xfFonts.push_back(font);
    return true;
}

// Fonts are numbered with a gap at 4 (a relic of BIFF4); every format gets
// one, the first when its number is out of range.
void XlsReader::finishFonts()
{
    if (m_book.m_fonts.empty())
        m_book.addFontInternal();
    for (std::size_t i = 0; i < m_book.m_formats.size(); ++i) {
        int index = m_xfFonts[i];
        if (index > 4)
            --index;
        if (index >= int(m_book.m_fonts.size()))
            index = 0;
        m_book.m_formats[i]->m_font = m_book.m_fonts[std::size_t(index)].get();
    }
}

// SST: the shared strings of the workbook, split over CONTINUE records.
bool XlsReader::readSst(const BiffRecord &record)
{
    BiffReader in(record);
    in.u32(); // references
    const quint32 count = in.u32();
    if (!in.ok())
        return damaged(u"共享字符串表太短"_s);
    // Each string takes at least three bytes; a count beyond that is a lie.
    m_sst.reserve(std::min<std::size_t>(count, std::size_t(in.remaining() / 3 + 1)));
    m_book.m_stringStarts.reserve(m_book.m_stringStarts.size() + m_sst.capacity());
    m_book.m_stringData.reserve(m_book.m_stringData.size() + in.remaining());
    // Real files declare more strings than they hold (Excel itself has been
    // seen to say 7,668 and hold 892): the strings there are read, and only
    // a cell naming one that is not there is refused.
    for (quint32 i = 0; i < count && in.remaining() > 0; ++i) {
        const QString text = in.unicodeString(2);
        if (!in.ok())
            break;
        m_sst.push_back(m_book.addString(text));
    }
    return true;
}

bool XlsReader::readSheet(QByteArrayView stream, const BoundSheet &bound, Sheet *sheet, qsizetype *end)
{
    const QString where = u"工作表“%1”"_s.arg(bound.name);
    if (bound.offset >= stream.size())
        return damaged(where + u"的位置超出了数据流末尾"_s);
    BiffRecordIterator records(stream, qsizetype(bound.offset));
    BiffRecord record;
    quint16 kind = 0;
    if (!records.next(&record) || record.type != Bof || !readBof(record, &kind, false))
        return damaged(where + u"的开头不是 BOF 记录"_s);
    sheet->m_cells.reserve(countCells(stream, records.position()));
    m_pendingString = -1;
    m_standardWidthSeen = false;
    int depth = 1; // embedded charts bring BOF…EOF pairs of their own
    bool ok = true;
    while (ok && records.next(&record) && !m_book.cancelled()) {
        if (record.type == Bof) {
            ++depth;
            continue;
        }
        if (record.type == Eof) {
            if (--depth == 0) {
                sheet->finish();
                *end = records.position();
                return true;
            }
            continue;
        }
        if (depth > 1)
            continue;
        if (record.type != StringRecord && record.type != 0x04BC && record.type != 0x0221
            && record.type != 0x0236)
            m_pendingString = -1; // only SHRFMLA, ARRAY or TABLE may come between
        switch (record.type) {
        case LabelSst:
            ok = readLabelSst(sheet, record);
            break;
        case Label:
        case RString:
            ok = readLabel(sheet, record);
            break;
        case Number:
            ok = readNumber(sheet, record);
            break;
        case Rk:
            ok = readRk(sheet, record);
            break;
        case MulRk:
            ok = readMulRk(sheet, record);
            break;
        case Formula:
        case FormulaOld:
            ok = readFormula(sheet, record);
            break;
        case StringRecord:
            ok = readStringRecord(sheet, record);
            break;
        case BoolErr:
            ok = readBoolErr(sheet, record);
            break;
        case Blank:
            ok = readBlank(sheet, record);
            break;
        case MulBlank:
            ok = readMulBlank(sheet, record);
            break;
        case MergedCells:
            ok = readMergedCells(sheet, record);
            break;
        case ColInfo:
            ok = readColInfo(sheet, record);
            break;
        case DefColWidth:
            ok = readDefColWidth(sheet, record);
            break;
        case StandardWidth:
            ok = readStandardWidth(sheet, record);
            break;
        case DefaultRowHeight:
            ok = readDefaultRowHeight(sheet, record);
            break;
        case Row:
            ok = readRow(sheet, record);
            break;
        default:
            break;
        }
    }
    if (m_book.cancelled())
        return false;
    if (!ok) {
        m_book.m_error += u"（"_s + where + u"）"_s;
        return false;
    }
    if (records.failed())
        return damaged(where + u"的记录长度超出了数据流末尾"_s);
    // Some writers leave out the closing EOF of the last sheet; every record
    // before the end was whole, so nothing is lost.
    sheet->finish();
    *end = records.position();
    return true;
}

// How many cells a sheet substream holds, so that they are stored without
// the spare room a growing vector keeps: a quick walk over record headers.
std::size_t XlsReader::countCells(QByteArrayView stream, qsizetype start)
{
    BiffRecordIterator records(stream, start);
    BiffRecord record;
    std::size_t count = 0;
    int depth = 1;
    while (depth > 0 && records.next(&record)) {
        switch (record.type) {
        case Bof:
            ++depth;
            break;
        case Eof:
            --depth;
            break;
        case MulRk:
            count += std::size_t(std::max<qsizetype>(0, runLength(record, 6)));
            break;
        case MulBlank:
            count += std::size_t(std::max<qsizetype>(0, runLength(record, 2)));
            break;
        case LabelSst:
        case Label:
        case RString:
        case Number:
        case Rk:
        case Formula:
        case FormulaOld:
        case BoolErr:
        case Blank:
            ++count;
            break;
        default:
            break;
        }
    }
    return count;
}

// The cells of a MULRK or MULBLANK record (cellSize bytes each): as many as
// both its bytes and the column range it declares in its last two bytes
// allow; -1 for a record too short or with an impossible range. Such records
// are never continued: CONTINUE records after one add no cells.
qsizetype XlsReader::runLength(const BiffRecord &record, int cellSize)
{
    const QByteArrayView data = record.breaks.empty() ? record.data : record.data.first(record.breaks.front());
    if (data.size() < 6 + cellSize)
        return -1;
    const int first = qFromLittleEndian<quint16>(data.data() + 2);
    const int last = qFromLittleEndian<quint16>(data.data() + data.size() - 2);
    if (last < first || last >= Sheet::MaxCols)
        return -1;
    return std::min<qsizetype>((data.size() - 6) / cellSize, last - first + 1);
}

bool XlsReader::addCell(Sheet *sheet, int row, int col, int xf, int type, quint8 small, double num,
                        quint32 str)
{
    if (row >= Sheet::MaxRows || col >= Sheet::MaxCols)
        return damaged(u"单元格位置超出工作表范围"_s);
    Sheet::Cell cell;
    cell.row = quint32(row);
    cell.col = quint16(col);
    cell.type = quint8(type);
    cell.small = small;
    cell.xf = xf < int(m_book.m_formats.size()) && xf < Sheet::NoFormat ? quint16(xf) : Sheet::NoFormat;
    if (type == int(CellType::String))
        cell.str = str;
    else
        cell.num = num;
    sheet->addCell(cell);
    return true;
}

bool XlsReader::addNumber(Sheet *sheet, int row, int col, int xf, double value)
{
    // A NaN or infinity is no number any application can show: take it as #NUM!.
    if (!std::isfinite(value))
        return addCell(sheet, row, col, xf, int(CellType::Error), quint8(ErrorType::Num), 0, 0);
    return addCell(sheet, row, col, xf, int(CellType::Number), 0, value, 0);
}

// LABELSST: a cell holding a shared string.
bool XlsReader::readLabelSst(Sheet *sheet, const BiffRecord &record)
{
    BiffReader in(record);
    const int row = in.u16(), col = in.u16(), xf = in.u16();
    const quint32 index = in.u32();
    if (!in.ok())
        return damaged(u"字符串单元格记录太短"_s);
    if (index >= m_sst.size())
        return damaged(u"单元格引用了不存在的共享字符串 %1"_s.arg(index));
    return addCell(sheet, row, col, xf, int(CellType::String), 0, 0, m_sst[index]);
}

// LABEL and RSTRING: a cell holding its own string (formatting runs ignored).
bool XlsReader::readLabel(Sheet *sheet, const BiffRecord &record)
{
    BiffReader in(record);
    const int row = in.u16(), col = in.u16(), xf = in.u16();
    const QString text = readString(in, 2);
    if (!in.ok())
        return damaged(u"字符串单元格记录太短"_s);
    return addCell(sheet, row, col, xf, int(CellType::String), 0, 0, m_book.addString(text));
}

// NUMBER: a cell holding a double.
bool XlsReader::readNumber(Sheet *sheet, const BiffRecord &record)
{
    BiffReader in(record);
    const int row = in.u16(), col = in.u16(), xf = in.u16();
    const double value = in.f64();
    if (!in.ok())
        return damaged(u"数字单元格记录太短"_s);
    return addNumber(sheet, row, col, xf, value);
}

// RK: a cell holding a number in the compressed RK form.
bool XlsReader::readRk(Sheet *sheet, const BiffRecord &record)
{
    BiffReader in(record);
    const int row = in.u16(), col = in.u16(), xf = in.u16();
    const quint32 rk = in.u32();
    if (!in.ok())
        return damaged(u"RK 单元格记录太短"_s);
    return addNumber(sheet, row, col, xf, decodeRk(rk));
}

// MULRK: a run of RK cells in one row.
bool XlsReader::readMulRk(Sheet *sheet, const BiffRecord &record)
{
    BiffReader in(record);
    const int row = in.u16(), first = in.u16();
    const qsizetype count = runLength(record, 6);
    if (!in.ok() || count < 0)
        return damaged(u"MULRK 记录太短或列范围无效"_s);
    for (qsizetype i = 0; i < count; ++i) {
        const int xf = in.u16();
        const quint32 rk = in.u32();
        if (!addNumber(sheet, row, first + int(i), xf, decodeRk(rk)))
            return false;
    }
    return true;
}

// FORMULA: a formula cell; only its cached value matters here. A string
// result follows in a STRING record.
bool XlsReader::readFormula(Sheet *sheet, const BiffRecord &record)
{
    BiffReader in(record);
    const int row = in.u16(), col = in.u16(), xf = in.u16();
    const qsizetype valueAt = in.pos();
    const double number = in.f64();
    if (!in.ok())
        return damaged(u"公式单元格记录太短"_s);
    const QByteArrayView value = record.data.sliced(valueAt, 8);
    if (quint8(value[6]) != 0xFF || quint8(value[7]) != 0xFF)
        return addNumber(sheet, row, col, xf, number);
    switch (quint8(value[0])) {
    case 0: // string, in the STRING record that follows
        if (!addCell(sheet, row, col, xf, int(CellType::String), 0, 0, m_book.addString(u"")))
            return false;
        m_pendingString = qsizetype(sheet->m_cells.size()) - 1;
        return true;
    case 1:
        return addCell(sheet, row, col, xf, int(CellType::Boolean), quint8(value[2]) ? 1 : 0, 0, 0);
    case 2:
        return addCell(sheet, row, col, xf, int(CellType::Error), quint8(value[2]), 0, 0);
    case 3: // empty string
        return addCell(sheet, row, col, xf, int(CellType::String), 0, 0, m_book.addString(u""));
    default:
        return addNumber(sheet, row, col, xf, number);
    }
}

// STRING: the string result of the FORMULA before it.
bool XlsReader::readStringRecord(Sheet *sheet, const BiffRecord &record)
{
    if (m_pendingString < 0)
        return true; // stray: nothing to attach it to
    BiffReader in(record);
    const QString text = readString(in, 2);
    if (!in.ok())
        return damaged(u"公式字符串结果记录太短"_s);
    sheet->m_cells[std::size_t(m_pendingString)].str = m_book.addString(text);
    m_pendingString = -1;
    return true;
}

// BOOLERR: a boolean or error cell.
bool XlsReader::readBoolErr(Sheet *sheet, const BiffRecord &record)
{
    BiffReader in(record);
    const int row = in.u16(), col = in.u16(), xf = in.u16();
    const quint8 value = in.u8();
    const quint8 isError = in.u8();
    if (!in.ok())
        return damaged(u"布尔或错误单元格记录太短"_s);
    if (isError)
        return addCell(sheet, row, col, xf, int(CellType::Error), value, 0, 0);
    return addCell(sheet, row, col, xf, int(CellType::Boolean), value ? 1 : 0, 0, 0);
}

// BLANK: a cell with a format and no value.
bool XlsReader::readBlank(Sheet *sheet, const BiffRecord &record)
{
    BiffReader in(record);
    const int row = in.u16(), col = in.u16(), xf = in.u16();
    if (!in.ok())
        return damaged(u"空白单元格记录太短"_s);
    return addCell(sheet, row, col, xf, int(CellType::Blank), 0, 0, 0);
}

// MULBLANK: a run of blank cells in one row.
bool XlsReader::readMulBlank(Sheet *sheet, const BiffRecord &record)
{
    BiffReader in(record);
    const int row = in.u16(), first = in.u16();
    const qsizetype count = runLength(record, 2);
    if (!in.ok() || count < 0)
        return damaged(u"MULBLANK 记录太短或列范围无效"_s);
    for (qsizetype i = 0; i < count; ++i) {
        if (!addCell(sheet, row, first + int(i), in.u16(), int(CellType::Blank), 0, 0, 0))
            return false;
    }
    return true;
}

// MERGEDCELLS: merged areas, as many as the record holds.
bool XlsReader::readMergedCells(Sheet *sheet, const BiffRecord &record)
{
    BiffReader in(record);
    const quint16 count = in.u16();
    if (!in.ok() || in.remaining() < qsizetype(count) * 8)
        return damaged(u"合并单元格记录比它声明的区域数短"_s);
    for (quint16 i = 0; i < count; ++i) {
        const int rowFirst = in.u16(), rowLast = in.u16();
        const int colFirst = in.u16(), colLast = in.u16();
        if (rowFirst > rowLast || colFirst > colLast || colLast >= Sheet::MaxCols)
            continue; // an empty or impossible area merges nothing
        sheet->addMerge({rowFirst, rowLast, colFirst, colLast});
    }
    return true;
}

// COLINFO: the width of a range of columns.
bool XlsReader::readColInfo(Sheet *sheet, const BiffRecord &record)
{
    BiffReader in(record);
    const int first = in.u16(), last = in.u16();
    const quint16 width = in.u16(); // in 1/256 of a character
    if (!in.ok())
        return damaged(u"列宽记录太短"_s);
    if (first <= last)
        sheet->addColWidth(first, std::min(last, Sheet::MaxCols - 1), width / 256.0);
    return true;
}

// DEFCOLWIDTH: the default column width in characters, without the padding
// Excel adds; STANDARDWIDTH, when present, is the exact one.
bool XlsReader::readDefColWidth(Sheet *sheet, const BiffRecord &record)
{
    BiffReader in(record);
    const quint16 width = in.u16();
    if (!in.ok())
        return damaged(u"默认列宽记录太短"_s);
    if (!m_standardWidthSeen)
        sheet->setDefaultColWidth(width + 0.43);
    return true;
}

// STANDARDWIDTH: the default column width in 1/256 of a character.
bool XlsReader::readStandardWidth(Sheet *sheet, const BiffRecord &record)
{
    BiffReader in(record);
    const quint16 width = in.u16();
    if (!in.ok())
        return damaged(u"标准列宽记录太短"_s);
    sheet->setDefaultColWidth(width / 256.0);
    m_standardWidthSeen = true;
    return true;
}

// DEFAULTROWHEIGHT: the height of rows without a ROW record.
bool XlsReader::readDefaultRowHeight(Sheet *sheet, const BiffRecord &record)
{
    BiffReader in(record);
    in.u16(); // flags
    const quint16 height = in.u16(); // in twips
    if (!in.ok())
        return damaged(u"默认行高记录太短"_s);
    if (height > 0 && height < 0x8000)
        sheet->setDefaultRowHeight(height / 20.0);
    return true;
}

// ROW: the height of one row.
bool XlsReader::readRow(Sheet *sheet, const BiffRecord &record)
{
    BiffReader in(record);
    const int row = in.u16();
    in.u16(); // first column
    in.u16(); // last column + 1
    const quint16 height = in.u16();
    if (!in.ok())
        return damaged(u"行记录太短"_s);
    // Bit 15 marks the default height.
    if (!(height & 0x8000))
        sheet->setRowHeight(row, height / 20.0);
    return true;
}

} // namespace workbook
