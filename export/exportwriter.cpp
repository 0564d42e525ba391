#include "exportwriter.h"

#include "book.h"

using namespace Qt::StringLiterals;
using namespace workbook;

ExportWriter::ExportWriter(const ExportLayout &layout, int exportScope) : m_layout(layout), m_scope(exportScope) { }

ExportWriter::~ExportWriter() = default;

bool ExportWriter::fail(const QString &message)
{
    m_error = message;
    if (m_book)
        m_book->release();
    m_book.reset();
    return false;
}

void ExportWriter::createFormats()
{
    const auto font = [&](int size, bool bold) {
        Font *f = m_book->addFont();
        f->setName(u"微软雅黑"_s);
        f->setSize(size);
        f->setBold(bold);
        return f;
    };
    Font *headerFont = font(11, true);
    Font *dataFont = font(DataFontSize, false);
    Font *titleFont = font(20, false);

    Format *title = m_book->addFormat();
    title->setAlignH(AlignH::Center);
    title->setFont(titleFont);

    Format *header = m_book->addFormat();
    header->setAlignH(AlignH::Center);
    header->setBorder(BorderStyle::Thin);
    header->setFont(headerFont);
    header->setFillPattern(FillPattern::Solid);
    header->setPatternForegroundColor(23);

    const auto data = [&](AlignH align) {
        Format *f = m_book->addFormat();
        f->setAlignH(align);
        f->setNumFormat(0);
        f->setBorderLeft(BorderStyle::Thin);
        f->setBorderRight(BorderStyle::Thin);
        f->setBorderBottom(BorderStyle::Thin);
        f->setBorderTop(BorderStyle::Thin);
        f->setFont(dataFont);
        return f;
    };
    Format *left = data(AlignH::Left);
    Format *centre = data(AlignH::Center);
    Format *right = data(AlignH::Right);

    Format *total = m_book->addFormat();
    total->setBorderLeft(BorderStyle::Thin);
    total->setBorderRight(BorderStyle::Thin);
    total->setBorderBottom(BorderStyle::Thin);
    total->setBorderTop(BorderStyle::Thin);
    total->setAlignH(AlignH::Right);
    total->setFont(headerFont);
    total->setFillPattern(FillPattern::Solid);
    total->setPatternForegroundColor(54);

    Format *const formats[StyleCount] = {title, header, left, centre, right, total};
    for (int s = 0; s < StyleCount; ++s)
        m_formats[s] = formats[s];
    for (int s : {Left, Centre, Right, Total}) {
        m_moneyFormats[s] = m_book->addFormat(m_formats[s]);
        m_moneyFormats[s]->setNumFormat(MoneyNumberFormat);
    }
}

// The format of a data cell: the total row's own, else by the cell's
// alignment (left or none: left, right: right, anything else: centre).
Format *ExportWriter::dataFormat(int row, const SourceCell &cell) const
{
    const int last = m_layout.totalRow();
    if (row == last)
        return m_formats[Total];
    if (!cell.present)
        return m_formats[Centre];
    if (m_scope > 1 && row == last - 1)
        return m_formats[Total];
    if (cell.alignment & Qt::AlignLeft || !(cell.alignment & Qt::AlignHorizontal_Mask))
        return m_formats[Left];
    if (cell.alignment & Qt::AlignRight)
        return m_formats[Right];
    return m_formats[Centre];
}

bool ExportWriter::build(const QString &path)
{
    m_error.clear();
    m_noBook = false;
    m_book = createBook(path);
    if (!m_book) {
        m_noBook = true;
        return fail(u"create excel object failed."_s);
    }
    createFormats();
    Sheet *sheet = m_book->addSheet(u"kelm"_s);
    if (!sheet)
        return fail(m_book->errorMessage());
    const auto check = [&](bool ok) { return ok || fail(m_book->errorMessage()); };

    const int columns = m_layout.columnCount();
    if (m_layout.hasTitle()) {
        const int r = m_layout.titleRow();
        if (!check(sheet->writeStr(r, 0, m_layout.title(), m_formats[Title]))
            || !check(sheet->setMerge(r, r, 0, std::max(columns, 1) - 1)))
            return false;
    }
    const int groupRow = m_layout.groupHeaderRow();
    for (const ExportLayout::Run &run : m_layout.groupRuns()) {
        if (!check(sheet->writeStr(groupRow, run.first, run.title, m_formats[Header]))
            || !check(sheet->setMerge(groupRow, groupRow, run.first, run.first + run.count - 1)))
            return false;
    }
    // Every column its width: a number too wide for its column shows as "###".
    std::vector<bool> money(std::size_t(columns), false);
    for (int c = 0; c < columns; ++c) {
        const ColumnDef &def = *m_layout.columns()[std::size_t(c)];
        money[std::size_t(c)] = ExportLayout::isMoneyColumn(def);
        if (!check(sheet->setCol(c, c, std::min(columnWidth(def.width), 255.0))))
            return false;
    }
    const int headerRow = m_layout.columnHeaderRow();
    for (int c = 0; c < columns; ++c) {
        if (!check(sheet->writeStr(headerRow, c, m_layout.columns()[std::size_t(c)]->title, m_formats[Header])))
            return false;
    }

    for (int r = m_layout.firstDataRow(); r < m_layout.rowCount(); ++r) {
        if (m_tick && r % 2000 == 0)
            m_tick();
        for (int c = 0; c < columns; ++c) {
            const SourceCell cell = m_layout.cell(r, c);
            Format *format = dataFormat(r, cell);
            double value = 0;
            if (cell.present && money[std::size_t(c)] && ExportLayout::moneyValue(cell.text, &value)) {
                const int style = format == m_formats[Total]    ? Total
                                  : format == m_formats[Left]   ? Left
                                  : format == m_formats[Right]  ? Right
                                                                : Centre;
                if (!check(sheet->writeNum(r, c, value, m_moneyFormats[style])))
                    return false;
            } else if (!check(sheet->writeStr(r, c, cell.text, format))) {
                return false;
            }
        }
    }
    return true;
}

bool ExportWriter::save(const QString &path)
{
    if (!m_book)
        return m_error.isEmpty() ? fail(u"没有要保存的工作簿"_s) : false;
    const bool ok = m_book->save(path);
    if (!ok)
        m_error = m_book->errorMessage();
    m_book->release();
    m_book.reset();
    return ok;
}

bool ExportWriter::write(const ExportLayout &layout, const QString &path, QString *error, int exportScope)
{
    ExportWriter writer(layout, exportScope);
    const bool ok = writer.build(path) && writer.save(path);
    if (!ok && error)
        *error = writer.errorMessage();
    return ok;
}
