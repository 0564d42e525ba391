/*
 * Tells what a file's first bytes say it is. sniffContent only matches the two container
 * signatures that the readers can open. describeNonWorkbook is for anything else. It tries a fixed
 * order of checks: empty input, an old bare BIFF stream, then markup and RTF in the decoded
 * lower-case leading text, then PDF on the raw bytes. Plain text comes last, because HTML and RTF
 * would also pass as text.
 */
#include "contentsniffer.h"

#include <QStringDecoder>

using namespace Qt::StringLiterals;

namespace workbook {

namespace {

const char ole2Magic[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";

// The start of the file as lower-case text, whatever its Unicode encoding.
QString leadingText(const QByteArray &data)
{
    // Only the first 4096 bytes are decoded. A byte-order mark picks UTF-16, and anything else is
    // read as UTF-8.
    const QByteArray head = data.left(4096);
    QStringDecoder decoder;
    if (head.startsWith("\xFF\xFE"))
        decoder = QStringDecoder(QStringDecoder::Utf16LE);
    else if (head.startsWith("\xFE\xFF"))
        decoder = QStringDecoder(QStringDecoder::Utf16BE);
    else
        decoder = QStringDecoder(QStringDecoder::Utf8);
    QString text = decoder.decode(head);
    // A decoded byte-order mark can survive as U+FEFF. It is removed so the startsWith checks
    // below see the first real character.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    // Trimming and lower-casing let leading blank lines and "<?XML" or "<HTML" match the
    // lower-case prefixes.
    return text.trimmed().toLower();
}

bool looksLikeText(const QByteArray &data)
{
    const QByteArray head = data.left(4096);
    // A UTF-16 byte-order mark counts as text outright, since UTF-16 text is full of zero bytes.
    if (head.startsWith("\xFF\xFE") || head.startsWith("\xFE\xFF"))
        return true;
    int control = 0;
    for (char c : head) {
        const auto u = uchar(c);
        // Any zero byte means binary.
        if (u == 0)
            return false;
        if (u < 0x20 && u != '\t' && u != '\r' && u != '\n')
            ++control;
    }
    // The head counts as text while control bytes are fewer than one in fifty. With 4096 bytes, 81
    // control bytes pass (4050 < 4096) and 82 fail (4100). An empty head fails (0 < 0).
    return control * 50 < head.size();
}

} // namespace

Content sniffContent(const QByteArray &data)
{
    if (data.startsWith(QByteArray(ole2Magic, 8)))
        return Content::Ole2;
    if (data.startsWith("PK\x03\x04") || data.startsWith("PK\x05\x06"))
        return Content::Zip;
    return Content::Other;
}

QString describeNonWorkbook(const QByteArray &data)
{
    if (data.isEmpty())
        return u"文件是空的（0 字节），不是 Excel 工作簿"_s;
    // A BIFF2 to BIFF4 workbook is a bare record stream starting with BOF.
    if (data.size() >= 4 && uchar(data[0]) == 0x09
        && (uchar(data[1]) == 0x00 || uchar(data[1]) == 0x02 || uchar(data[1]) == 0x04))
        return u"文件是 Excel 2.x–4.0 的旧格式工作簿，不能读取；请用 Excel 另存为 .xls 或 .xlsx 后再导入"_s;
    const QString text = leadingText(data);
    const QString saveAs = u"；请用 Excel 打开后另存为 .xls 或 .xlsx 再导入"_s;
    // This check comes before the HTML one: lower-cased, this XML contains "<table" and would
    // otherwise be reported as HTML.
    if (text.startsWith(u"<?xml"_s) && text.contains(u"urn:schemas-microsoft-com:office:spreadsheet"_s))
        return u"文件是 Excel 2003 XML 表格，不是 .xls 或 .xlsx 工作簿"_s + saveAs;
    if (text.startsWith(u"<"_s)
        && (text.contains(u"<html"_s) || text.contains(u"<table"_s) || text.contains(u"<!doctype"_s)))
        return u"文件是 HTML 网页（常见于从网页或其他系统导出的表格），不是 Excel 工作簿"_s + saveAs;
    if (text.startsWith(u"{\\rtf"_s))
        return u"文件是 RTF 文档，不是 Excel 工作簿"_s + saveAs;
    if (data.startsWith("%PDF"))
        return u"文件是 PDF 文档，不是 Excel 工作簿"_s;
    if (looksLikeText(data))
        return u"文件是纯文本（如 CSV 或制表符分隔的文本），不是 Excel 工作簿"_s + saveAs;
    return u"文件既不是 .xls 也不是 .xlsx 格式的 Excel 工作簿"_s;
}

} // namespace workbook
