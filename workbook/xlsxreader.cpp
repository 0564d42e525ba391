/*
 * Reads an xlsx zip package into a Book. It finds the workbook part through the package
 * relationships, then reads the sheet list, the shared strings and the styles, and then each
 * worksheet. The order matters because cells name shared strings and formats by index. Every part
 * is read through a PartStream that counts inflated bytes and '<' characters against one Budget,
 * and the flags it leaves let the failure message name the cause. Shared strings and sheet rows
 * are first tried with SheetDataScanner on the raw bytes. If the scanner cannot finish, everything
 * it added is rolled back and the part is read again with QXmlStreamReader.
 */
#include "xlsxreader.h"

#include "book.h"
#include "sheetdatascanner.h"

#include <gsf/gsf-infile-zip.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input.h>

#include <QDateTime>
#include <QIODevice>
#include <QSet>
#include <QUrl>
#include <QXmlStreamReader>

#include <charconv>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <utility>

using namespace Qt::StringLiterals;

namespace workbook {

// One part of the package, inflated as the XML reader asks for it, within the
// reader's budgets of inflated bytes and of tags. It is read front to back
// only: the size the zip directory claims is never used to size a buffer.
class XlsxReader::PartStream : public QIODevice
{
public:
    // The last element of the chain is the part itself. The budget is shared by every part this
    // reader opens, so its totals grow from part to part. Opening in the constructor lets a
    // QXmlStreamReader read from the stream at once.
    PartStream(std::vector<GsfInputPtr> chain, Budget *budget) : m_chain(std::move(chain)), m_budget(budget)
    {
        open(QIODevice::ReadOnly);
    }
    // Sequential, so readers never seek or rely on a size; they consume data until readData
    // returns 0 or -1.
    bool isSequential() const override { return true; }
    // What the zip directory says the part inflates to; damage or malice may lie.
    qint64 claimedSize() const { return gsf_input_size(input()); }
    bool tooLarge() const { return m_tooLarge; }
    bool tooManyTags() const { return m_tooManyTags; }
    bool broken() const { return m_broken; }
    bool refused() const { return m_refused; }
    // Setting tooLarge as well makes the very first readData fail before anything is inflated;
    // refused only lets xmlFailed report the claimed size instead.
    void refuse() { m_refused = m_tooLarge = true; }
    // A part that holds only a few things worth keeping gets a tag limit of its own.
    void limitMarkup(qint64 tags) { m_maxMarkup = tags; }
    // The limit that messages report is the tighter of this part's own limit and the book-wide
    // one.
    qint64 markupLimit() const { return std::min(m_maxMarkup, m_budget->maxMarkup); }

protected:
    // Once any flag is set, every later call returns -1, so the XML reader stops with an error and
    // xmlFailed can tell from the flags why it stopped. Cancellation of the book is checked on
    // every chunk.
    qint64 readData(char *data, qint64 maxSize) override
    {
        if (m_tooLarge || m_tooManyTags || m_broken)
            return -1;
        if (m_budget->book->cancelled()) {
            m_broken = true;
            return -1;
        }
        // Never asks libgsf for more than remains. Zero remaining is a clean end of data (0); a
        // negative count or a zero-byte request with data left returns -1.
        const qint64 left = gsf_input_remaining(input());
        const qint64 n = std::min(maxSize, left);
        if (n <= 0)
            return left == 0 ? 0 : -1;
        // Checked before inflating, so a chunk that would cross the budget is never read. For
        // example, with a 100 MB limit, 99.5 MB used and a 1 MB chunk, the read stops here.
        if (m_budget->inflated + n > m_budget->maxInflated) {
            m_tooLarge = true;
            return -1;
        }
        if (!gsf_input_read(input(), size_t(n), reinterpret_cast<guint8 *>(data))) {
            m_broken = true;
            return -1;
        }
        m_budget->inflated += n;
        // In well-formed XML a literal '<' can only open markup, so counting it bounds the number
        // of tags, comments and instructions. Both the book-wide count and this part's count grow,
        // and either limit can stop the read.
        const qint64 tags = std::count(data, data + n, '<');
        m_budget->markup += tags;
        m_markup += tags;
        if (m_budget->markup > m_budget->maxMarkup || m_markup > m_maxMarkup) {
            m_tooManyTags = true;
            return -1;
        }
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    GsfInput *input() const { return m_chain.back().get(); }

    std::vector<GsfInputPtr> m_chain; // the folders down to the part keep it alive
    Budget *m_budget;
    qint64 m_markup = 0;
    // No per-part limit until limitMarkup lowers it.
    qint64 m_maxMarkup = std::numeric_limits<qint64>::max();
    bool m_tooLarge = false;
    bool m_refused = false; // for the size it claims
    bool m_tooManyTags = false;
    bool m_broken = false;
};

namespace {

// Accepts either of the two namespace names under which the main SpreadsheetML vocabulary is
// written.
bool isMainNamespace(QStringView ns)
{
    return ns == u"http://schemas.openxmlformats.org/spreadsheetml/2006/main"
        || ns == u"http://purl.oclc.org/ooxml/spreadsheetml/main";
}

bool isElement(const QXmlStreamReader &xml, QStringView name)
{
    return xml.name() == name && isMainNamespace(xml.namespaceUri());
}

// The part's folder, for resolving relative targets.
QString folderOf(const QString &part)
{
    const qsizetype slash = part.lastIndexOf(u'/');
    return slash < 0 ? QString() : part.left(slash);
}

// A leading '/' means the target is taken from the package root; otherwise it is relative to the
// source part's folder. A '..' at the top is dropped rather than rejected, so the result never
// climbs above the root. Example: source "xl/workbook.xml" with target "worksheets/sheet1.xml"
// gives "xl/worksheets/sheet1.xml", and "../../docProps/app.xml" gives "docProps/app.xml".
QString resolveTarget(const QString &sourcePart, const QString &target)
{
    // Some writers separate folders with backslashes.
    const QString decoded = QUrl::fromPercentEncoding(target.toUtf8()).replace(u'\\', u'/');
    // For the package relationships the source is empty, so the path starts with '/' and the empty
    // segment that creates is skipped by the split.
    QString path = decoded.startsWith(u'/') ? decoded.mid(1) : folderOf(sourcePart) + u'/' + decoded;
    QStringList parts;
    for (const QString &segment : path.split(u'/', Qt::SkipEmptyParts)) {
        if (segment == u"..") {
            if (!parts.isEmpty())
                parts.removeLast();
        } else if (segment != u".") {
            parts.append(segment);
        }
    }
    return parts.join(u'/');
}

// "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels"; a part at the root such as "a.xml" gives
// "_rels/a.xml.rels".
QString relationshipsPartOf(const QString &part)
{
    const QString folder = folderOf(part);
    const QString file = part.mid(folder.size() + (folder.isEmpty() ? 0 : 1));
    return (folder.isEmpty() ? QString() : folder + u'/') + u"_rels/"_s + file + u".rels"_s;
}

// "B12" to row 11, column 1.
bool parseCellRef(QStringView ref, int *row, int *col)
{
    qsizetype i = 0;
    int c = 0;
    while (i < ref.size()) {
        const char16_t ch = ref[i].unicode();
        int letter;
        if (ch >= u'A' && ch <= u'Z')
            letter = ch - u'A';
        else if (ch >= u'a' && ch <= u'z')
            letter = ch - u'a';
        else
            break;
        c = c * 26 + letter + 1;
        if (c > Sheet::MaxCols)
            return false;
        ++i;
    }
    // At least one letter and at least one character after the letters are required.
    if (i == 0 || i == ref.size())
        return false;
    int r = 0;
    for (; i < ref.size(); ++i) {
        const char16_t ch = ref[i].unicode();
        // A '$' is passed over only while the row read so far is zero, which accepts "B$12". A
        // leading '$' before the letters fails at the check above.
        if (ch == u'$' && r == 0)
            continue;
        if (ch < u'0' || ch > u'9')
            return false;
        r = r * 10 + (ch - u'0');
        if (r > Sheet::MaxRows)
            return false;
    }
    // Row 0 does not exist, so "A0" is rejected.
    if (r == 0)
        return false;
    *row = r - 1;
    *col = c - 1;
    return true;
}

// Accepts only whole numbers from 1 to limit; the caller converts the 1-based value itself.
bool parseIndex(QStringView text, int limit, int *value)
{
    bool ok = false;
    const int v = text.toInt(&ok);
    if (!ok || v < 1 || v > limit)
        return false;
    *value = v;
    return true;
}

// The text of the current element, appended without a temporary string;
// anything nested in it is skipped.
void appendText(QXmlStreamReader &xml, QString *out)
{
    // depth counts the elements entered below the current one. Only text at depth 1 is kept, and
    // the loop ends when the current element's own end tag brings depth to 0. On Invalid or
    // EndDocument it returns early and leaves the reader's error for the caller.
    int depth = 1;
    while (depth > 0) {
        switch (xml.readNext()) {
        case QXmlStreamReader::Characters:
        case QXmlStreamReader::EntityReference:
            if (depth == 1)
                *out += xml.text();
            break;
        case QXmlStreamReader::StartElement:
            ++depth;
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        case QXmlStreamReader::Invalid:
        case QXmlStreamReader::EndDocument:
            return;
        default:
            break;
        }
    }
}

// A missing val counts as on, so <b/> means bold. Any other value, such as "0" or "false", means
// off.
bool flagValue(const QXmlStreamReader &xml)
{
    const QStringView val = xml.attributes().value("val"_L1);
    return val.isNull() || val == u"1" || val == u"true" || val == u"on";
}

// Characters that XML cannot carry are written as _xHHHH_.
QString decodeEscapes(QString text)
{
    // Fast path: text with no "_x" is returned as it is.
    if (!text.contains(u"_x"))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A match needs seven characters, "_x", four hex digits and "_", so i + 6 must still be
        // inside the text. For example, "_x000D_" becomes the character with code 13. Digits that
        // are not hex leave the underscore to be copied literally.
        if (text[i] == u'_' && i + 6 < text.size() && text[i + 1] == u'x' && text[i + 6] == u'_') {
            bool ok = false;
            const uint code = QStringView(text).sliced(i + 2, 4).toUInt(&ok, 16);
            if (ok) {
                out.append(QChar(char16_t(code)));
                i += 6;
                continue;
            }
        }
        out.append(text[i]);
    }
    return out;
}

// Numbers of cells, read without the locale machinery of QString::toDouble,
// which costs more than the rest of reading a cell; anything but the plain
// forms spreadsheet programs write goes the slow way.
double toNumber(QStringView text, bool *ok)
{
    char plain[40];
    if (text.size() < qsizetype(sizeof plain)) {
        bool simple = !text.isEmpty();
        for (qsizetype i = 0; i < text.size() && simple; ++i) {
            const char16_t c = text[i].unicode();
            simple = (c >= u'0' && c <= u'9') || c == u'.' || c == u'-' || c == u'e' || c == u'E'
                     || (c == u'+' && i > 0);
            plain[i] = char(c);
        }
        double value = 0;
        const char *end = plain + text.size();
        if (simple) {
            const auto [at, error] = std::from_chars(plain, end, value);
            if (error == std::errc() && at == end) {
                *ok = true;
                return value;
            }
        }
    }
    return text.toDouble(ok);
}

// Nine digits are at most 999,999,999, which fits in uint without overflow. Longer or non-digit
// text goes to toUInt, which reports overflow and bad characters through ok.
uint toIndex(QStringView text, bool *ok)
{
    if (text.isEmpty() || text.size() > 9)
        return text.toUInt(ok);
    uint value = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return text.toUInt(ok);
        value = value * 10 + (c.unicode() - u'0');
    }
    *ok = true;
    return value;
}

// What a cell's t attribute says its value is; anything unknown is read as a number.
enum class ValueKind { Number, Shared, Text, Boolean, Error, Date };

// A missing t attribute is a null view of size 0, so it falls through to Number, as "n" does.
ValueKind valueKind(QStringView type)
{
    if (type.size() == 1) {
        switch (type[0].unicode()) {
        case u's':
            return ValueKind::Shared;
        case u'b':
            return ValueKind::Boolean;
        case u'e':
            return ValueKind::Error;
        case u'd':
            return ValueKind::Date;
        default:
            return ValueKind::Number;
        }
    }
    return type == u"str" || type == u"inlineStr" ? ValueKind::Text : ValueKind::Number;
}

// Compares against the text of each known error; text matching none is read as #N/A.
ErrorType errorFromText(QStringView text)
{
    for (ErrorType e : {ErrorType::Null, ErrorType::Div0, ErrorType::Value, ErrorType::Ref, ErrorType::Name,
                        ErrorType::Num, ErrorType::NA}) {
        if (text == errorText(e))
            return e;
    }
    return ErrorType::NA;
}

// The value an attribute's name stands for, or the fallback.
template<typename Value>
Value fromName(QStringView text, std::initializer_list<std::pair<QStringView, Value>> names, Value fallback)
{
    for (const auto &[name, value] : names) {
        if (text == name)
            return value;
    }
    return fallback;
}

// A missing or unknown value gives General; centerContinuous is stored as Merge.
AlignH alignHFromText(QStringView text)
{
    return fromName(text,
                    {{u"left", AlignH::Left}, {u"center", AlignH::Center}, {u"right", AlignH::Right},
                     {u"fill", AlignH::Fill}, {u"justify", AlignH::Justify}, {u"centerContinuous", AlignH::Merge},
                     {u"distributed", AlignH::Distributed}},
                    AlignH::General);
}

AlignV alignVFromText(QStringView text)
{
    // No alignment in the file means the bottom, as Excel shows it.
    return fromName(text,
                    {{u"top", AlignV::Top}, {u"center", AlignV::Center}, {u"justify", AlignV::Justify},
                     {u"distributed", AlignV::Distributed}},
                    AlignV::Bottom);
}

Underline underlineFromText(QStringView text)
{
    // Only a missing attribute means single; val="" is not null and falls through to None.
    if (text.isNull()) // <u/> alone is a single underline
        return Underline::Single;
    return fromName(text,
                    {{u"single", Underline::Single}, {u"double", Underline::Double},
                     {u"singleAccounting", Underline::SingleAccounting},
                     {u"doubleAccounting", Underline::DoubleAccounting}},
                    Underline::None);
}

} // namespace

namespace {
// Process-wide switch. When it is off, readSharedStrings and readSheet use only the XML reader,
// for every reader in the process.
bool g_sheetDataScanning = true;
} // namespace

void setSheetDataScanning(bool enabled)
{
    g_sheetDataScanning = enabled;
}

// The budget takes its limits from the book and keeps the book so PartStream can check for
// cancellation.
XlsxReader::XlsxReader(Book &book) : m_book(book)
{
    m_budget.maxInflated = book.maxInflatedSize();
    m_budget.maxMarkup = book.maxMarkup();
    m_budget.book = &book;
}

XlsxReader::~XlsxReader() = default;

// Whatever Book::fail returns is passed back, so callers return it directly as their own result.
bool XlsxReader::fail(const QString &message)
{
    return m_book.fail(message);
}

bool XlsxReader::damaged(const QString &part, const QString &detail)
{
    return fail(u"工作簿已损坏：%1（%2）"_s.arg(detail, part));
}

// Moves to the next start element at any depth. No part of a workbook has a
// DTD: refusing one keeps entity expansion out.
XlsxReader::Step XlsxReader::nextElement(QXmlStreamReader &xml)
{
    while (!xml.atEnd() && !xml.hasError()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            return Step::Element;
        case QXmlStreamReader::DTD:
            return Step::Dtd;
        default:
            break;
        }
    }
    return Step::End;
}

// Whether a part was read to its end without fault.
bool XlsxReader::partEnded(const QXmlStreamReader &xml, Step step, const PartStream &stream, const QString &part)
{
    if (step == Step::Dtd)
        return damaged(part, u"含有 DTD"_s);
    if (xml.hasError())
        return xmlFailed(stream, part);
    return true;
}

bool XlsxReader::xmlFailed(const PartStream &stream, const QString &part)
{
    // Refused is tested first because refuse also sets tooLarge. Sizes are shown in MiB (>> 20),
    // so a claim of 3 GiB shows as 3072.
    if (stream.refused())
        return fail(u"工作簿的部件声称解压后有 %1 MB，超过了读取上限 %2 MB，可能是恶意构造的压缩炸弹，已停止读取（%3）"_s
                        .arg(stream.claimedSize() >> 20)
                        .arg(m_budget.maxInflated >> 20)
                        .arg(part));
    if (stream.tooLarge())
        return fail(u"工作簿解压后超过 %1 MB，可能是恶意构造的压缩炸弹，已停止读取（%2）"_s
                        .arg(m_budget.maxInflated >> 20)
                        .arg(part));
    if (stream.tooManyTags())
        return fail(u"工作簿的 XML 标记超过 %1 万个，远多于任何工资表，可能是恶意构造的文件，已停止读取（%2）"_s
                        .arg(stream.markupLimit() / 10000)
                        .arg(part));
    // broken covers both data that will not inflate and cancellation, since readData sets it in
    // both cases.
    if (stream.broken())
        return damaged(part, u"压缩数据无法解压"_s);
    return damaged(part, u"XML 格式错误"_s);
}

// The part of the first relationship of a type, or an empty string.
QString XlsxReader::targetOf(const Relationships &relationships, QStringView type)
{
    for (const Relationship &r : relationships) {
        if (r.type == type)
            return r.target;
    }
    return QString();
}

bool XlsxReader::read(const QByteArray &file)
{
    // The file's bytes are held in the member before the zip input is made from them.
    m_file = file;
    GsfInputPtr input = memoryInput(m_file);
    if (!input)
        return damaged(u"zip"_s, u"无法读取文件"_s);
    GError *error = nullptr;
    m_zip.reset(gsf_infile_zip_new(input.get(), &error));
    // Only the returned zip decides success; any GError is just released.
    if (error)
        g_error_free(error);
    if (!m_zip)
        return fail(u"工作簿已损坏：zip 压缩包的结构无法读取"_s);

    Relationships package;
    if (!readRelationships(QString(), &package))
        return false;
    // Falls back to the usual workbook part name when the package relationships name none.
    QString workbookPart = targetOf(package, u"officeDocument");
    if (workbookPart.isEmpty())
        workbookPart = u"xl/workbook.xml"_s;
    // openPart is used here only to test whether a part exists; the stream is discarded. Probing
    // for Word and PowerPoint main parts gives a clearer message.
    if (!openPart(workbookPart)) {
        if (openPart(u"word/document.xml"_s) || openPart(u"ppt/presentation.xml"_s))
            return fail(u"文件是 Word 或 PowerPoint 文档，不是 Excel 工作簿"_s);
        return fail(u"文件是 zip 压缩包，但里面缺少工作簿部件“%1”：不是 Excel 工作簿，或者文件已损坏"_s.arg(workbookPart));
    }

    Relationships parts;
    if (!readRelationships(workbookPart, &parts))
        return false;
    std::vector<SheetEntry> sheets;
    if (!readWorkbook(workbookPart, &sheets))
        return false;
    const QString sharedStringsPart = targetOf(parts, u"sharedStrings");
    if (!sharedStringsPart.isEmpty() && !readSharedStrings(sharedStringsPart))
        return false;
    const QString stylesPart = targetOf(parts, u"styles");
    if (!stylesPart.isEmpty() && !readStyles(stylesPart))
        return false;
    // At least one font is guaranteed, so index 0 is always a valid fallback below.
    if (m_book.m_fonts.empty())
        m_book.addFontInternal();
    // readXf pushes one font index to m_xfFonts for each format it adds, so index i matches in
    // both. A negative or out-of-range font index falls back to font 0.
    for (std::size_t i = 0; i < m_book.m_formats.size(); ++i) {
        const int font = m_xfFonts[i];
        m_book.m_formats[i]->m_font =
            m_book.m_fonts[font >= 0 && font < int(m_book.m_fonts.size()) ? std::size_t(font) : 0].get();
    }

    QSet<QString> seen;
    // Sheets are added in workbook order. A relationship id that is missing fails the read; a
    // non-worksheet relationship is skipped.
    for (const SheetEntry &entry : sheets) {
        auto it = parts.constFind(entry.relId);
        if (it == parts.cend())
            return damaged(workbookPart, u"工作表“%1”的关系不存在"_s.arg(entry.name));
        if (it->type != u"worksheet")
            continue; // chart and dialog sheets hold no cells
        // One part read as many sheets would only multiply the work.
        if (seen.contains(it->target.toLower()))
            return damaged(workbookPart, u"两张工作表指向同一个部件“%1”"_s.arg(it->target));
        // Targets are compared in lower case, so parts whose names differ only in case count as
        // the same.
        seen.insert(it->target.toLower());
        if (!readSheet(m_book.addSheetInternal(entry.name), it->target))
            return false;
    }
    return true;
}

// Finds segments [from, end) of a part name below dir, keeping the folders it
// passes in chain. A member may hold several segments joined by backslashes
// ("xl\\workbook.xml"), as some Windows tools write them.
static bool findPart(GsfInfile *dir, const QStringList &segments, qsizetype from, std::vector<GsfInputPtr> *chain)
{
    for (qsizetype end = segments.size(); end > from; --end) {
        GsfInputPtr child = childByName(dir, {segments.mid(from, end - from).join(u'\\')});
        if (!child)
            continue;
        // Zip members are all containers to libgsf; folders have children.
        GsfInfile *folder = GSF_IS_INFILE(child.get()) && gsf_infile_num_children(GSF_INFILE(child.get())) >= 0
                                ? GSF_INFILE(child.get())
                                : nullptr;
        // The last segment must be a leaf, and every earlier run must be a folder.
        if ((end == segments.size()) != (folder == nullptr))
            continue; // a folder is no part, and a part has no children
        chain->push_back(std::move(child));
        if (end == segments.size() || findPart(folder, segments, end, chain))
            return true;
        chain->pop_back();
    }
    return false;
}

// More than 16 segments are refused, which bounds the recursion and backtracking in findPart. A
// missing part gives nullptr. A refused part is still returned, so its first read fails and
// xmlFailed can report the claimed size.
std::unique_ptr<XlsxReader::PartStream> XlsxReader::openPart(const QString &part)
{
    std::vector<GsfInputPtr> chain;
    // Part names are case-insensitive; zip member names are not.
    const QStringList segments = part.split(u'/', Qt::SkipEmptyParts);
    if (segments.isEmpty() || segments.size() > 16 || !findPart(m_zip.get(), segments, 0, &chain))
        return nullptr;
    auto stream = std::make_unique<PartStream>(std::move(chain), &m_budget);
    // A part that claims more than the budget leaves is refused before a
    // byte of it is inflated.
    if (stream->claimedSize() > m_budget.maxInflated - m_budget.inflated)
        stream->refuse();
    return stream;
}

// A whole part, read in chunks against the budget; room is reserved for no
// more than the part claims and the budget allows.
bool XlsxReader::readPart(PartStream &stream, QByteArray *out)
{
    out->clear();
    out->reserve(qsizetype(std::clamp<qint64>(stream.claimedSize(), 0, m_budget.maxInflated - m_budget.inflated)));
    const qsizetype chunk = 1 << 20;
    for (;;) {
        const qsizetype at = out->size();
        out->resize(at + chunk);
        const qint64 n = stream.read(out->data() + at, chunk);
        out->resize(at + std::max<qint64>(n, 0));
        if (n < 0)
            return false;
        if (n == 0)
            return true;
    }
}

// A missing relationships part is not an error; the output is just left unchanged. Relationship
// elements are matched by local name only. External targets are dropped because they name no part
// in the package.
bool XlsxReader::readRelationships(const QString &sourcePart, Relationships *out)
{
    const QString part = sourcePart.isEmpty() ? u"_rels/.rels"_s : relationshipsPartOf(sourcePart);
    const auto stream = openPart(part);
    if (!stream)
        return true; // no relationships: the defaults apply
    QXmlStreamReader xml(stream.get());
    Step step;
    while ((step = nextElement(xml)) == Step::Element) {
        if (xml.name() != u"Relationship")
            continue;
        const QXmlStreamAttributes a = xml.attributes();
        if (a.value("TargetMode"_L1) == u"External")
            continue;
        const QStringView type = a.value("Type"_L1);
        // Only the last path segment of the type is kept, so a type URI ending in
        // "/officeDocument" is stored as "officeDocument", which targetOf matches.
        out->insert(a.value("Id"_L1).toString(),
                    {type.sliced(type.lastIndexOf(u'/') + 1).toString(),
                     resolveTarget(sourcePart, a.value("Target"_L1).toString())});
    }
    if (!partEnded(xml, step, *stream, part))
        return false;
    return true;
}

// The sheet id attribute is matched by any namespace ending in "relationships", so both namespace
// spellings work. The name must have no namespace. Entries missing either attribute keep an empty
// string.
bool XlsxReader::readWorkbook(const QString &part, std::vector<SheetEntry> *sheets)
{
    const auto stream = openPart(part);
    if (!stream)
        return damaged(part, u"缺少工作簿部件"_s);
    QXmlStreamReader xml(stream.get());
    Step step;
    while ((step = nextElement(xml)) == Step::Element) {
        // Only "1" or "true" switch the book to the 1904 date system; storeCell reads this when
        // converting dates.
        if (isElement(xml, u"workbookPr")) {
            const QStringView v = xml.attributes().value("date1904"_L1);
            m_book.m_date1904 = v == u"1" || v == u"true";
        } else if (isElement(xml, u"sheet")) {
            SheetEntry entry;
            for (const QXmlStreamAttribute &a : xml.attributes()) {
                if (a.name() == u"name" && a.namespaceUri().isEmpty())
                    entry.name = a.value().toString();
                else if (a.name() == u"id" && a.namespaceUri().endsWith(u"relationships"))
                    entry.relId = a.value().toString();
            }
            sheets->push_back(entry);
        }
    }
    if (!partEnded(xml, step, *stream, part))
        return false;
    return true;
}

// Reads a si or is element up to its own end. It joins the direct t texts and the t texts inside r
// runs, and skips every other child. Escapes are decoded once, on the joined text.
QString XlsxReader::readRichText(QXmlStreamReader &xml)
{
    QString text;
    while (xml.readNextStartElement()) {
        if (xml.name() == u"t") {
            text += xml.readElementText();
        } else if (xml.name() == u"r") {
            while (xml.readNextStartElement()) {
                if (xml.name() == u"t")
                    text += xml.readElementText();
                else
                    xml.skipCurrentElement();
            }
        } else {
            xml.skipCurrentElement(); // phonetic hints and their properties
        }
    }
    return decodeEscapes(text);
}

// The whole part is held in memory, so the same bytes can serve the scanner and, if needed, the
// XML reader.
bool XlsxReader::readSharedStrings(const QString &part)
{
    const auto stream = openPart(part);
    if (!stream)
        return true; // a missing table shows up as soon as a cell needs it
    QByteArray data;
    if (!readPart(*stream, &data))
        return xmlFailed(*stream, part);

    // The strings in their plain form are read straight from the bytes, as
    // the rows of a sheet are; anything else goes to the XML reader.
    const qsizetype open = data.indexOf("<sst");
    const qsizetype openEnd = open < 0 ? -1 : data.indexOf('>', open);
    const QByteArrayView closing = "</sst>";
    const qsizetype close = data.lastIndexOf(closing);
    // The fast path needs an <sst start tag that is not self-closing, a closing tag after it, and
    // the default namespace declared in the bytes up to the start tag.
    if (g_sheetDataScanning && openEnd > open && close > openEnd && data[openEnd - 1] != '/'
        && hasMainDefaultNamespace(QByteArrayView(data).first(openEnd))) {
        const std::size_t before = m_sharedStrings.size();
        const qsizetype stringsBefore = qsizetype(m_book.m_stringStarts.size());
        const qsizetype dataBefore = m_book.m_stringData.size();
        const auto result = SheetDataScanner::scanStrings(
            QByteArrayView(data).sliced(openEnd + 1, close - openEnd - 1), [this](const QString &text) {
                // decodeEscapes runs only when "_x" is present, which saves its copy for most
                // strings.
                m_sharedStrings.push_back(m_book.addString(text.contains(u"_x") ? decodeEscapes(text) : text));
            });
        if (result == SheetDataScanner::Result::Done)
            return true;
        // A partial scan is undone in m_sharedStrings and in the book's string storage. Without
        // this, the XML pass would append every string again and shift the indexes cells use.
        m_sharedStrings.resize(before);
        m_book.m_stringStarts.resize(std::size_t(stringsBefore));
        m_book.m_stringData.truncate(dataBefore);
    }

    QXmlStreamReader xml(data);
    Step step;
    while ((step = nextElement(xml)) == Step::Element) {
        if (isElement(xml, u"si"))
            m_sharedStrings.push_back(m_book.addString(readRichText(xml)));
    }
    // After a full read the stream's flags are clear, so any error here is reported as malformed
    // XML.
    if (!partEnded(xml, step, *stream, part))
        return false;
    return true;
}

// numFmt: the code of a number format id.
void XlsxReader::readNumFmt(QXmlStreamReader &xml)
{
    const QXmlStreamAttributes a = xml.attributes();
    bool ok = false;
    const int id = a.value("numFmtId"_L1).toInt(&ok);
    if (ok && id >= 0 && (m_book.m_numFormatCodes.size() < Book::MaxNumFormatCodes || m_book.m_numFormatCodes.contains(id)))
        m_book.m_numFormatCodes.insert(id, a.value("formatCode"_L1).toString());
    xml.skipCurrentElement();
}

// font: one font of the fonts list.
void XlsxReader::readFont(QXmlStreamReader &xml)
{
    if (m_book.fontCount() >= Book::MaxFonts) {
        xml.skipCurrentElement();
        return;
    }
    Font *font = m_book.addFontInternal();
    font->m_size = 11;
    font->m_name = u"Calibri"_s;
    while (xml.readNextStartElement()) {
        const QStringView name = xml.name();
        if (name == u"b")
            font->m_bold = flagValue(xml);
        else if (name == u"i")
            font->m_italic = flagValue(xml);
        else if (name == u"strike")
            font->m_strikeOut = flagValue(xml);
        else if (name == u"u")
            font->m_underline = underlineFromText(xml.attributes().value("val"_L1));
        else if (name == u"sz")
            font->m_size = int(std::lround(std::clamp(xml.attributes().value("val"_L1).toDouble(), 1.0, 409.0)));
        else if (name == u"name")
            font->m_name = xml.attributes().value("val"_L1).toString();
        // Each child is skipped after its attributes are used, and the loop ends at the font's own
        // end tag.
        xml.skipCurrentElement();
    }
}

// xf: one cell format of the cellXfs list.
void XlsxReader::readXf(QXmlStreamReader &xml)
{
    Format *format = m_book.addFormatInternal();
    const QXmlStreamAttributes a = xml.attributes();
    format->m_numFormat = std::max(0, a.value("numFmtId"_L1).toInt());
    m_xfFonts.push_back(a.value("fontId"_L1).toInt());
    while (xml.readNextStartElement()) {
        if (xml.name() == u"alignment") {
            const QXmlStreamAttributes align = xml.attributes();
            format->m_alignH = alignHFromText(align.value("horizontal"_L1));
            format->m_alignV = alignVFromText(align.value("vertical"_L1));
        }
        xml.skipCurrentElement();
    }
}

// A missing styles part is not an error; formats and fonts then come only from the defaults added
// in read.
bool XlsxReader::readStyles(const QString &part)
{
    const auto stream = openPart(part);
    if (!stream)
        return true;
    // Even a book of 65,535 formats with their fonts needs fewer tags.
    stream->limitMarkup(qint64(1) << 21);
    // 2^21 is 2,097,152 tags for this part.
    QXmlStreamReader xml(stream.get());
    Step step;
    while ((step = nextElement(xml)) == Step::Element) {
        // continue lets nextElement descend into these containers, since it finds start elements
        // at any depth.
        if (isElement(xml, u"styleSheet") || isElement(xml, u"numFmts")) {
            continue;
        } else if (isElement(xml, u"numFmt")) {
            readNumFmt(xml);
        } else if (isElement(xml, u"fonts")) {
            while (xml.readNextStartElement()) {
                if (xml.name() == u"font")
                    readFont(xml);
                else
                    xml.skipCurrentElement();
            }
        } else if (isElement(xml, u"cellXfs")) {
            // Nothing after the cell formats is of use, nor any format that
            // no cell can name.
            while (m_book.formatCount() < Book::MaxFormats && xml.readNextStartElement()) {
                if (xml.name() == u"xf")
                    readXf(xml);
                else
                    xml.skipCurrentElement();
            }
            // If the XML broke inside cellXfs, the outer loop ends at once, and partEnded reports
            // the error.
            if (!xml.hasError())
                return true;
        } else {
            // cellStyleXfs is skipped whole, so its xf entries never become cell formats.
            xml.skipCurrentElement(); // fills, borders, style formats, differential formats
        }
    }
    if (!partEnded(xml, step, *stream, part))
        return false;
    return true;
}

// sheetFormatPr: the default column width and row height.
void XlsxReader::readSheetFormat(QXmlStreamReader &xml, Sheet *sheet)
{
    const QXmlStreamAttributes a = xml.attributes();
    bool ok = false;
    const double width = a.value("defaultColWidth"_L1).toDouble(&ok);
    if (ok && width >= 0 && width <= 255) {
        sheet->setDefaultColWidth(width);
    } else {
        const int base = a.value("baseColWidth"_L1).toInt(&ok);
        if (ok && base >= 0 && base <= 255)
            sheet->setDefaultColWidth(base + 0.43);
    }
    const double height = a.value("defaultRowHeight"_L1).toDouble(&ok);
    if (ok && height >= 0 && height <= 409)
        sheet->setDefaultRowHeight(height);
    xml.skipCurrentElement();
}

// col: the width of a range of columns.
void XlsxReader::readCol(QXmlStreamReader &xml, Sheet *sheet)
{
    const QXmlStreamAttributes a = xml.attributes();
    int first = 0, last = 0;
    bool ok = false;
    const double width = a.value("width"_L1).toDouble(&ok);
    if (ok && parseIndex(a.value("min"_L1), Sheet::MaxCols, &first) && parseIndex(a.value("max"_L1), Sheet::MaxCols, &last)
        && first <= last && width >= 0 && width <= 255)
        sheet->addColWidth(first - 1, last - 1, width);
    xml.skipCurrentElement();
}

// mergeCell: one merged area.
bool XlsxReader::readMergeCell(QXmlStreamReader &xml, Sheet *sheet)
{
    const QStringView ref = xml.attributes().value("ref"_L1);
    const qsizetype colon = ref.indexOf(u':');
    int r1, c1, r2, c2;
    if (colon > 0 && parseCellRef(ref.first(colon), &r1, &c1) && parseCellRef(ref.sliced(colon + 1), &r2, &c2)
        && r1 <= r2 && c1 <= c2)
        sheet->addMerge({r1, r2, c1, c2});
    xml.skipCurrentElement();
    return true;
}

// row: a row's height and its cells.
bool XlsxReader::readRow(QXmlStreamReader &xml, Sheet *sheet, int *row)
{
    const QXmlStreamAttributes a = xml.attributes();
    if (!beginRow(sheet, a.value("r"_L1), a.value("ht"_L1), row))
        return false;
    // Reset for each row, so a cell without r in a new row lands in column 0.
    int col = -1;
    while (xml.readNextStartElement()) {
        if (xml.name() == u"c") {
            if (!readCell(xml, sheet, *row, &col))
                return false;
        } else {
            xml.skipCurrentElement();
        }
    }
    return true;
}

// The row number and height of a row, however it was read.
bool XlsxReader::beginRow(Sheet *sheet, QStringView r, QStringView ht, int *row)
{
    if (m_book.cancelled())
        return false;
    int number = 0;
    if (r.isNull())
        ++*row;
    else if (parseIndex(r, Sheet::MaxRows, &number))
        *row = number - 1;
    else
        return fail(u"工作簿已损坏：行号“%1”无效"_s.arg(r.left(20)));
    // Catches a row counter moved past the last row by unnumbered rows.
    if (*row >= Sheet::MaxRows)
        return fail(u"工作簿已损坏：行数超出工作表范围"_s);
    bool ok = false;
    const double height = ht.toDouble(&ok);
    if (ok && height >= 0 && height <= 409.5)
        sheet->setRowHeight(*row, height);
    return true;
}

// c: one cell, with its cached value when it holds a formula.
bool XlsxReader::readCell(QXmlStreamReader &xml, Sheet *sheet, int row, int *col)
{
    const QXmlStreamAttributes a = xml.attributes();
    const QStringView ref = a.value("r"_L1);
    const QStringView style = a.value("s"_L1);
    const QStringView type = a.value("t"_L1);

    // One buffer for every value of the sheet: most cells are plain numbers.
    QString &value = m_value;
    value.resize(0);
    bool hasValue = false;
    while (xml.readNextStartElement()) {
        if (xml.name() == u"v") {
            appendText(xml, &value);
            hasValue = true;
        } else if (xml.name() == u"is") {
            value = readRichText(xml);
            hasValue = true;
        } else {
            xml.skipCurrentElement(); // the formula itself
        }
    }
    return storeCell(sheet, row, col, ref, style, type, value, hasValue);
}

// One cell from its position, style, type and value, however it was read.
bool XlsxReader::storeCell(Sheet *sheet, int row, int *col, QStringView ref, QStringView style, QStringView type,
                           const QString &value, bool hasValue)
{
    if (ref.isNull()) {
        ++*col;
    } else {
        int refRow = 0;
        if (!parseCellRef(ref, &refRow, col))
            return fail(u"工作簿已损坏：单元格位置“%1”无效"_s.arg(ref.left(20)));
        row = refRow;
    }
    if (*col >= Sheet::MaxCols)
        return fail(u"工作簿已损坏：列数超出工作表范围"_s);
    // A cell with neither value nor style shows nothing: it is no cell, and
    // millions of them in a small file cost nothing.
    if (!hasValue && style.isNull())
        return true;

    Sheet::Cell cell;
    cell.row = quint32(row);
    cell.col = quint16(*col);
    cell.small = 0;
    cell.num = 0;
    cell.xf = Sheet::NoFormat;
    if (!style.isNull()) {
        bool ok = false;
        const uint xf = toIndex(style, &ok);
        // The index must name an existing format and stay below the NoFormat sentinel; otherwise
        // the cell keeps NoFormat.
        if (ok && xf < m_book.m_formats.size() && xf < Sheet::NoFormat)
            cell.xf = quint16(xf);
    } else if (!m_book.m_formats.empty()) {
        cell.xf = 0; // the default format
    }

    const auto setString = [&](const QString &text) {
        cell.type = quint8(CellType::String);
        cell.str = m_book.addString(text);
    };
    const ValueKind kind = valueKind(type);
    // A styled cell without a value is Blank, except for the text types, which get an empty
    // string.
    if (!hasValue) {
        if (kind == ValueKind::Text)
            setString(QString());
        else
            cell.type = quint8(CellType::Blank);
    } else if (kind == ValueKind::Shared) {
        bool ok = false;
        const uint index = toIndex(value, &ok);
        // An index that is bad or out of range fails the whole read rather than dropping the cell.
        if (!ok || index >= m_sharedStrings.size())
            return fail(u"工作簿已损坏：单元格引用了不存在的共享字符串“%1”"_s.arg(value.left(20)));
        cell.type = quint8(CellType::String);
        cell.str = m_sharedStrings[index];
    } else if (kind == ValueKind::Text) {
        setString(decodeEscapes(value));
    } else if (kind == ValueKind::Boolean) {
        cell.type = quint8(CellType::Boolean);
        // Only "1" or "true" are true; any other text is false.
        cell.small = value.trimmed() == u"1" || value.trimmed() == u"true";
    } else if (kind == ValueKind::Error) {
        cell.type = quint8(CellType::Error);
        cell.small = quint8(errorFromText(value.trimmed()));
    } else if (kind == ValueKind::Date) {
        // An ISO 8601 date becomes the serial number Excel would store.
        QDateTime when = QDateTime::fromString(value.trimmed(), Qt::ISODateWithMs);
        when.setTimeSpec(Qt::UTC);
        // A time alone is the fraction of a day that Excel stores for it.
        const QTime time = when.isValid() ? QTime() : QTime::fromString(value.trimmed(), Qt::ISODateWithMs);
        if (time.isValid()) {
            cell.type = quint8(CellType::Number);
            cell.num = time.msecsSinceStartOfDay() / 86400000.0;
        } else if (!when.isValid()) {
            // Text that is neither a date nor a time is kept as a string.
            setString(value);
        } else {
            const QDateTime epoch(m_book.m_date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);
            double serial = double(epoch.msecsTo(when)) / 86400000.0;
            // In the 1900 system, serials below 61 are shifted down by one, so the epoch plus two
            // days becomes serial 1.
            if (!m_book.m_date1904 && serial < 61)
                serial -= 1; // before Excel's phantom 29 February 1900
            cell.type = quint8(CellType::Number);
            cell.num = serial;
        }
    } else {
        bool ok = false;
        // Surrounding spaces are ignored for the number, but an unparsable value is stored
        // untrimmed.
        const QStringView text = QStringView(value).trimmed();
        const double number = toNumber(text, &ok);
        if (text.isEmpty()) {
            cell.type = quint8(CellType::Blank);
        } else if (!ok) {
            setString(value); // keep what the file says rather than lose it
        } else if (!std::isfinite(number)) {
            cell.type = quint8(CellType::Error);
            cell.small = quint8(ErrorType::Num);
        } else {
            cell.type = quint8(CellType::Number);
            cell.num = number;
        }
    }
    sheet->addCell(cell);
    return true;
}

// The whole part is read first, so the same bytes serve both the scanner and the XML reader.
bool XlsxReader::readSheet(Sheet *sheet, const QString &part)
{
    const auto stream = openPart(part);
    if (!stream)
        return damaged(part, u"缺少工作表“%1”的部件"_s.arg(sheet->name()));
    QByteArray data;
    if (!readPart(*stream, &data))
        return xmlFailed(*stream, part);

    // The rows and cells, which are nearly all of a payroll, are read
    // straight from the bytes when they are in the usual plain form; the
    // rest of the part (widths, merges) still goes through the XML reader.
    const qsizetype open = data.indexOf("<sheetData>");
    const QByteArrayView closing = "</sheetData>";
    const qsizetype close = data.lastIndexOf(closing);
    // The fast path needs an exact "<sheetData>" with no attributes, a closing tag after it, no
    // second sheetData start tag, and the default namespace declared in the bytes before it.
    const bool plainLayout = g_sheetDataScanning && open >= 0 && close > open && data.indexOf("<sheetData", open + 1) < 0
                             && hasMainDefaultNamespace(QByteArrayView(data).first(open));
    if (plainLayout) {
        const std::size_t cellsBefore = sheet->m_cells.size();
        const std::size_t heightsBefore = sheet->m_rowHeights.size();
        // 11 is the length of "<sheetData>"; the body is everything between the two tags.
        const QByteArrayView body = QByteArrayView(data).sliced(open + 11, close - open - 11);
        switch (scanSheetData(sheet, body)) {
        case SheetDataScanner::Result::Stopped:
            // A callback refused, either because fail was already called or because the book was
            // cancelled.
            return false;
        case SheetDataScanner::Result::Done: {
            // The XML pass still reads columns, merges and the sheet format, but over an empty
            // <sheetData/>, so the cells are not read twice.
            const QByteArray rest = data.first(open) + "<sheetData/>" + data.sliced(close + closing.size());
            return readSheetXml(sheet, rest, *stream, part);
        }
        case SheetDataScanner::Result::Unsupported:
            // Only cells and row heights are rolled back, as those are all the scanner adds,
            // before the whole part is read again as XML.
            sheet->m_cells.resize(cellsBefore);
            sheet->m_rowHeights.resize(heightsBefore);
            break;
        }
    }
    return readSheetXml(sheet, data, *stream, part);
}

// A plain byte search: the declaration must use double quotes and no prefix. Any other spelling
// sends the part to the XML path.
bool XlsxReader::hasMainDefaultNamespace(QByteArrayView head)
{
    return head.contains("xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"")
        || head.contains("xmlns=\"http://purl.oclc.org/ooxml/spreadsheetml/main\"");
}

// row and col live across the callbacks, as in readRow. col is reset for each row, and inline text
// is decoded here because the scanner hands it over raw.
SheetDataScanner::Result XlsxReader::scanSheetData(Sheet *sheet, QByteArrayView body)
{
    int row = -1;
    int col = -1;
    return SheetDataScanner::scan(
        body,
        [&](const SheetDataScanner::Row &r) {
            col = -1;
            return beginRow(sheet, r.r.view(), r.ht.view(), &row);
        },
        [&](const SheetDataScanner::Cell &c) {
            const QString value = c.inlineText ? decodeEscapes(c.value) : c.value;
            return storeCell(sheet, row, &col, c.r.view(), c.s.view(), c.t.view(), value, c.hasValue);
        });
}

// The row counter starts at -1 and carries across rows, so unnumbered rows follow the last one.
bool XlsxReader::readSheetXml(Sheet *sheet, const QByteArray &data, const PartStream &stream, const QString &part)
{
    QXmlStreamReader xml(data);
    int row = -1;
    Step step;
    while ((step = nextElement(xml)) == Step::Element) {
        // Elements of other namespaces are skipped with all their content, so nothing inside them
        // is taken as a row or column.
        if (!isMainNamespace(xml.namespaceUri())) {
            xml.skipCurrentElement();
            continue;
        }
        const QStringView name = xml.name();
        // Containers are entered so their children are found by the next call to nextElement.
        if (name == u"worksheet" || name == u"sheetData" || name == u"cols" || name == u"mergeCells") {
            continue;
        } else if (name == u"row") {
            if (!readRow(xml, sheet, &row))
                return false;
        } else if (name == u"col") {
            readCol(xml, sheet);
        } else if (name == u"mergeCell") {
            readMergeCell(xml, sheet);
        } else if (name == u"sheetFormatPr") {
            readSheetFormat(xml, sheet);
        } else {
            xml.skipCurrentElement();
        }
    }
    if (!partEnded(xml, step, stream, part))
        return false;
    // finish is called only after the whole part has ended cleanly.
    sheet->finish();
    return true;
}

} // namespace workbook
