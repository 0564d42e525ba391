#pragma once
// A cell format of a workbook (one XF of the file): number format id,
// alignment and font. Owned by its Book.

namespace workbook {

class Font;

// Horizontal alignment, numbered as the workbook files store it.
enum class AlignH {
    General = 0,
    Left = 1,
    Center = 2,
    Right = 3,
    Fill = 4,
    Justify = 5,
    Merge = 6, // centred across the selection
    Distributed = 7,
};

// Vertical alignment, numbered as the workbook files store it.
enum class AlignV {
    Top = 0,
    Center = 1,
    Bottom = 2,
    Justify = 3,
    Distributed = 4,
};

class Format
{
public:
    // The number format id: the built-in ids below 164 mean the same in every
    // workbook, higher ids are the file's own (see Book::numFormatCode).
    int numFormat() const { return m_numFormat; }
    AlignH alignH() const { return m_alignH; }
    AlignV alignV() const { return m_alignV; }
    // Never null for a format that comes from a loaded book.
    Font *font() const { return m_font; }

private:
    friend class XlsReader;
    friend class XlsxReader;
    friend class Book;

    int m_numFormat = 0;
    AlignH m_alignH = AlignH::General;
    AlignV m_alignV = AlignV::Bottom;
    Font *m_font = nullptr;
};

} // namespace workbook
