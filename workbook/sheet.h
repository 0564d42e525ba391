#pragma once
// One worksheet of a Book: its cells, merged areas, column widths and row
// heights. The readers fill it; the import reads it cell by cell; the export
// fills it with writeStr, writeNum, setMerge and setCol before the book is
// saved.
//
// Cells are stored sparsely, sorted by row and column, so a sheet costs what
// it holds, whatever size its file claims. Looking cells up in row order (as
// every caller does) is constant time; a sheet is read by one thread at a time.

#include <QString>
#include <QtGlobal>

#include <vector>

namespace workbook {

class Book;
class Format;

// Cell types, numbered as the import expects them.
enum class CellType {
    Empty = 0,
    Number = 1,
    String = 2,
    Boolean = 3,
    Blank = 4,
    Error = 5,
};

// Error values of error cells, numbered as BIFF stores them.
enum class ErrorType {
    Null = 0x00,
    Div0 = 0x07,
    Value = 0x0F,
    Ref = 0x17,
    Name = 0x1D,
    Num = 0x24,
    NA = 0x2A,
};

QString errorText(ErrorType error);

class Sheet
{
public:
    explicit Sheet(Book *book, const QString &name) : m_book(book), m_name(name) { }

    QString name() const { return m_name; }
    // The last row and column that hold a cell, both inclusive; -1 when the
    // sheet holds none.
    int lastRow() const { return m_lastRow; }
    int lastCol() const { return m_lastCol; }
    // Width of a column in characters of the default font.
    double colWidth(int col) const;
    // Height of a row in points.
    double rowHeight(int row) const;

    // The cell's format, or null for a cell that has none (or no cell).
    Format *cellFormat(int row, int col) const;
    CellType cellType(int row, int col) const;
    // The value of a number cell, else 0.
    double readNum(int row, int col) const;
    // The text of a string cell, else an empty string.
    QString readStr(int row, int col) const;
    // The value of a boolean cell, else false.
    bool readBool(int row, int col) const;
    // The error of an error cell, else ErrorType::Null.
    ErrorType readError(int row, int col) const;
    // True when the cell lies in a merged area; the bounds are then set
    // (each pointer may be null).
    bool getMerge(int row, int col, int *rowFirst, int *rowLast, int *colFirst, int *colLast) const;

    struct Merge
    {
        int rowFirst, rowLast, colFirst, colLast;
    };
    // Every merged area in file order, for tools that list them.
    const std::vector<Merge> &merges() const { return m_merges; }

    // What the readers store. A later cell at the same place replaces an
    // earlier one, as in the application that wrote the file.
    // 16 bytes: a payroll of 200,000 rows holds more than a million cells.
    struct Cell
    {
        union {
            double num;
            quint32 str; // index into the book's strings
        };
        quint32 row : 20;
        quint32 type : 4; // CellType
        quint32 small : 8; // boolean value or ErrorType
        quint16 col;
        quint16 xf; // index into the book's formats, NoFormat for none
    };
    static constexpr quint16 NoFormat = 0xFFFF;

    // Sheet limits of the newest file formats; anything beyond is damage.
    static constexpr int MaxRows = 1048576;
    static constexpr int MaxCols = 16384;

    // Callers visiting every stored cell use these instead of probing the grid.
    const std::vector<Cell> &cells() const { return m_cells; }

    // Writing. Each returns false on bad arguments, with the book's
    // errorMessage() saying why; what was written reads back after save().
    // A text of a cell; format may be null for the default format.
    bool writeStr(int row, int col, const QString &text, Format *format = nullptr);
    // A number of a cell, shown through its format's number format. Only
    // finite numbers: neither kind of file can store an infinity or NaN.
    bool writeNum(int row, int col, double value, Format *format = nullptr);
    // Merges an area (bounds inclusive). A single cell is no merge and is
    // accepted as such; an area overlapping an earlier one is refused.
    bool setMerge(int rowFirst, int rowLast, int colFirst, int colLast);
    // Width in characters of the default font (0 to 255), the columns'
    // format (null for none) and whether they are hidden.
    bool setCol(int colFirst, int colLast, double width, Format *format = nullptr, bool hidden = false);

    struct ColSetting
    {
        int first, last;
        double width;
        quint32 xf; // index into the book's formats, NoFormat for none
        bool hidden;
    };
    // The setCol calls in order; later ones win where they overlap.
    const std::vector<ColSetting> &colSettings() const { return m_colSettings; }
    // Cells hold at most this many characters in either kind of file.
    static constexpr int MaxTextLength = 32767;

private:
    friend class XlsReader;
    friend class XlsxReader;
    friend class Book;

    struct RowSpan
    {
        quint32 row, begin, end; // cells [begin, end) of m_cells
    };
    struct Extent
    {
        int first, last;
        double size;
    };

    void addCell(const Cell &cell) { m_cells.push_back(cell); }
    void addMerge(const Merge &merge) { m_merges.push_back(merge); }
    void addColWidth(int first, int last, double width) { m_colWidths.push_back({first, last, width}); }
    void setRowHeight(int row, double height) { m_rowHeights.push_back({row, row, height}); }
    void setDefaultColWidth(double width) { m_defaultColWidth = width; }
    void setDefaultRowHeight(double height) { m_defaultRowHeight = height; }
    // Sorts what was added and builds the indexes; called once by the reader.
    void finish();
    void resolveColWidths();

    const Cell *findCell(int row, int col) const;
    // The cell writeStr and writeNum place, checked; false with the book's
    // message for a place or format they cannot use.
    bool newCell(int row, int col, Format *format, CellType type, Cell *cell);
    void putCell(const Cell &cell);

    Book *m_book;
    QString m_name;
    std::vector<Cell> m_cells;
    std::vector<RowSpan> m_rows;
    mutable std::size_t m_lastRowSpan = 0; // lookup hint: callers go row by row
    std::vector<Merge> m_merges; // file order
    std::vector<int> m_mergeOrder; // indexes sorted by rowFirst
    std::vector<int> m_mergeReach; // running maximum of rowLast along m_mergeOrder
    std::vector<Extent> m_colWidths;
    std::vector<ColSetting> m_colSettings;
    std::vector<Extent> m_rowHeights;
    double m_defaultColWidth = 8.43;
    double m_defaultRowHeight = 12.75;
    int m_lastRow = -1;
    int m_lastCol = -1;
};

} // namespace workbook
