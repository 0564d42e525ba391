#pragma once
// A cell font of a workbook: what a sheet grid needs to draw a cell as the
// workbook shows it. Owned by its Book; the readers fill it in.

#include <QString>

namespace workbook {

// Underline kinds, numbered as the workbook files store them (BIFF).
enum class Underline {
    None = 0,
    Single = 1,
    Double = 2,
    SingleAccounting = 0x21,
    DoubleAccounting = 0x22,
};

class Font
{
public:
    QString name() const { return m_name; }
    // Size in whole points.
    int size() const { return m_size; }
    bool bold() const { return m_bold; }
    bool italic() const { return m_italic; }
    Underline underline() const { return m_underline; }
    bool strikeOut() const { return m_strikeOut; }

    // Writing: a font made by Book::addFont, set before the book is saved.
    void setName(const QString &name) { m_name = name; }
    // Whole points; sizes below 1 or above 409 (what Excel accepts) are ignored.
    void setSize(int size)
    {
        if (size >= 1 && size <= 409)
            m_size = size;
    }
    void setBold(bool bold = true) { m_bold = bold; }

private:
    friend class XlsReader;
    friend class XlsxReader;

    QString m_name = QStringLiteral("Arial");
    int m_size = 10;
    bool m_bold = false;
    bool m_italic = false;
    Underline m_underline = Underline::None;
    bool m_strikeOut = false;
};

} // namespace workbook
