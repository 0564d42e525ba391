#pragma once
// A cell format of a workbook (one XF of the file): number format id,
// alignment and font. Owned by its Book.

namespace workbook {

class Font;

// Border line styles, numbered as the workbook files store them.
enum class BorderStyle {
    None = 0,
    Thin = 1,
    Medium = 2,
    Dashed = 3,
    Dotted = 4,
    Thick = 5,
    Double = 6,
    Hair = 7,
    // 8 to 13 are the dashed and slanted variants.
};

// Fill patterns, numbered as the workbook files store them: 0 none, 1 solid,
// 2 to 18 the hatchings and shades.
enum class FillPattern {
    None = 0,
    Solid = 1,
};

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

    // Writing: a format made by Book::addFormat, set before the book is saved.
    // Values out of their range are ignored, so a format never holds one that
    // the files cannot store.
    void setFont(Font *font) { m_font = font; }
    void setAlignH(AlignH align)
    {
        if (int(align) >= 0 && int(align) <= 7)
            m_alignH = align;
    }
    void setNumFormat(int id)
    {
        if (id >= 0 && id <= 0xFFFF)
            m_numFormat = id;
    }
    // Styles 0 to 13 (see BorderStyle); setBorder sets all four sides.
    void setBorder(BorderStyle style = BorderStyle::Thin);
    void setBorderLeft(BorderStyle style = BorderStyle::Thin) { setSide(&m_borderLeft, style); }
    void setBorderRight(BorderStyle style = BorderStyle::Thin) { setSide(&m_borderRight, style); }
    void setBorderTop(BorderStyle style = BorderStyle::Thin) { setSide(&m_borderTop, style); }
    void setBorderBottom(BorderStyle style = BorderStyle::Thin) { setSide(&m_borderBottom, style); }
    // Patterns 0 to 18 (see FillPattern).
    void setFillPattern(FillPattern pattern)
    {
        if (int(pattern) >= 0 && int(pattern) <= 18)
            m_fillPattern = pattern;
    }
    // An index of the standard 56-colour palette, 8 to 63 (0 to 7 are the
    // same as 8 to 15); see paletteColor().
    void setPatternForegroundColor(int color)
    {
        if (color >= 0 && color <= 63)
            m_patternForeground = color < 8 ? color + 8 : color;
    }

    BorderStyle borderLeft() const { return m_borderLeft; }
    BorderStyle borderRight() const { return m_borderRight; }
    BorderStyle borderTop() const { return m_borderTop; }
    BorderStyle borderBottom() const { return m_borderBottom; }
    FillPattern fillPattern() const { return m_fillPattern; }
    // The palette index, or AutomaticColor when none was set.
    int patternForegroundColor() const { return m_patternForeground; }
    static constexpr int AutomaticColor = 64;

private:
    static void setSide(BorderStyle *side, BorderStyle style)
    {
        if (int(style) >= 0 && int(style) <= 13)
            *side = style;
    }

    friend class XlsReader;
    friend class XlsxReader;
    friend class Book;

    int m_numFormat = 0;
    AlignH m_alignH = AlignH::General;
    AlignV m_alignV = AlignV::Bottom;
    Font *m_font = nullptr;
    BorderStyle m_borderLeft = BorderStyle::None;
    BorderStyle m_borderRight = BorderStyle::None;
    BorderStyle m_borderTop = BorderStyle::None;
    BorderStyle m_borderBottom = BorderStyle::None;
    FillPattern m_fillPattern = FillPattern::None;
    int m_patternForeground = AutomaticColor;
};

inline void Format::setBorder(BorderStyle style)
{
    setBorderLeft(style);
    setBorderRight(style);
    setBorderTop(style);
    setBorderBottom(style);
}

// The RGB value (0xRRGGBB) of an index of the standard palette; black for an
// index outside 8 to 63.
unsigned paletteColor(int index);

} // namespace workbook
