#pragma once
// Reads an .xlsx workbook into a Book: the zip package through libgsf, each
// part streamed through QXmlStreamReader (no document tree), one small
// function per element. Transitional and strict namespaces are both read.

#include "gsfsupport.h"
#include "sheetdatascanner.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringView>

#include <memory>
#include <vector>

class QXmlStreamReader;

namespace workbook {

class Book;
class Sheet;

// Tests compare the fast reading of rows and cells with the XML reader's.
void setSheetDataScanning(bool enabled);

class XlsxReader
{
public:
    explicit XlsxReader(Book &book);
    ~XlsxReader();
    // False on failure, with the book's error message set.
    bool read(const QByteArray &file);

private:
    struct Relationship
    {
        QString type; // the last segment of the relationship type URI
        QString target; // a part name, resolved against the source part
    };
    using Relationships = QHash<QString, Relationship>;
    struct SheetEntry
    {
        QString name;
        QString relId; // the workbook relationship that names its part
    };
    class PartStream;
    // What the parts read so far have cost, against the book's limits.
    struct Budget
    {
        qint64 inflated = 0, maxInflated = 0;
        qint64 markup = 0, maxMarkup = 0;
        const Book *book = nullptr; // stops the reading once cancelled
    };

    bool fail(const QString &message);
    bool damaged(const QString &part, const QString &detail);
    enum class Step { Element, End, Dtd };
    static Step nextElement(QXmlStreamReader &xml);
    bool partEnded(const QXmlStreamReader &xml, Step step, const PartStream &stream, const QString &part);
    bool xmlFailed(const PartStream &stream, const QString &part);
    std::unique_ptr<PartStream> openPart(const QString &part);
    bool readPart(PartStream &stream, QByteArray *out);
    bool readRelationships(const QString &sourcePart, Relationships *out);
    static QString targetOf(const Relationships &relationships, QStringView type);
    bool readWorkbook(const QString &part, std::vector<SheetEntry> *sheets);
    bool readSharedStrings(const QString &part);
    bool readStyles(const QString &part);
    bool readSheet(Sheet *sheet, const QString &part);
    bool readSheetXml(Sheet *sheet, const QByteArray &data, const PartStream &stream, const QString &part);
    static bool hasMainDefaultNamespace(QByteArrayView head);
    SheetDataScanner::Result scanSheetData(Sheet *sheet, QByteArrayView body);

    // Elements of the styles part.
    void readNumFmt(QXmlStreamReader &xml);
    void readFont(QXmlStreamReader &xml);
    void readXf(QXmlStreamReader &xml);

    // Elements of a sheet part.
    bool readRow(QXmlStreamReader &xml, Sheet *sheet, int *row);
    bool readCell(QXmlStreamReader &xml, Sheet *sheet, int row, int *col);
    bool beginRow(Sheet *sheet, QStringView r, QStringView ht, int *row);
    bool storeCell(Sheet *sheet, int row, int *col, QStringView ref, QStringView style, QStringView type,
                   const QString &value, bool hasValue);
    void readCol(QXmlStreamReader &xml, Sheet *sheet);
    bool readMergeCell(QXmlStreamReader &xml, Sheet *sheet);
    void readSheetFormat(QXmlStreamReader &xml, Sheet *sheet);

    // The text of an <si> or <is> element: its runs joined, phonetic hints left out.
    QString readRichText(QXmlStreamReader &xml);

    Book &m_book;
    QByteArray m_file;
    GsfInfilePtr m_zip;
    Budget m_budget;
    std::vector<quint32> m_sharedStrings; // indexes into the book's strings
    std::vector<int> m_xfFonts;
    QString m_value; // the text of the cell being read
};

} // namespace workbook
