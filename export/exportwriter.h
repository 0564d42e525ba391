#pragma once
// Writes an ExportLayout into a workbook with one sheet "kelm": the title
// merged over all columns, the group titles merged over their runs, grey
// header rows, thin borders, a width for every column and the total row in
// its own fill. Money cells are numbers shown as "#,##0.00", so that a
// spreadsheet can add them up; every other cell is the text the table shows.
//
// layout → write(): an .xlsx streams row by row (the layout is read on the
// calling thread, the file written on another), an .xls is filled as a book
// and then saved on another thread → the destination replaced only by a
// complete file
//
// A command-line run writes a payroll in one call:
//   ExportWriter::write(ExportLayout(templates.columns(2), title, &source), path, &error)

#include "exportlayout.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace workbook {
class Book;
class Format;
} // namespace workbook

class ExportWriter
{
public:
    explicit ExportWriter(const ExportLayout &layout, int exportScope = ExportTemplates::DefaultScope);
    ~ExportWriter();

    // Writes the layout into the file at `path`, of the kind the path names
    // (suffix "xlsx" in any case: .xlsx, anything else .xls). False when the
    // file could not be written, with errorMessage(); an existing file at
    // `path` then stays as it was.
    bool write(const QString &path);
    // Called every few thousand rows and every few dozen milliseconds while
    // write() runs, on the calling thread, so that a window can repaint.
    void setTick(std::function<void()> tick) { m_tick = std::move(tick); }
    QString errorMessage() const { return m_error; }
    // True when write() failed because no workbook could be created at all.
    bool noBook() const { return m_noBook; }

    static bool write(const ExportLayout &layout, const QString &path, QString *error,
                      int exportScope = ExportTemplates::DefaultScope);

    // Column width in the workbook's character units for a width in pixels:
    // the pixels divided by the data font's size.
    static double columnWidth(int pixels) { return pixels / double(DataFontSize); }
    static constexpr int DataFontSize = 10;
    // Built-in number format "#,##0.00".
    static constexpr int MoneyNumberFormat = 4;

private:
    enum Style { Title, Header, Left, Centre, Right, Total, StyleCount };

    // One cell as it goes into the sheet: a number when `isNumber`, else the
    // text; a title over cells col … lastCol when lastCol > col.
    struct Placed
    {
        int row = 0;
        int col = 0;
        int lastCol = 0;
        bool isNumber = false;
        double number = 0;
        QString text;
        const workbook::Format *format = nullptr;
    };
    using Put = std::function<bool(const Placed &)>;

    void createFormats();
    Style dataStyle(int row, const PayrollCell &cell) const;
    std::vector<double> columnWidths() const;
    // Every cell of the sheet, row by row, through put(); false when put()
    // failed.
    bool placeCells(const Put &put);
    bool writeXls(const QString &path);
    bool writeXlsx(const QString &path);
    // Runs work on a thread of its own and meanwhile() on this one, then
    // ticks until work is done; an exception of either comes out here.
    void runTicking(const std::function<void()> &work, const std::function<void()> &meanwhile = {});
    bool fail(const QString &message);

    const ExportLayout &m_layout;
    int m_scope;
    std::unique_ptr<workbook::Book> m_book; // the formats; for an .xls also the cells
    workbook::Format *m_formats[StyleCount] = {};
    workbook::Format *m_moneyFormats[StyleCount] = {}; // the same with the money number format
    QString m_error;
    bool m_noBook = false;
    std::function<void()> m_tick;
};
