// workbook-dump FILE: prints what the workbook layer reads from a workbook as
// one JSON document, so that it can be compared with other readers:
// {"sheets":[{"name","lastRow","lastCol","merges":[[rowFirst,rowLast,colFirst,colLast]...],
//   "cells":[{"r","c","type","num"|"str"|"bool"|"error","fmt","fmtCode","text","item"}...]}]}
// Empty cells are left out. A file it cannot read: the message on standard
// error and exit status 2.

#include "book.h"
#include "celltext.h"

#include <QCoreApplication>
#include <QLocale>

#include <cmath>
#include <cstdio>

using namespace Qt::StringLiterals;
using namespace workbook;

namespace {

// JSON texts written by hand as QJsonDocument writes them: a sheet of
// millions of cells is written in seconds, one cell at a time.
void appendString(QByteArray *out, const QString &text)
{
    out->append('"');
    for (const char c : text.toUtf8()) {
        const auto u = uchar(c);
        switch (u) {
        case '"':
            out->append("\\\"");
            break;
        case '\\':
            out->append("\\\\");
            break;
        case '\b':
            out->append("\\b");
            break;
        case '\f':
            out->append("\\f");
            break;
        case '\n':
            out->append("\\n");
            break;
        case '\r':
            out->append("\\r");
            break;
        case '\t':
            out->append("\\t");
            break;
        default:
            if (u < 0x20) {
                const char hex[] = "0123456789abcdef";
                out->append("\\u00").append(hex[u >> 4]).append(hex[u & 15]);
            } else {
                out->append(c);
            }
        }
    }
    out->append('"');
}

void appendNumber(QByteArray *out, double value)
{
    // Whole numbers as integers, others as the shortest text that reads back.
    if (!std::isfinite(value))
        out->append("null");
    else if (value == std::trunc(value) && std::fabs(value) < 9.2e18)
        out->append(QByteArray::number(qint64(value)));
    else
        out->append(QByteArray::number(value, 'g', QLocale::FloatingPointShortest));
}

// One cell as an object with its keys in alphabetical order.
void appendCell(QByteArray *out, const Book &book, const Sheet &sheet, CellConverter &converter, int r, int c)
{
    const CellType type = sheet.cellType(r, c);
    const Format *format = sheet.cellFormat(r, c);
    const CellText text = converter.convert(sheet, r, c);
    out->append('{');
    if (type == CellType::Boolean)
        out->append(sheet.readBool(r, c) ? "\"bool\":true," : "\"bool\":false,");
    out->append("\"c\":").append(QByteArray::number(c));
    if (type == CellType::Error) {
        out->append(",\"error\":");
        appendString(out, errorText(sheet.readError(r, c)));
    }
    if (format) {
        out->append(",\"fmt\":").append(QByteArray::number(format->numFormat()));
        const QString code = book.numFormatCode(format->numFormat());
        if (!code.isEmpty()) {
            out->append(",\"fmtCode\":");
            appendString(out, code);
        }
    }
    out->append(",\"item\":").append(QByteArray::number(text.itemType));
    if (type == CellType::Number) {
        out->append(",\"num\":");
        appendNumber(out, sheet.readNum(r, c));
    }
    out->append(",\"r\":").append(QByteArray::number(r));
    if (type == CellType::String) {
        out->append(",\"str\":");
        appendString(out, sheet.readStr(r, c));
    }
    out->append(",\"text\":");
    appendString(out, text.text);
    out->append(",\"type\":").append(QByteArray::number(int(type))).append('}');
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        std::fputs("usage: workbook-dump FILE\n", stderr);
        return 2;
    }
    const std::unique_ptr<Book> book = createBook(args[1]);
    if (!book->load(args[1])) {
        std::fprintf(stderr, "%s\n", qPrintable(book->errorMessage()));
        return 2;
    }
    // Written as it goes, one cell at a time: a sheet of millions of cells
    // must not be built as one document first.
    CellConverter converter(*book);
    const auto put = [](const QByteArray &bytes) { std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout); };
    QByteArray out;
    put("{\"sheets\":[");
    for (int i = 0; i < book->sheetCount(); ++i) {
        const Sheet *sheet = book->getSheet(i);
        put(i > 0 ? ",{\"cells\":[" : "{\"cells\":[");
        // The stored cells, in row order: probing every place of a sparse
        // sheet that claims a million rows would take long for nothing.
        bool first = true;
        for (const Sheet::Cell &cell : sheet->cells()) {
            out.resize(0);
            if (!first)
                out.append(',');
            first = false;
            appendCell(&out, *book, *sheet, converter, int(cell.row), int(cell.col));
            put(out);
        }
        out = "],\"lastCol\":" + QByteArray::number(sheet->lastCol()) + ",\"lastRow\":"
              + QByteArray::number(sheet->lastRow()) + ",\"merges\":[";
        for (const Sheet::Merge &m : sheet->merges()) {
            if (!out.endsWith('['))
                out.append(',');
            out.append('[').append(QByteArray::number(m.rowFirst)).append(',').append(QByteArray::number(m.rowLast));
            out.append(',').append(QByteArray::number(m.colFirst)).append(',').append(QByteArray::number(m.colLast));
            out.append(']');
        }
        out.append("],\"name\":");
        appendString(&out, sheet->name());
        out.append('}');
        put(out);
    }
    put("]}\n");
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fputs("workbook-dump: writing the output failed\n", stderr);
        return 1;
    }
    return 0;
}
