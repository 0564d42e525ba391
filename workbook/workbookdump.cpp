// workbook-dump FILE: prints what the workbook layer reads from a workbook as
// one JSON document, so that it can be compared with other readers:
// {"sheets":[{"name","lastRow","lastCol","merges":[[rowFirst,rowLast,colFirst,colLast]...],
//   "cells":[{"r","c","type","num"|"str"|"bool"|"error","fmt","fmtCode","text","item"}...]}]}
// Empty cells are left out. A file it cannot read: the message on standard
// error and exit status 2.

#include "book.h"
#include "celltext.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

using namespace Qt::StringLiterals;
using namespace workbook;

namespace {

QJsonObject cellObject(const Book &book, const Sheet &sheet, CellConverter &converter, int r, int c)
{
    QJsonObject cell{{u"r"_s, r}, {u"c"_s, c}};
    const CellType type = sheet.cellType(r, c);
    cell.insert(u"type"_s, int(type));
    switch (type) {
    case CellType::Number:
        cell.insert(u"num"_s, sheet.readNum(r, c));
        break;
    case CellType::String:
        cell.insert(u"str"_s, sheet.readStr(r, c));
        break;
    case CellType::Boolean:
        cell.insert(u"bool"_s, sheet.readBool(r, c));
        break;
    case CellType::Error:
        cell.insert(u"error"_s, errorText(sheet.readError(r, c)));
        break;
    default:
        break;
    }
    if (const Format *format = sheet.cellFormat(r, c)) {
        cell.insert(u"fmt"_s, format->numFormat());
        const QString code = book.numFormatCode(format->numFormat());
        if (!code.isEmpty())
            cell.insert(u"fmtCode"_s, code);
    }
    const CellText text = converter.convert(sheet, r, c);
    cell.insert(u"text"_s, text.text);
    cell.insert(u"item"_s, text.itemType);
    return cell;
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
    CellConverter converter(*book);
    QJsonArray sheets;
    for (int i = 0; i < book->sheetCount(); ++i) {
        const Sheet *sheet = book->getSheet(i);
        if (!sheet)
            continue;
        QJsonArray merges;
        for (const Sheet::Merge &m : sheet->merges())
            merges.append(QJsonArray{m.rowFirst, m.rowLast, m.colFirst, m.colLast});
        QJsonArray cells;
        // The stored cells, in row order: probing every place of a sparse
        // sheet that claims a million rows would take long for nothing.
        for (const Sheet::Cell &cell : sheet->cells())
            cells.append(cellObject(*book, *sheet, converter, int(cell.row), int(cell.col)));
        sheets.append(QJsonObject{{u"name"_s, sheet->name()},
                                  {u"lastRow"_s, sheet->lastRow()},
                                  {u"lastCol"_s, sheet->lastCol()},
                                  {u"merges"_s, merges},
                                  {u"cells"_s, cells}});
    }
    const QByteArray json = QJsonDocument(QJsonObject{{u"sheets"_s, sheets}}).toJson(QJsonDocument::Compact);
    std::fwrite(json.constData(), 1, size_t(json.size()), stdout);
    std::fputc('\n', stdout);
    return 0;
}
