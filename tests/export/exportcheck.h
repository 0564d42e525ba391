/*
 * Compares a workbook that ExportWriter wrote with the ExportLayout it came from, in two passes.
 * checkPeer parses the JSON that peerreaders::peerRead returns for the file, and checkShown
 * compares the rows of LibreOffice's CSV. Both get each expected cell from written(), so a money
 * cell is expected as a number in the first pass and as shownMoney's two-decimal text in the
 * second. The layout's row indices (title at 1, group header, column header, first data row, total
 * row) are used directly as sheet row indices.
 */
#pragma once
// Checks a written export against the layout it was written from, through
// the readers nobody here wrote: every cell's value and format as xlrd or
// openpyxl read it, the merged areas and the column widths; and the texts
// LibreOffice shows. A helper of QtTest functions: on a mismatch the current
// test fails and the helper returns.

#include "exportlayout.h"
#include "exportwriter.h"
#include "peerreaders.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>
#include <QtTest>

namespace exportcheck {

// What a spreadsheet shows for a money value in "#,##0.00".
inline QString shownMoney(double value)
{
    // The English locale groups thousands with commas, and 'f' with 2 always gives two decimals:
    // 1234567.89 becomes "1,234,567.89" and 8000 becomes "8,000.00".
    return QLocale(QLocale::English).toString(value, 'f', 2);
}

// What the layout's cell becomes in the workbook: a money number, or a text.
struct Written
{
    // True only for a present data cell in a money column whose text moneyValue accepts; otherwise
    // text is what the sheet must hold.
    bool number = false;
    double value = 0;
    QString text;
};

// Header rows and absent cells always stay text. A money column keeps unparsable text, so "n/a" in
// 月应发工资 is expected as the string "n/a", while "12,345.6" is expected as the number 12345.6.
inline Written written(const ExportLayout &layout, int row, int column)
{
    const SourceCell cell = layout.cell(row, column);
    Written w;
    w.text = cell.text;
    if (row >= layout.firstDataRow() && cell.present
        && ExportLayout::isMoneyColumn(*layout.columns()[std::size_t(column)]))
        w.number = ExportLayout::moneyValue(cell.text, &w.value);
    return w;
}

inline void checkPeer(const QString &path, const ExportLayout &layout)
{
    // The format is judged by the suffix, ignoring case, so "source-only.XLSX" counts as xlsx; the
    // format only changes how widths are compared.
    const bool xlsx = path.endsWith(QStringLiteral("xlsx"), Qt::CaseInsensitive);
    const QJsonArray sheets = peerreaders::peerRead(path).value(QStringLiteral("sheets")).toArray();
    // Every export must hold exactly one sheet, and that sheet must be named "kelm".
    QCOMPARE(sheets.size(), 1);
    const QJsonObject sheet = sheets[0].toObject();
    QCOMPARE(sheet.value(QStringLiteral("name")).toString(), QStringLiteral("kelm"));

    // Merges are compared as sets of "rowFirst:rowLast:colFirst:colLast" strings, so the order in
    // which the reader lists them does not matter.
    QSet<QString> merges, expectedMerges;
    for (const QJsonValue &v : sheet.value(QStringLiteral("merges")).toArray()) {
        const QJsonArray m = v.toArray();
        merges.insert(QStringLiteral("%1:%2:%3:%4").arg(m[0].toInt()).arg(m[1].toInt()).arg(m[2].toInt()).arg(m[3].toInt()));
    }
    // The title sits in row 1 and spans every column: 23 columns give "1:1:0:22". A single column
    // needs no merge.
    if (layout.hasTitle() && layout.columnCount() > 1)
        expectedMerges.insert(QStringLiteral("1:1:0:%1").arg(layout.columnCount() - 1));
    // Only a run of two or more adjacent columns is merged in the group header row; a one-column
    // run such as 备注 stays a plain cell.
    for (const ExportLayout::Run &run : layout.groupRuns()) {
        if (run.count > 1)
            expectedMerges.insert(QStringLiteral("%1:%1:%2:%3").arg(layout.groupHeaderRow()).arg(run.first).arg(run.first + run.count - 1));
    }
    QCOMPARE(merges, expectedMerges);

    // Every column its width: pixels over the data font's size.
    const QJsonObject widths = sheet.value(QStringLiteral("widths")).toObject();
    for (int c = 0; c < layout.columnCount(); ++c) {
        const double expected = ExportWriter::columnWidth(layout.columns()[std::size_t(c)]->width);
        QVERIFY2(widths.contains(QString::number(c)), qPrintable(QStringLiteral("width of column %1").arg(c)));
        // In .xlsx only the integer part is compared. An .xls stores widths in 1/256 of a
        // character, so the expected width is scaled by 256 and rounded.
        const double width = widths.value(QString::number(c)).toDouble();
        // An .xlsx stores the width with the cell padding added, as Excel does.
        if (xlsx)
            QCOMPARE(int(width), int(expected));
        else
            QCOMPARE(width, double(qRound(expected * 256)));
    }

    // Cells are keyed by "r,c". A cell the reader did not report comes back as an empty object, so
    // the checks on it fail rather than crash.
    QHash<QString, QJsonObject> cells;
    for (const QJsonValue &v : sheet.value(QStringLiteral("cells")).toArray()) {
        const QJsonObject c = v.toObject();
        cells.insert(QStringLiteral("%1,%2").arg(c.value(QStringLiteral("r")).toInt()).arg(c.value(QStringLiteral("c")).toInt()), c);
    }
    const auto at = [&](int r, int c) { return cells.value(QStringLiteral("%1,%2").arg(r).arg(c)); };
    // The codes are 1 for left, 2 for centred and 3 for right, each border code is required on all
    // four sides, and an empty rgb means no fill. QVERIFY2 here returns only from the lambda, so
    // the data loop checks QTest::currentTestFailed itself.
    const auto style = [&](const QJsonObject &c, int size, bool bold, int align, int border, const QString &rgb) {
        const QString where = QStringLiteral("row %1 column %2").arg(c.value(QStringLiteral("r")).toInt()).arg(c.value(QStringLiteral("c")).toInt());
        QVERIFY2(c.value(QStringLiteral("font")).toString() == QStringLiteral("微软雅黑"), qPrintable(where));
        QVERIFY2(c.value(QStringLiteral("size")).toInt() == size, qPrintable(where));
        QVERIFY2(c.value(QStringLiteral("bold")).toBool() == bold, qPrintable(where));
        QVERIFY2(c.value(QStringLiteral("align")).toInt() == align, qPrintable(where));
        QVERIFY2(c.value(QStringLiteral("borders")).toArray() == QJsonArray({border, border, border, border}), qPrintable(where));
        QVERIFY2(c.value(QStringLiteral("rgb")).toString() == rgb, qPrintable(where + QStringLiteral(" fill ") + c.value(QStringLiteral("rgb")).toString()));
    };

    if (layout.hasTitle()) {
        // The title is expected at 20 points, not bold, centred, with no border and no fill.
        const QJsonObject title = at(1, 0);
        QCOMPARE(title.value(QStringLiteral("text")).toString(), layout.title());
        style(title, 20, false, 2, 0, QString());
    }
    // Palette 23 and 54 as Excel shows them: grey 50 % and blue-grey.
    for (const ExportLayout::Run &run : layout.groupRuns()) {
        // A group title is read from the run's first column, the top-left cell of its merge.
        const QJsonObject c = at(layout.groupHeaderRow(), run.first);
        QCOMPARE(c.value(QStringLiteral("text")).toString(), run.title);
        style(c, 11, true, 2, 1, QStringLiteral("808080"));
    }
    for (int c = 0; c < layout.columnCount(); ++c) {
        const QJsonObject cell = at(layout.columnHeaderRow(), c);
        QCOMPARE(cell.value(QStringLiteral("text")).toString(), layout.columns()[std::size_t(c)]->title);
        style(cell, 11, true, 2, 1, QStringLiteral("808080"));
    }
    // The data rows include the total row, whose money cells are numbers too.
    for (int r = layout.firstDataRow(); r < layout.rowCount(); ++r) {
        const bool total = r == layout.totalRow();
        for (int c = 0; c < layout.columnCount(); ++c) {
            const QJsonObject cell = at(r, c);
            const Written w = written(layout, r, c);
            const QString where = QStringLiteral("row %1 column %2").arg(r).arg(c);
            if (w.number) {
                QVERIFY2(cell.contains(QStringLiteral("num")), qPrintable(where));
                QCOMPARE(cell.value(QStringLiteral("num")).toDouble(), w.value);
                QCOMPARE(cell.value(QStringLiteral("numfmt")).toString(), QStringLiteral("#,##0.00"));
            } else {
                // A text cell must carry no number at all, so a code such as "001" stored as a
                // number fails here.
                QVERIFY2(!cell.contains(QStringLiteral("num")), qPrintable(where));
                QCOMPARE(cell.value(QStringLiteral("text")).toString(), w.text);
            }
            if (total) {
                // The total row is always bold, right-aligned and blue-grey, whatever alignment
                // its source cells have.
                style(cell, 11, true, 3, 1, QStringLiteral("666699"));
            } else {
                const SourceCell source = layout.cell(r, c);
                const Qt::Alignment a = source.alignment;
                // An absent cell is centred. AlignLeft, or no horizontal flag at all, gives 1, so
                // the memo's AlignLeft|AlignVCenter and cells set with {} are left-aligned.
                // AlignRight gives 3, and anything else, such as AlignCenter, gives 2.
                const int align = !source.present                                             ? 2
                                  : (a & Qt::AlignLeft || !(a & Qt::AlignHorizontal_Mask)) ? 1
                                  : a & Qt::AlignRight                                     ? 3
                                                                                           : 2;
                style(cell, 10, false, align, 1, QString());
            }
            // The check stops at the first bad cell, so one mismatch does not bury the log.
            if (QTest::currentTestFailed())
                return;
        }
    }
}

// The texts LibreOffice shows: the tables' texts, money with two decimals.
inline void checkShown(const std::vector<QStringList> &rows, const ExportLayout &layout)
{
    // Trailing rows of empty cells are left out of the CSV.
    QVERIFY(int(rows.size()) <= layout.rowCount() && int(rows.size()) >= layout.rowCount() - 1);
    // The check starts at the column header row, so the title and group rows are not compared.
    // Header cells must show the column title.
    for (int r = layout.columnHeaderRow(); r < layout.rowCount(); ++r) {
        // A row missing from the CSV, the allowed trailing one, compares as all empty.
        const QStringList row = std::size_t(r) < rows.size() ? rows[std::size_t(r)] : QStringList();
        for (int c = 0; c < layout.columnCount(); ++c) {
            const Written w = written(layout, r, c);
            // QStringList::value gives an empty string past the end, so trailing empty cells that
            // the CSV dropped still match.
            const QString shown = row.value(c);
            QCOMPARE(shown, w.number ? shownMoney(w.value) : r < layout.firstDataRow() ? layout.columns()[std::size_t(c)]->title : w.text);
        }
    }
}

} // namespace exportcheck
