#pragma once
// A fast reader for the one part of a worksheet that grows with the payroll:
// the rows and cells inside <sheetData>. It reads the plain form that
// spreadsheet programs write (rows of <c> elements holding <v>, <f> and
// simple <is><t> values) straight from the bytes, several times faster than
// a general XML reader. Anything else it meets (comments, CDATA, prefixes,
// rich inline text, unknown elements or entities) makes it give up, and the
// caller reads the part with the general XML reader instead.

#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <functional>

namespace workbook {

class SheetDataScanner
{
public:
    enum class Result {
        Done,        // every row and cell was handed over
        Unsupported, // the bytes use a form this reader leaves to the XML reader
        Stopped,     // a callback refused a row or cell (it reported why)
    };

    // An attribute value; null when the element has no such attribute.
    struct Attribute
    {
        QStringView view() const { return present ? QStringView(text, size) : QStringView(); }
        char16_t text[48];
        qsizetype size = 0;
        bool present = false;
    };

    struct Row
    {
        Attribute r, ht;
    };
    struct Cell
    {
        Attribute r, s, t;
        bool hasValue = false;
        QString value; // the text of <v>, or of the <t> elements of <is>
        bool inlineText = false;
    };

    using RowHandler = std::function<bool(const Row &)>;
    using CellHandler = std::function<bool(const Cell &)>;

    // `body` is what stands between <sheetData ...> and </sheetData>.
    static Result scan(QByteArrayView body, const RowHandler &onRow, const CellHandler &onCell);

    // The shared strings in their plain form, <si><t>text</t></si> (rich
    // runs and phonetic hints are left to the XML reader); `body` is what
    // stands between <sst ...> and </sst>. Each string's text, with XML
    // entities decoded, goes to onString.
    using StringHandler = std::function<void(const QString &)>;
    static Result scanStrings(QByteArrayView body, const StringHandler &onString);
};

} // namespace workbook
