// workbook-convert IN OUT: reads any workbook the workbook layer reads and
// writes every sheet's cells as the text they show, with their fonts,
// alignments, merged areas and column widths, to OUT; OUT's suffix picks .xls
// or .xlsx. For checking the writers on real workbooks with other readers.
// Exit status 0 on success, 2 when IN cannot be read, 1 when OUT cannot be
// written; the message goes to standard error.

#include "book.h"
#include "celltext.h"

#include <QCoreApplication>
#include <QHash>

#include <cstdio>

using namespace Qt::StringLiterals;
using namespace workbook;

namespace {

void complain(const QString &message)
{
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

// Copies every font and format of the source; returns the copies by the
// source format's index.
std::vector<Format *> copyFormats(const Book &source, Book &target)
{
    QHash<const Font *, Font *> fonts;
    for (int i = 0; i < source.fontCount(); ++i)
        fonts.insert(source.font(i), target.addFont(source.font(i)));
    std::vector<Format *> formats;
    for (int i = 0; i < source.formatCount(); ++i) {
        const Format *from = source.format(i);
        Format *to = target.addFormat();
        to->setFont(fonts.value(from->font()));
        to->setAlignH(from->alignH());
        formats.push_back(to);
    }
    return formats;
}

// A name both kinds of file accept for a sheet, unique in the target book:
// at most 31 characters, none of []:*?/\\, no quote at either end. Other
// programs write longer names; the end that is cut off becomes " (2)" and so
// on where two names would then be the same.
QString sheetNameFor(const QString &name, const Book &target)
{
    QString base = name;
    for (QChar &c : base) {
        if (QStringView(u"[]:*?/\\").contains(c))
            c = u'_';
    }
    while (base.startsWith(u'\''))
        base.remove(0, 1);
    if (base.isEmpty())
        base = u"Sheet"_s;
    const auto taken = [&target](const QString &candidate) {
        for (int i = 0; i < target.sheetCount(); ++i) {
            if (target.getSheet(i)->name().compare(candidate, Qt::CaseInsensitive) == 0)
                return true;
        }
        return false;
    };
    const auto fitted = [](QString text, qsizetype room) {
        text.truncate(room);
        if (!text.isEmpty() && text.back().isHighSurrogate())
            text.chop(1); // never half a character
        while (text.endsWith(u'\''))
            text.chop(1);
        return text;
    };
    QString candidate = fitted(base, 31);
    for (int n = 2; taken(candidate); ++n) {
        const QString suffix = u" (%1)"_s.arg(n);
        candidate = fitted(base, 31 - suffix.size()) + suffix;
    }
    return candidate;
}

bool copySheet(const Book &source, const Sheet &from, Book &target, const std::vector<Format *> &formats)
{
    const QString name = sheetNameFor(from.name(), target);
    if (name != from.name())
        complain(u"工作表“%1”改名为“%2”：工作表名称最多 31 个字符，且不能含有 []:*?/\\"_s.arg(from.name(), name));
    Sheet *to = target.addSheet(name);
    if (!to)
        return false;
    CellConverter converter(source);
    for (const Sheet::Cell &cell : from.cells()) {
        Format *format = cell.xf < formats.size() ? formats[cell.xf] : nullptr;
        const QString text = converter.convert(from, int(cell.row), int(cell.col)).text;
        if (!to->writeStr(int(cell.row), int(cell.col), text, format))
            return false;
    }
    for (const Sheet::Merge &m : from.merges()) {
        if (!to->setMerge(m.rowFirst, m.rowLast, m.colFirst, m.colLast))
            complain(u"跳过工作表“%1”的一个合并区域：%2"_s.arg(from.name(), target.errorMessage()));
    }
    for (int col = 0; col <= from.lastCol(); ++col) {
        if (!to->setCol(col, col, std::clamp(from.colWidth(col), 0.0, 255.0)))
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        complain(u"usage: workbook-convert IN OUT.xls|OUT.xlsx"_s);
        return 2;
    }
    const QString in = args[1], out = args[2];
    const auto source = createBook(in);
    if (!source->load(in)) {
        complain(u"%1: %2"_s.arg(in, source->errorMessage()));
        return 2;
    }
    const auto target = createBook(out);
    const std::vector<Format *> formats = copyFormats(*source, *target);
    bool ok = true;
    for (int s = 0; ok && s < source->sheetCount(); ++s)
        ok = copySheet(*source, *source->getSheet(s), *target, formats);
    ok = ok && target->save(out);
    if (!ok)
        complain(u"%1: %2"_s.arg(out, target->errorMessage()));
    target->release();
    return ok ? 0 : 1;
}
