// The payroll table widget: frozen rows and columns on the overlay, spans,
// column letters, and dragging source columns onto a rules table.

#include "columnformula.h"
#include "formulabox.h"
#include "ktablewidget.h"
#include "testsupport.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// A rules table as the import's mapping page builds it: a label column,
// six base columns with formula boxes, and the add column.
struct RulesTable : KTableWidget
{
    // Column 0 is left for labels, columns 1 to 6 get formula boxes, the first two starting with
    // "*", and column 7 has an empty header as the add column.
    RulesTable() : KTableWidget(1, 8)
    {
        for (int c = 1; c <= 6; ++c) {
            setHorizontalHeaderItem(c, new QTableWidgetItem(u"基础%1"_s.arg(c)));
            setCellWidget(0, c, new FormulaBox(c <= 2 ? u"*"_s : QString(), this));
        }
        setHorizontalHeaderItem(7, new QTableWidgetItem(QString()));
    }
    using KTableWidget::dropMimeData;
    using KTableWidget::mimeData;
    using KTableWidget::mimeTypes;
    // The cast is null for a column without a FormulaBox, so this serves only for columns 1 to 6
    // and for columns a drop has given a box.
    QString boxText(int c) { return qobject_cast<FormulaBox *>(cellWidget(0, c))->formula(); }
};

// A 3 by 5 grid used as the source of a drag; only mimeData is made reachable.
struct SheetGrid : KTableWidget
{
    SheetGrid() : KTableWidget(3, 5) {}
    using KTableWidget::mimeData;
};

} // namespace

// Covers KTableWidget: column letters, the overlay for frozen rows and columns with spans on it,
// and dragging a source column onto a rules table.
class TestKTableWidget : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void letters_data();
    void letters();
    void frozenRowsFollowTable();
    void frozenColumnsFollowTable();
    void spansOnOverlay();
    void unfreezeRemovesOverlay();
    void dragColumnCarriesTitle();
    void dropOnAddColumn_data();
    void dropOnAddColumn();
    void foreignDataRefused();
};

// Letters count in base 26 with no zero digit: for columns 26 to 701 the first letter is column /
// 26 - 1 and the second column % 26, so 52 gives 1 and 0, BA, and 701 gives 25 and 25, ZZ.
void TestKTableWidget::letters_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("letters");
    QTest::newRow("A") << 0 << u"A"_s;
    QTest::newRow("Z") << 25 << u"Z"_s;
    QTest::newRow("AA") << 26 << u"AA"_s;
    QTest::newRow("AZ") << 51 << u"AZ"_s;
    QTest::newRow("BA") << 52 << u"BA"_s;
    QTest::newRow("ZZ") << 701 << u"ZZ"_s;
    QTest::newRow("AAA") << 702 << u"AAA"_s;
    // A negative column gives an empty string.
    QTest::newRow("negative") << -1 << QString();
}

void TestKTableWidget::letters()
{
    QFETCH(int, column);
    QFETCH(QString, letters);
    QCOMPARE(sourceColumnLetters(column), letters);
}

// The overlay is its own view over the frozen rows: its height, column widths and horizontal
// scroll follow the table, while its vertical scroll stays at the top.
void TestKTableWidget::frozenRowsFollowTable()
{
    KTableWidget table(50, 30);
    table.resize(400, 300);
    // Shown so the overlay's visibility and geometry are laid out.
    table.show();
    table.setFrozenRows(2);
    QTableView *overlay = table.overlay();
    QVERIFY(overlay && overlay->isVisible());
    // The height is exactly the sum of the two frozen rows.
    QCOMPARE(overlay->height(), table.rowHeight(0) + table.rowHeight(1));

    table.setRowHeight(1, 50);
    QCOMPARE(overlay->height(), table.rowHeight(0) + 50);
    table.setColumnWidth(3, 222);
    QCOMPARE(overlay->columnWidth(3), 222);

    table.horizontalScrollBar()->setValue(120);
    QCOMPARE(overlay->horizontalScrollBar()->value(), 120);
    // Scrolling down, or selecting a cell far below, leaves the frozen rows in place.
    table.verticalScrollBar()->setValue(300);
    table.setCurrentCell(45, 3);
    QCOMPARE(overlay->verticalScrollBar()->value(), 0);
    QCOMPARE(overlay->rowAt(0), 0);

    // setRows grows the table while keeping the overlay two rows high and starting at row 0.
    table.setRows(80);
    QCOMPARE(table.rowCount(), 80);
    QCOMPARE(overlay->height(), table.rowHeight(0) + 50);
    QCOMPARE(overlay->rowAt(0), 0);
}

// With one frozen column the overlay hides column 1, is as wide as column 0, and scrolls
// vertically with the table, unlike the frozen rows.
void TestKTableWidget::frozenColumnsFollowTable()
{
    KTableWidget table(50, 30);
    table.resize(400, 300);
    table.show();
    table.setFrozenColumns(1);
    QTableView *overlay = table.overlay();
    QVERIFY(overlay->isColumnHidden(1));
    QCOMPARE(overlay->width(), table.columnWidth(0));
    table.setColumnWidth(0, 150);
    QCOMPARE(overlay->width(), 150);
    table.verticalScrollBar()->setValue(200);
    QCOMPARE(overlay->verticalScrollBar()->value(), 200);
}

// A span starting in a frozen row is copied onto the overlay; the span at row 5, below the frozen
// rows, stays on the table alone, so the overlay reports 1 there.
void TestKTableWidget::spansOnOverlay()
{
    KTableWidget table(10, 10);
    table.setFrozenRows(2);
    table.setCellSpan(0, 1, 2, 3);
    table.setCellSpan(5, 0, 1, 4);
    QCOMPARE(table.overlay()->rowSpan(0, 1), 2);
    QCOMPARE(table.overlay()->columnSpan(0, 1), 3);
    QCOMPARE(table.columnSpan(5, 0), 4);
    QCOMPARE(table.overlay()->columnSpan(5, 0), 1);
}

void TestKTableWidget::unfreezeRemovesOverlay()
{
    KTableWidget table(5, 5);
    table.setFrozenRows(2);
    // QPointer turns null when its object is deleted, so this shows setFrozenRows(0) deletes the
    // overlay rather than hiding it.
    QPointer<QTableView> overlay = table.overlay();
    table.setFrozenRows(0);
    QVERIFY(!overlay);
    QCOMPARE(table.overlay(), nullptr);
}

// Dragging a cell of column 3, letter D, carries that letter and the title row's text in that
// column; title row 1 is row 0, where 姓名 sits.
void TestKTableWidget::dragColumnCarriesTitle()
{
    SheetGrid grid;
    grid.setItem(0, 3, new QTableWidgetItem(u"姓名"_s));
    grid.setItem(2, 3, new QTableWidgetItem(u"张三"_s));
    grid.setTitleRow(1);
    std::unique_ptr<QMimeData> data(grid.mimeData({grid.item(2, 3)}));
    QVERIFY(data->hasFormat(KTableWidget::MimeType));
    QCOMPARE(data->data(KTableWidget::MimeType), KTableWidget::columnPayload(u"D"_s, u"姓名"_s));

    RulesTable rules;
    QSignalSpy edits(&rules, &KTableWidget::requestEdit);
    // A drop on a base column only sets that box's formula to the letter: the header keeps its
    // base title and no edit is requested.
    QVERIFY(rules.dropMimeData(0, 2, data.get(), Qt::CopyAction));
    QCOMPARE(rules.boxText(2), u"D"_s);
    QCOMPARE(rules.horizontalHeaderItem(2)->text(), u"基础2"_s); // base titles stay
    QCOMPARE(edits.size(), 0);

    // An empty selection gives data without the column format, so it cannot be dropped on a rules
    // table.
    std::unique_ptr<QMimeData> empty(grid.mimeData({}));
    QVERIFY(!empty->hasFormat(KTableWidget::MimeType));
}

void TestKTableWidget::dropOnAddColumn_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("header");
    QTest::addColumn<int>("editRequests");
    QTest::newRow("titled column") << u"部门"_s << u"部门"_s << 0;
    // A titled column's title becomes the header as it is; an untitled one is headed 未命名 and
    // requests one edit for that column.
    QTest::newRow("untitled column asks for a title") << QString() << u"未命名"_s << 1;
}

void TestKTableWidget::dropOnAddColumn()
{
    QFETCH(QString, title);
    QFETCH(QString, header);
    QFETCH(int, editRequests);
    RulesTable rules;
    // The offer list is handed to the box a drop builds for a new column.
    rules.setOfferList({QString(), u"A"_s, u"B"_s});
    QSignalSpy edits(&rules, &KTableWidget::requestEdit);
    QMimeData data;
    data.setData(KTableWidget::MimeType, KTableWidget::columnPayload(u"AB"_s, title));
    // A drop on column 7, the add column, inserts a column there: the count goes from 8 to 9.
    QVERIFY(rules.dropMimeData(0, 7, &data, Qt::CopyAction));
    QCOMPARE(rules.columnCount(), 9);
    QCOMPARE(rules.horizontalHeaderItem(7)->text(), header);
    auto *box = qobject_cast<FormulaBox *>(rules.cellWidget(0, 7));
    QVERIFY(box);
    QCOMPARE(box->formula(), u"AB"_s);
    QCOMPARE(box->sourceColumns(), QStringList({u"A"_s, u"B"_s})); // without the empty first entry
    QCOMPARE(edits.size(), editRequests);
    if (editRequests)
        QCOMPARE(edits[0][0].toInt(), 7);

    // removeEntryCol takes the added column away again, back to 8 columns.
    rules.removeEntryCol(7);
    QCOMPARE(rules.columnCount(), 8);
}

// Plain text holding a valid letter is still refused: only KTableWidget::MimeType is accepted, and
// the box stays empty.
void TestKTableWidget::foreignDataRefused()
{
    RulesTable rules;
    QMimeData text;
    text.setText(u"D"_s);
    QVERIFY(!rules.dropMimeData(0, 2, &text, Qt::CopyAction));
    QVERIFY(rules.boxText(2).isEmpty());
    QCOMPARE(rules.mimeTypes(), QStringList{KTableWidget::MimeType});
}

VARO_TEST_MAIN(TestKTableWidget)
#include "tst_ktablewidget.moc"
