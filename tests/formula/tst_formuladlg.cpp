// The formula editor driven as a user would: walking the catalogue, reading
// descriptions, double-clicking entries, pressing the operator buttons, and
// the formula box keeping or discarding what the dialog returns.

#include "catalogmodel.h"
#include "formulabox.h"
#include "formuladlg.h"
#include "klistview.h"
#include "tablewidgetsource.h"
#include "testsupport.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// The source column letters passed to each dialog; the detail list starts with them.
const QStringList sourceLetters{u"A"_s, u"B"_s, u"C"_s};

// Reads the display text of column 0 for each row. A view with no model gives an empty list,
// because of the model check in the loop condition.
QStringList entries(const QAbstractItemView *view)
{
    QStringList out;
    const QAbstractItemModel *model = view->model();
    for (int r = 0; model && r < model->rowCount(); ++r)
        out << model->index(r, 0).data().toString();
    return out;
}

// visualRect is only meaningful once the view is laid out, so the tests that click show the dialog
// and wait for it first.
QPoint centreOf(const QAbstractItemView *view, int row)
{
    return view->visualRect(view->model()->index(row, 0)).center();
}

// Item views take mouse input on their viewport, so the click goes there and not to the view.
void clickRow(QAbstractItemView *view, int row)
{
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centreOf(view, row));
}

// A widget's double-click in QTest is the second press only; the first
// click comes before it, as from a real mouse.
void doubleClickRow(QAbstractItemView *view, int row)
{
    const QPoint pos = centreOf(view, row);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, pos);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, pos);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, pos);
}

// Selects catalogue row, class row and detail row by clicking, as a user does.
void select(FormulaDlg &dlg, int catalogRow, int classRow, int detailRow = 0)
{
    // Each click refills the next list, so the order catalogue, class, detail matters.
    clickRow(dlg.catalogView(), catalogRow);
    clickRow(dlg.classView(), classRow);
    clickRow(dlg.detailView(), detailRow);
}

int rowOf(const QAbstractItemView *view, const QString &text)
{
    // Gives -1 when the text is absent. The qsizetype from indexOf is narrowed to int.
    return int(entries(view).indexOf(text));
}

} // namespace

class TestFormulaDlg : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Clears the runner set in okKeepsCancelDiscards, whose lambda captures that test's locals by
    // reference and must not outlive them.
    void cleanup() { FormulaBox::setDialogRunner({}); }
    void startsAtFirstEntries();
    void catalogue_data();
    void catalogue();
    void descriptions_data();
    void descriptions();
    void doubleClickInserts_data();
    void doubleClickInserts();
    void toolBars_data();
    void toolBars();
    void noSourceColumns();
    void boxOffersAndLabel();
    void okKeepsCancelDiscards();
    void tableWidgetAsSource();
};

void TestFormulaDlg::startsAtFirstEntries()
{
    FormulaDlg dlg(sourceLetters);
    QCOMPARE(dlg.windowTitle(), u"表达式构造器"_s);
    QCOMPARE(dlg.size(), QSize(500, 450));
    QCOMPARE(entries(dlg.catalogView()), QStringList({u"数据来源"_s, u"常数"_s, u"运算符"_s, u"函数"_s}));
    // All three lists start with row 0 current, so the details are the source letters.
    QCOMPARE(dlg.catalogView()->currentIndex().row(), 0);
    QCOMPARE(entries(dlg.classView()), QStringList({u"来源数据列"_s, u"内置系统列"_s}));
    QCOMPARE(dlg.classView()->currentIndex().row(), 0);
    QCOMPARE(entries(dlg.detailView()), sourceLetters);
    QCOMPARE(dlg.detailView()->currentIndex().row(), 0);
    QVERIFY(dlg.descriptionLabel()->text().isEmpty());
    QCOMPARE(dlg.descriptionLabel()->height(), 38);
    QVERIFY(dlg.okButton()->isDefault());
    // None of the three lists can be edited in place.
    for (const QAbstractItemView *v : {dlg.catalogView(), dlg.classView(), dlg.detailView()})
        QCOMPARE(v->editTriggers(), QAbstractItemView::NoEditTriggers);

    // A standalone CatalogModel has four rows with icons. Row 4 is out of range and gives an
    // invalid QVariant, and there is no tool-tip role.
    CatalogModel model;
    QCOMPARE(model.rowCount(), 4);
    QCOMPARE(model.data(model.index(0, 0), Qt::DecorationRole).typeId(), QMetaType::QIcon);
    QVERIFY(!model.data(model.index(4, 0)).isValid());
    QVERIFY(!model.data(model.index(1, 0), Qt::ToolTipRole).isValid());
}

void TestFormulaDlg::catalogue_data()
{
    QTest::addColumn<int>("catalogRow");
    QTest::addColumn<int>("classRow");
    QTest::addColumn<QStringList>("classes");
    QTest::addColumn<QStringList>("details");

    const QStringList sources{u"来源数据列"_s, u"内置系统列"_s};
    const QStringList operators{u"算术"_s, u"比较"_s, u"逻辑"_s};
    QTest::newRow("source columns") << 0 << 0 << sources << sourceLetters;
    QTest::newRow("built-in columns")
        << 0 << 1 << sources
        << QStringList{u"编码"_s, u"姓名"_s, u"月应发工资"_s, u"三险一金"_s, u"年终奖金"_s, u"企业年金"_s};
    // Constants and functions have a single class, and the constants are listed alphabetically.
    QTest::newRow("constants") << 1 << 0 << QStringList{u"<全部>"_s}
                               << QStringList{u"False"_s, u"Null"_s, u"Pi"_s, u"True"_s};
    QTest::newRow("arithmetic") << 2 << 0 << operators << QStringList{u"+"_s, u"-"_s, u"*"_s, u"/"_s};
    QTest::newRow("comparison") << 2 << 1 << operators
                                << QStringList{u"<"_s, u"<="_s, u"<>"_s, u"=="_s, u">"_s, u">="_s};
    QTest::newRow("logic") << 2 << 2 << operators << QStringList{u"&&"_s, u"||"_s};
    QTest::newRow("functions")
        << 3 << 0 << QStringList{u"<全部>"_s}
        << QStringList{u"sin(数字)"_s, u"cos(数字)"_s, u"tan(数字)"_s, u"sinh(数字)"_s, u"cosh(数字)"_s,
                       u"tanh(数字)"_s, u"asin(数字)"_s, u"acos(数字)"_s, u"atan(数字)"_s, u"exp(数字)"_s,
                       u"log10(数字)"_s, u"sqrt(数字)"_s, u"ceil(数字)"_s, u"floor(数字)"_s, u"abs(数字)"_s};
}

void TestFormulaDlg::catalogue()
{
    QFETCH(int, catalogRow);
    QFETCH(int, classRow);
    QFETCH(QStringList, classes);
    QFETCH(QStringList, details);

    FormulaDlg dlg(sourceLetters);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    // Start elsewhere so that every step really changes the lists.
    select(dlg, catalogRow == 3 ? 1 : 3, 0);
    // Clicking a catalogue row refills the classes and makes row 0 current.
    clickRow(dlg.catalogView(), catalogRow);
    QCOMPARE(entries(dlg.classView()), classes);
    QCOMPARE(dlg.classView()->currentIndex().row(), 0);
    // Clicking a class row refills the details and makes row 0 current.
    clickRow(dlg.classView(), classRow);
    QCOMPARE(entries(dlg.detailView()), details);
    QCOMPARE(dlg.detailView()->currentIndex().row(), 0);
}

void TestFormulaDlg::descriptions_data()
{
    QTest::addColumn<int>("catalogRow");
    QTest::addColumn<int>("classRow");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("description");

    // Every description starts with this bold, coloured title header.
    const QString head = u"<font size='3' color='#0033ff'><b>"_s;
    auto text = [&](const QString &title, const QString &body) {
        return head + title + u"</b></font><br><font size='3'>"_s + body + u"</font>"_s;
    };
    // Constants have a title but no body.
    QTest::newRow("false") << 1 << 0 << u"False"_s << head + u"假</b></font>"_s;
    QTest::newRow("pi") << 1 << 0 << u"Pi"_s << head + u"圆周率 3.1415926</b></font>"_s;
    QTest::newRow("plus") << 2 << 0 << u"+"_s << text(u"[数字1] + [数字2]"_s, u"两个数字相加求和。"_s);
    // < and > are escaped in descriptions.
    QTest::newRow("unequal") << 2 << 1 << u"<>"_s
                             << text(u"[数字1] &lt;&gt; [数字2]"_s, u"判断数字1是否不等于数字2。"_s);
    QTest::newRow("greater equal") << 2 << 1 << u">="_s
                                   << text(u"[数字1] &gt;= [数字2]"_s, u"判断数字1是否大于等于数字2。"_s);
    QTest::newRow("or") << 2 << 2 << u"||"_s
                        << text(u"[条件1] || [条件2]"_s, u"判断条件1或条件2其中之一是否为真。"_s);
    QTest::newRow("exp") << 3 << 0 << u"exp(数字)"_s
                         << text(u"exp(数字)"_s, u"计算以e为底的指定数字的次方的值。"_s);
    QTest::newRow("abs") << 3 << 0 << u"abs(数字)"_s << text(u"abs(数字)"_s, u"计算指定数字的绝对值。"_s);
    // Column entries have no description, so the label is cleared.
    QTest::newRow("source column") << 0 << 0 << u"B"_s << QString();
    QTest::newRow("built-in column") << 0 << 1 << u"姓名"_s << QString();
}

void TestFormulaDlg::descriptions()
{
    QFETCH(int, catalogRow);
    QFETCH(int, classRow);
    QFETCH(QString, entry);
    QFETCH(QString, description);

    FormulaDlg dlg(sourceLetters);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    // A described entry first, so that clearing shows too.
    select(dlg, 2, 0, 1);
    // Row 1 of the arithmetic operators ("-") has a description, so the label is filled before the
    // step under test.
    QVERIFY(!dlg.descriptionLabel()->text().isEmpty());
    clickRow(dlg.catalogView(), catalogRow);
    clickRow(dlg.classView(), classRow);
    // The entry is found by its text, so the data rows need no detail row numbers.
    clickRow(dlg.detailView(), rowOf(dlg.detailView(), entry));
    QCOMPARE(dlg.descriptionLabel()->text(), description);
}

void TestFormulaDlg::doubleClickInserts_data()
{
    QTest::addColumn<int>("catalogRow");
    QTest::addColumn<int>("classRow");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("inserted");

    // The editor gets each entry padded with a space on both sides.
    QTest::newRow("source column") << 0 << 0 << u"A"_s << u" A "_s;
    // Built-in columns are inserted as bracketed result references.
    QTest::newRow("built-in column") << 0 << 1 << u"月应发工资"_s << u" [月应发工资] "_s;
    QTest::newRow("constant") << 1 << 0 << u"Pi"_s << u" Pi "_s;
    QTest::newRow("operator") << 2 << 1 << u"<="_s << u" <= "_s;
    // Function entries are inserted verbatim, placeholder included.
    QTest::newRow("function") << 3 << 0 << u"sqrt(数字)"_s << u" sqrt(数字) "_s;
}

void TestFormulaDlg::doubleClickInserts()
{
    QFETCH(int, catalogRow);
    QFETCH(int, classRow);
    QFETCH(QString, entry);
    QFETCH(QString, inserted);

    FormulaDlg dlg(sourceLetters);
    dlg.setPlainText(u"E*"_s);
    // Inserting happens at the text cursor, so moving it to the end makes the entry follow "E*".
    dlg.editor()->moveCursor(QTextCursor::End);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    const int row = [&] {
        clickRow(dlg.catalogView(), catalogRow);
        clickRow(dlg.classView(), classRow);
        return rowOf(dlg.detailView(), entry);
    }();
    // A -1 here would mean the entry is missing from the detail list.
    QVERIFY(row >= 0);
    doubleClickRow(dlg.detailView(), row);
    QCOMPARE(dlg.toPlainText(), u"E*"_s + inserted);
}

void TestFormulaDlg::toolBars_data()
{
    QTest::addColumn<QString>("bar");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("statusTip");
    QTest::addColumn<QString>("inserted");

    QTest::newRow("plus") << u"算术运算符"_s << u"加号"_s << u"插入加号"_s << u"+"_s;
    QTest::newRow("subtract") << u"算术运算符"_s << u"减号"_s << u"插入减号"_s << u"-"_s;
    QTest::newRow("star") << u"算术运算符"_s << u"乘号"_s << u"插入乘号"_s << u"*"_s;
    QTest::newRow("divide") << u"算术运算符"_s << u"除号"_s << u"插入除号"_s << u"/"_s;
    QTest::newRow("equal") << u"逻辑运算符"_s << u"等于号"_s << u"插入等于号"_s << u"=="_s;
    QTest::newRow("great") << u"逻辑运算符"_s << u"大于号"_s << u"插入大于号"_s << u">"_s;
    QTest::newRow("little") << u"逻辑运算符"_s << u"小于号"_s << u"插入小于号"_s << u"<"_s;
    QTest::newRow("unequal") << u"逻辑运算符"_s << u"不等号"_s << u"插入不等号"_s << u"<>"_s;
    QTest::newRow("left bracket") << u"括号"_s << u"左括号"_s << u"插入左括号"_s << u"("_s;
    QTest::newRow("right bracket") << u"括号"_s << u"右括号"_s << u"插入右括号"_s << u")"_s;
}

void TestFormulaDlg::toolBars()
{
    QFETCH(QString, bar);
    QFETCH(QString, text);
    QFETCH(QString, statusTip);
    QFETCH(QString, inserted);

    FormulaDlg dlg(sourceLetters);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QStringList titles;
    QAction *found = nullptr;
    QToolBar *foundBar = nullptr;
    // Collects the bar titles in child order and remembers the bar that holds the action with the
    // wanted text.
    for (QToolBar *b : dlg.findChildren<QToolBar *>()) {
        titles << b->windowTitle();
        for (QAction *a : b->actions()) {
            if (a->text() == text) {
                found = a;
                foundBar = b;
            }
        }
    }
    // Exactly three bars, in this order.
    QCOMPARE(titles, QStringList({u"算术运算符"_s, u"逻辑运算符"_s, u"括号"_s}));
    QVERIFY(found);
    QCOMPARE(foundBar->windowTitle(), bar);
    QCOMPARE(found->statusTip(), statusTip);
    // widgetForAction gives the button that the bar made for the action, which is what a user
    // clicks.
    QTest::mouseClick(foundBar->widgetForAction(found), Qt::LeftButton);
    // Into an empty editor the operator is inserted with a space on each side.
    QCOMPARE(dlg.toPlainText(), u' ' + inserted + u' ');
}

void TestFormulaDlg::noSourceColumns()
{
    FormulaDlg dlg({});
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    // An empty source list leaves the first detail list empty.
    QCOMPARE(dlg.detailView()->model()->rowCount(), 0);
    select(dlg, 1, 0, 2); // Pi
    QVERIFY(!dlg.descriptionLabel()->text().isEmpty());
    clickRow(dlg.catalogView(), 0);
    QCOMPARE(dlg.detailView()->model()->rowCount(), 0);
    // Going back to the source columns clears the description shown for Pi.
    QVERIFY(dlg.descriptionLabel()->text().isEmpty());
}

void TestFormulaDlg::boxOffersAndLabel()
{
    FormulaBox box(u"*"_s);
    QVERIFY(box.label());
    // A box constructed with text gets a label showing it in red; a default-constructed box has
    // none.
    QCOMPARE(box.label()->text(), u"<font color=red>*</font>"_s);
    QVERIFY(!FormulaBox().label());

    // The leading empty offer shows in the combo box but is left out of sourceColumns.
    box.setOfferList({u""_s, u"A"_s, u"B"_s});
    QCOMPARE(box.comboBox()->count(), 3);
    QCOMPARE(box.sourceColumns(), QStringList({u"A"_s, u"B"_s}));
    // Each call replaces the previous list rather than extending it.
    box.setOfferList({u"X"_s, u"Y"_s});
    QCOMPARE(box.comboBox()->count(), 2);
    QCOMPARE(box.sourceColumns(), QStringList({u"X"_s, u"Y"_s}));
    box.setOfferList({});
    QVERIFY(box.sourceColumns().isEmpty());

    QVERIFY(box.comboBox()->isEditable());
    QCOMPARE(box.button()->text(), u"…"_s);
    box.setFormula(u"E+F"_s);
    QCOMPARE(box.formula(), u"E+F"_s);
}

void TestFormulaDlg::okKeepsCancelDiscards()
{
    FormulaBox box;
    box.setOfferList({u""_s, u"A"_s, u"B"_s});
    box.setFormula(u"E+F"_s);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));

    // Each run: what the dialog showed, then the text it leaves and the button pressed.
    QString shown;
    QStringList details;
    int catalogRow = -1;
    int wanderedTo = -1;
    QString newText;
    bool pressOk = true;
    // The runner stands in for running the dialog modally. It records what the dialog showed, acts
    // as the user would, and hands dlg.result() back to the box.
    FormulaBox::setDialogRunner([&](FormulaDlg &dlg) {
        dlg.show();
        shown = dlg.toPlainText();
        details = entries(dlg.detailView());
        // Read before wandering, so each run shows that a new dialog starts at catalogue row 0.
        catalogRow = dlg.catalogView()->currentIndex().row();
        select(dlg, 3, 0); // wander off; the next dialog starts afresh
        wanderedTo = dlg.catalogView()->currentIndex().row();
        // newText is a null QString on the first run, so the text is left unchanged.
        if (!newText.isNull())
            dlg.setPlainText(newText);
        QTest::mouseClick(pressOk ? dlg.okButton() : dlg.cancelButton(), Qt::LeftButton);
        return dlg.result();
    });

    // First run: OK with the text unchanged, so the formula stays "E+F".
    QTest::mouseClick(box.button(), Qt::LeftButton);
    QCOMPARE(shown, u"E+F"_s);
    // The dialog's source columns are the offers without the leading empty one.
    QCOMPARE(details, QStringList({u"A"_s, u"B"_s}));
    QCOMPARE(catalogRow, 0);
    QCOMPARE(wanderedTo, 3);
    QCOMPARE(box.formula(), u"E+F"_s);

    newText = u"E-F"_s;
    pressOk = false;
    // Second run: Cancel, so the "E-F" typed into the dialog is discarded.
    QTest::mouseClick(box.button(), Qt::LeftButton);
    QCOMPARE(catalogRow, 0);
    QCOMPARE(box.formula(), u"E+F"_s);

    pressOk = true;
    // Third run: OK, and newText is still "E-F", so the box takes it.
    QTest::mouseClick(box.button(), Qt::LeftButton);
    QCOMPARE(box.formula(), u"E-F"_s);
}

void TestFormulaDlg::tableWidgetAsSource()
{
    // A QTableWidget is passed straight to calculateCell, with each item's type standing for the
    // cell type.
    QTableWidget grid(1, 6);
    grid.setItem(0, 4, new QTableWidgetItem(u"8000"_s, NumberCell));
    // Grouped text with decimals is still read as a number: 8000−1200 gives 6800.00.
    grid.setItem(0, 5, new QTableWidgetItem(u"1,200.00"_s, NumberCell));
    grid.setItem(0, 1, new QTableWidgetItem(u"张三"_s)); // a plain item counts as text

    RowValues values;
    CellResult r = calculateCell(compileFormula(u"E-F"_s), grid, 0, values, u"t"_s);
    QCOMPARE(r.text, u"6800.00"_s);
    QCOMPARE(r.type, int(NumberCell));
    // A calculated result is stored under its title here too.
    QCOMPARE(values.value(u"t"_s), u"6800.00"_s);
    r = calculateCell(compileFormula(u"B"_s), grid, 0, values, u"n"_s);
    QCOMPARE(r.text, u"张三"_s);
    // A plain item's own type, QTableWidgetItem::Type, is reported unchanged for a copy.
    QCOMPARE(r.type, int(QTableWidgetItem::Type));
    r = calculateCell(compileFormula(u"C+E"_s), grid, 0, values, u"n"_s); // C has no item: 0
    QCOMPARE(r.text, u"8000.00"_s);
    QCOMPARE(r.type, int(NumberCell));
    r = calculateCell(compileFormula(u"E+1"_s), grid, 5, values, u"n"_s); // no such row: empty cells
    QCOMPARE(r.text, u"1.00"_s);
    QCOMPARE(r.type, int(NumberCell));
}

VARO_TEST_MAIN(TestFormulaDlg)
#include "tst_formuladlg.moc"
