#pragma once
// Writes an ExportLayout into a workbook with one sheet "kelm": the title
// merged over all columns, the group titles merged over their runs, grey
// header rows, thin borders, a width for every column and the total row in
// its own fill. Money cells are numbers shown as "#,##0.00", so that a
// spreadsheet can add them up; every other cell is the text the table shows.
//
// layout → build() (reads the payroll, fills the book) → save() (writes the
// file; may run on another thread) → the destination replaced only by a
// complete file
//
// A command-line run writes a payroll in one call:
//   ExportWriter::write(ExportLayout(templates.columns(2), title, &source), path, &error)

#include "exportlayout.h"

#include <QString>

#include <functional>
#include <memory>

namespace workbook {
class Book;
class Format;
} // namespace workbook

class ExportWriter
{
public:
    explicit ExportWriter(const ExportLayout &layout, int exportScope = ExportTemplates::DefaultScope);
    ~ExportWriter();

    // Creates the book of the kind the path names (suffix "xlsx" in any case:
    // .xlsx, anything else .xls) and fills it from the layout. False when no
    // book could be made or a cell could not be placed, with errorMessage().
    bool build(const QString &path);
    // Called every few thousand rows while build() fills the book, so that a
    // window can repaint meanwhile.
    void setTick(std::function<void()> tick) { m_tick = std::move(tick); }
    // Saves the built book; a failed save leaves an existing file untouched.
    // The book is released whatever the result.
    bool save(const QString &path);
    QString errorMessage() const { return m_error; }
    // True when build() failed because no book could be created at all.
    bool noBook() const { return m_noBook; }

    // build() and save() in one.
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
    void createFormats();
    workbook::Format *dataFormat(int row, const SourceCell &cell) const;
    bool fail(const QString &message);

    const ExportLayout &m_layout;
    int m_scope;
    std::unique_ptr<workbook::Book> m_book;
    workbook::Format *m_formats[StyleCount] = {};
    workbook::Format *m_moneyFormats[StyleCount] = {}; // the same with the money number format
    QString m_error;
    bool m_noBook = false;
    std::function<void()> m_tick;
};
