/*
 * Reads the bodies of <sheetData> and <sst> straight from their bytes and hands each row, cell or
 * shared string to the caller's callbacks. A Scanner holds the read position, which every helper
 * advances. scan() walks the rows and gives each row to onRow before any of its cells, then hands
 * each <c> to cell(), which fills one reused Cell and calls onCell. scanStrings() works the same
 * way for <si>. Any form these functions do not accept ends the scan with Unsupported, with
 * nothing undone: rows and cells already handed over stay handed over. Because one Cell and one
 * text string are reused for every item, a callback that keeps a value must copy it.
 */
#include "sheetdatascanner.h"

#include <cstring>

namespace workbook {

namespace {

using Result = SheetDataScanner::Result;

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isNameEnd(char c)
{
    // '=' ends a name too, so that r="A1" with no spaces is split correctly.
    return isSpace(c) || c == '>' || c == '/' || c == '=';
}

class Scanner
{
public:
    Scanner(const char *begin, const char *end) : p(begin), e(end) { }

    const char *p;
    const char *e;

    void skipSpace()
    {
        while (p < e && isSpace(*p))
            ++p;
    }

    bool startsWith(const char *literal) const
    {
        const char *q = p;
        // Every byte is checked against the end bound, so a literal cut off by the end of the body
        // does not match.
        for (; *literal; ++literal, ++q) {
            if (q >= e || *q != *literal)
                return false;
        }
        return true;
    }

    // At "<name" followed by the end of the name.
    bool atStartTag(const char *name) const
    {
        if (p >= e || *p != '<')
            return false;
        const char *q = p + 1;
        for (; *name; ++name, ++q) {
            if (q >= e || *q != *name)
                return false;
        }
        // The name must end there: "<c" does not match "<col", and "<t" does not match "<tr".
        return q < e && isNameEnd(*q);
    }

    bool consume(const char *literal)
    {
        if (!startsWith(literal))
            return false;
        while (*literal++)
            ++p;
        return true;
    }

    // Reads the attributes of the tag whose name was just passed, up to and
    // including its '>'. Returns false on anything unexpected; *empty tells
    // a self-closing tag. Each wanted attribute is matched by exact name.
    template<size_t N>
    bool attributes(const char *const (&names)[N], SheetDataScanner::Attribute *(&&out)[N], bool *empty)
    {
        // Attributes that are not wanted are parsed in full and dropped. A repeated wanted
        // attribute keeps the last value.
        for (;;) {
            skipSpace();
            if (p >= e)
                return false;
            if (*p == '>') {
                ++p;
                *empty = false;
                return true;
            }
            if (*p == '/') {
                if (p + 1 >= e || p[1] != '>')
                    return false;
                p += 2;
                *empty = true;
                return true;
            }
            const char *nameBegin = p;
            while (p < e && !isNameEnd(*p))
                ++p;
            const qsizetype nameSize = p - nameBegin;
            skipSpace();
            if (nameSize == 0 || p >= e || *p != '=')
                return false;
            ++p;
            skipSpace();
            if (p >= e || (*p != '"' && *p != '\''))
                return false;
            const char quote = *p++;
            const char *valueBegin = p;
            while (p < e && *p != quote) {
                if (*p == '&' || *p == '<')
                    return false; // entities in attributes: left to the XML reader
                ++p;
            }
            if (p >= e)
                return false;
            const qsizetype valueSize = p - valueBegin;
            ++p;
            for (size_t i = 0; i < N; ++i) {
                // The first byte is compared before the length and the bytes, so most names are
                // rejected at once.
                if (names[i][0] != *nameBegin || qsizetype(std::strlen(names[i])) != nameSize
                    || std::memcmp(names[i], nameBegin, size_t(nameSize)) != 0)
                    continue;
                SheetDataScanner::Attribute *a = out[i];
                // Values longer than the Attribute buffer, or holding non-ASCII bytes, make the
                // whole scan Unsupported. Other values are widened byte by byte into UTF-16.
                if (valueSize > qsizetype(sizeof a->text / sizeof a->text[0]))
                    return false;
                for (qsizetype k = 0; k < valueSize; ++k) {
                    const auto c = static_cast<unsigned char>(valueBegin[k]);
                    if (c >= 0x80)
                        return false;
                    a->text[k] = c;
                }
                a->size = valueSize;
                a->present = true;
            }
        }
    }

    // Text up to the next '<', entities decoded, appended to out.
    bool text(QString *out)
    {
        const char *begin = p;
        bool needsDecoding = false;
        bool ascii = true;
        while (p < e && *p != '<') {
            const auto c = static_cast<unsigned char>(*p);
            if (c == '&' || c == '\r')
                needsDecoding = true;
            else if (c >= 0x80)
                ascii = false;
            ++p;
        }
        // Text must end at a tag. Running off the end of the body is a failure.
        if (p >= e)
            return false;
        if (needsDecoding)
            return decode(begin, p, out);
        // Pure ASCII can be appended as Latin-1, which maps it unchanged. Other bytes must pass
        // the UTF-8 check.
        if (ascii) {
            out->append(QLatin1StringView(begin, p - begin));
            return true;
        }
        return appendUtf8(QByteArrayView(begin, p - begin), out);
    }

    // Skips everything up to and including "</name>", with no element inside.
    bool skipToEnd(const char *closing)
    {
        while (p < e && *p != '<')
            ++p;
        return consume(closing);
    }

private:
    static bool decode(const char *begin, const char *end, QString *out)
    {
        QByteArray bytes;
        bytes.reserve(end - begin);
        for (const char *q = begin; q < end; ++q) {
            if (*q == '\r')
                return false; // line ends are normalised by the XML reader
            if (*q != '&') {
                bytes.append(*q);
                continue;
            }
            const char *semi = static_cast<const char *>(std::memchr(q, ';', size_t(end - q)));
            // Entity names longer than about nine characters are refused. None of those accepted
            // here needs more.
            if (!semi || semi - q > 10)
                return false;
            const QByteArrayView name(q + 1, semi - q - 1);
            char32_t code = 0;
            if (name == "amp")
                code = '&';
            else if (name == "lt")
                code = '<';
            else if (name == "gt")
                code = '>';
            else if (name == "quot")
                code = '"';
            else if (name == "apos")
                code = '\'';
            else if (name.startsWith('#')) {
                bool ok = false;
                // For example, "&#x41;" is hexadecimal, and its digits from the third character
                // give 0x41. "&#65;" is read as decimal. Zero, values past the last code point and
                // surrogates are refused.
                const bool hex = name.size() > 1 && name[1] == 'x';
                code = char32_t(name.sliced(hex ? 2 : 1).toUInt(&ok, hex ? 16 : 10));
                if (!ok || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
                    return false;
            } else {
                return false;
            }
            // The code point goes back in as UTF-8, so the whole text is decoded once at the end.
            bytes.append(QString::fromUcs4(&code, 1).toUtf8());
            q = semi;
        }
        return appendUtf8(bytes, out);
    }

    static bool appendUtf8(QByteArrayView bytes, QString *out)
    {
        const QString decoded = QString::fromUtf8(bytes);
        if (decoded.contains(QChar::ReplacementCharacter) && !bytes.contains("\xEF\xBF\xBD"))
            return false; // not UTF-8: the XML reader says what is wrong
        out->append(decoded);
        return true;
    }
};

// <is>: one or more <t> elements; runs and phonetic hints go to the XML reader.
bool inlineText(Scanner &s, QString *out)
{
    // The <t> elements are appended to out in order. A self-closing <t/> adds nothing.
    for (;;) {
        s.skipSpace();
        if (s.consume("</is>"))
            return true;
        if (!s.atStartTag("t"))
            return false;
        // Passes "<t", so that the attribute reader starts just after the name.
        s.p += 2;
        SheetDataScanner::Attribute ignored;
        bool empty = false;
        // The <t> attributes are read past so that the scanner reaches '>'. Nothing from them is
        // kept.
        if (!s.attributes({"\x01"}, {&ignored}, &empty))
            return false;
        if (empty)
            continue;
        if (!s.text(out) || !s.consume("</t>"))
            return false;
    }
}

// <c>: attributes, then <v>, <f> and <is> children.
Result cell(Scanner &s, const SheetDataScanner::CellHandler &onCell, SheetDataScanner::Cell &c)
{
    // The Cell is reused across calls, so each field that might be set is cleared first.
    c.r.present = c.s.present = c.t.present = false;
    c.hasValue = false;
    c.inlineText = false;
    c.value.resize(0);
    bool empty = false;
    if (!s.attributes({"r", "s", "t"}, {&c.r, &c.s, &c.t}, &empty))
        return Result::Unsupported;
    while (!empty) {
        s.skipSpace();
        if (s.consume("</c>"))
            break;
        if (s.atStartTag("v")) {
            s.p += 2;
            SheetDataScanner::Attribute ignored;
            bool vEmpty = false;
            if (!s.attributes({"\x01"}, {&ignored}, &vEmpty))
                return Result::Unsupported;
            c.hasValue = true;
            // A self-closing <v/> still counts as a value, with empty text.
            if (!vEmpty && (!s.text(&c.value) || !s.consume("</v>")))
                return Result::Unsupported;
        } else if (s.atStartTag("f")) {
            s.p += 2;
            SheetDataScanner::Attribute ignored;
            bool fEmpty = false;
            if (!s.attributes({"\x01"}, {&ignored}, &fEmpty))
                return Result::Unsupported;
            // A formula's text is skipped. Only the value in <v> reaches the caller.
            if (!fEmpty && !s.skipToEnd("</f>"))
                return Result::Unsupported;
        } else if (s.atStartTag("is")) {
            s.p += 3;
            SheetDataScanner::Attribute ignored;
            bool isEmpty = false;
            if (!s.attributes({"\x01"}, {&ignored}, &isEmpty))
                return Result::Unsupported;
            c.hasValue = true;
            c.inlineText = true;
            if (!isEmpty && !inlineText(s, &c.value))
                return Result::Unsupported;
        } else {
            return Result::Unsupported;
        }
    }
    // A refusing handler stops the scan. Otherwise the scan moves on to the next <c> or </row>.
    return onCell(c) ? Result::Done : Result::Stopped;
}

} // namespace

SheetDataScanner::Result SheetDataScanner::scanStrings(QByteArrayView body, const StringHandler &onString)
{
    Scanner s(body.data(), body.data() + body.size());
    QString text;
    SheetDataScanner::Attribute ignored;
    for (;;) {
        s.skipSpace();
        if (s.p >= s.e)
            return Result::Done;
        if (!s.atStartTag("si"))
            return Result::Unsupported;
        // Passes "<si". The text is cleared for each string, so an empty <si/> gives an empty
        // string.
        s.p += 3;
        bool empty = false;
        if (!s.attributes({"\x01"}, {&ignored}, &empty))
            return Result::Unsupported;
        text.resize(0);
        if (!empty) {
            s.skipSpace();
            if (s.atStartTag("t")) {
                s.p += 2;
                bool tEmpty = false;
                if (!s.attributes({"\x01"}, {&ignored}, &tEmpty))
                    return Result::Unsupported;
                if (!tEmpty && (!s.text(&text) || !s.consume("</t>")))
                    return Result::Unsupported;
                s.skipSpace();
            }
            // Only a single optional <t> may stand inside <si>. Anything else, such as rich runs,
            // fails here.
            if (!s.consume("</si>"))
                return Result::Unsupported;
        }
        onString(text);
    }
}

SheetDataScanner::Result SheetDataScanner::scan(QByteArrayView body, const RowHandler &onRow, const CellHandler &onCell)
{
    Scanner s(body.data(), body.data() + body.size());
    Row row;
    Cell c;
    for (;;) {
        s.skipSpace();
        if (s.p >= s.e)
            return Result::Done;
        if (!s.atStartTag("row"))
            return Result::Unsupported;
        // Passes "<row". The row attributes are cleared first, because the Row object is reused
        // for every row.
        s.p += 4;
        row.r.present = row.ht.present = false;
        bool empty = false;
        if (!s.attributes({"r", "ht"}, {&row.r, &row.ht}, &empty))
            return Result::Unsupported;
        // onRow sees each row before its cells and can refuse it. A self-closing <row/> has no
        // cells.
        if (!onRow(row))
            return Result::Stopped;
        while (!empty) {
            s.skipSpace();
            if (s.consume("</row>"))
                break;
            if (!s.atStartTag("c"))
                return Result::Unsupported;
            s.p += 2;
            // Done means the cell was handed over, so the scan continues. Unsupported and Stopped
            // pass straight back to the caller.
            const Result r = cell(s, onCell, c);
            if (r != Result::Done)
                return r;
        }
    }
}

} // namespace workbook
