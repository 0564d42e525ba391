// The import wizard walked as a user does, headless: choosing the file and a
// set, the range, the rules (typed, dragged, matched), the preview and the
// import; then the standard example imported and computed on the batch page.

#include "batchcalcwid.h"
#include "columnregistry.h"
#include "datacheckpage.h"
#include "datacontrastpage.h"
#include "datadefinepage.h"
#include "datareadypage.h"
#include "datasourcepage.h"
#include "formulabox.h"
#include "importwizard.h"
#include "keditheaderbox.h"
#include "kheaderview.h"
#include "ktablewidget.h"
#include "money.h"
#include "salary.h"
#include "taxcalculator.h"
#include "testsupport.h"
#include "promptrecorder.h"
#include "userprompt.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressDialog>
#include <QPushButton>
#include <QToolButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

QString fixture(const QString &name)
{
    return QStringLiteral(FIXTURES_DIR) + u'/' + name;
}

QString example(const QString &name)
{
    return QStringLiteral(EXAMPLES_DIR) + u'/' + name;
}

QString cell(const QTableWidget *table, int row, int column)
{
    const QTableWidgetItem *item = table->item(row, column);
    return item ? item->text() : QString();
}

// One wizard on a batch page, with the pages at hand.
struct Walk
{
    // The page is declared before the wizard, so it is built first and can lend its input table
    // and act as parent; being destroyed first, the wizard leaves the page's children before the
    // page deletes them, so no double delete.
    BatchCalcWid page;
    ImportWizard wizard{page.inputTable(), 0, &page};

    // The wizard is shown so that visibility checks mean something: the Escape test expects it
    // still visible, and a finished import expects it hidden.
    Walk() { wizard.show(); }
    // Each accessor casts without checking, so it relies on every wizard id holding exactly that
    // page type.
    DataSourcePage *source() { return static_cast<DataSourcePage *>(wizard.page(ImportWizard::SourcePage)); }
    DataDefinePage *define() { return static_cast<DataDefinePage *>(wizard.page(ImportWizard::DefinePage)); }
    DataContrastPage *contrast() { return static_cast<DataContrastPage *>(wizard.page(ImportWizard::ContrastPage)); }
    DataCheckPage *check() { return static_cast<DataCheckPage *>(wizard.page(ImportWizard::CheckPage)); }
    DataReadyPage *ready() { return static_cast<DataReadyPage *>(wizard.page(ImportWizard::ReadyPage)); }

    // Source page: the file and the set; then on to the range page.
    void open(const QString &path, int set = 0)
    {
        // The path is typed straight into the edit, so no file dialog is involved.
        source()->fileEdit()->setText(path);
        // Index 0 is the entry that uses no saved set, and index 1 is the standard set, as the
        // fresh-window test lists them.
        source()->setBox()->setCurrentIndex(set);
        // next() runs the source page's check and the load; on a refusal the wizard stays on the
        // source page, which the refusals test relies on.
        wizard.next();
    }
    // All four values are set as typed, without order checks; for example, range(1, 3, 7, 2) picks
    // the second tab, rows 3 to 7 and title row 2, and a first row after the last is swapped by
    // the page itself.
    void range(int sheet, int first, int last, int title)
    {
        define()->sheetTabs()->setCurrentIndex(sheet);
        define()->firstSpin()->setValue(first);
        define()->lastSpin()->setValue(last);
        define()->titleSpin()->setValue(title);
    }
    // Rule column 1 takes the code and column 2 the name, as the match and missing-code tests
    // show.
    void rule(int column, const QString &formula) { contrast()->formulaBox(column)->setFormula(formula); }
    QString ruleText(int column) { return contrast()->formulaBox(column)->formula(); }
    // From the ready page: the mode, the set name, then 执行.
    void finish(bool append, const QString &setName = {})
    {
        // A failed QCOMPARE returns only from this helper, not from the calling test, which then
        // goes on against a wizard on the wrong page.
        QCOMPARE(wizard.currentId(), int(ImportWizard::ReadyPage));
        (append ? ready()->appendButton() : ready()->overwriteButton())->setChecked(true);
        // A set is saved only when a name is given; the default empty name leaves the box
        // unchecked.
        ready()->saveBox()->setChecked(!setName.isEmpty());
        if (!setName.isEmpty())
            ready()->nameEdit()->setText(setName);
        wizard.button(QWizard::FinishButton)->click();
        // The batch page is told that its input table changed only after the import has filled it.
        page.inputChanged();
    }
    // The input table keeps two header rows, a group title in row 0 and field titles in row 1, so
    // 32 rows give 30 data rows.
    int dataRows() { return page.inputTable()->rowCount() - 2; }
};

} // namespace

// QtTest runs each private slot as a test, with init() before each one and before each data row.
class TestImportWizard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void freshInstallationAndWindow();
    void standardExampleComputedOnBatchPage_data();
    void standardExampleComputedOnBatchPage();
    void wpsPayrollWithMergedTitle();
    void synonymsAndCombinedColumns();
    void rangeFirstAfterLast();
    void backAndForthKeepsEdits();
    void appendTwiceThenOverwrite();
    void extraColumnByDragCreatedOnceAndReused();
    void headerEditing();
    void setSavedListedAndLoaded();
    void refusals_data();
    void refusals();
    void missingCodeAndName();
    void cancellingALoad();

private:
    // This is the per-test settings file in which saved import sets and the last mode are kept.
    QString m_settings;
};

void TestImportWizard::init()
{
    // The counter gives every test and data row its own file, so a set saved in one test never
    // shows up in the next.
    static int n = 0;
    m_settings = QDir::current().filePath(u"importset-%1.ini"_s.arg(++n));
    // The path is set before any wizard is built, because a new wizard lists the sets as soon as
    // it exists.
    ImportWizard::setSettingsPath(m_settings);
    // Each test starts from a payroll without extension columns.
    ColumnRegistry::instance()->inputGroup(ColumnRegistry::ExtensionGroup)->columns.clear();
}

void TestImportWizard::freshInstallationAndWindow()
{
    Walk w;
    QCOMPARE(w.wizard.windowTitle(), u"导入工资表向导"_s);
    // There is no page 2; tests that address pages by number use 0, 3 and 5.
    QCOMPARE(w.wizard.pageIds(), (QList<int>{0, 1, 3, 4, 5}));
    QCOMPARE(w.wizard.buttonText(QWizard::NextButton), u"下一步"_s);
    QCOMPARE(w.wizard.buttonText(QWizard::BackButton), u"上一步"_s);
    // The edit starts out holding the placeholder text rather than being empty; the "no file"
    // refusal passes exactly that text as its file.
    QCOMPARE(w.source()->fileEdit()->text(), u"请选择一个数据源文件。"_s);
    // The standard set is there from the start, so the page's second help line holds.
    QComboBox *sets = w.source()->setBox();
    QCOMPARE(sets->count(), 2);
    QCOMPARE(sets->itemText(0), u"不使用已有设定"_s);
    QCOMPARE(sets->itemText(1), u"标准工资表导入设定"_s);
    QCOMPARE(sets->currentIndex(), 0);
    // Escape does not close the wizard.
    QTest::keyClick(&w.wizard, Qt::Key_Escape);
    QVERIFY(w.wizard.isVisible());

    // The open dialog offers both kinds of workbook and starts in examples/.
    UserPrompt::FileRequest asked;
    // The handler stands in for the real dialog: it records the request and returns a fixed path,
    // which should then appear in the edit.
    UserPrompt::setFileHandler([&](QWidget *, const UserPrompt::FileRequest &r) {
        asked = r;
        return u"/tmp/x.xlsx"_s;
    });
    w.source()->browseButton()->click();
    // Clearing the handler keeps the stub from leaking into later tests.
    UserPrompt::setFileHandler({});
    QCOMPARE(asked.caption, u"选择工资表文件"_s);
    QCOMPARE(asked.filter, u"工资表 (*.xls *.xlsx);;所有文件 (*)"_s);
    QVERIFY(asked.directory.endsWith(u"/examples"_s));
    QCOMPARE(w.source()->fileEdit()->text(), u"/tmp/x.xlsx"_s);
}

void TestImportWizard::standardExampleComputedOnBatchPage_data()
{
    // The same walk runs once for each workbook format.
    QTest::addColumn<QString>("file");
    QTest::newRow("xls") << u"标准工资表.xls"_s;
    QTest::newRow("xlsx") << u"标准工资表.xlsx"_s;
}

void TestImportWizard::standardExampleComputedOnBatchPage()
{
    QFETCH(QString, file);
    // Prompts records every message the wizard shows; an empty list at the end means the whole
    // import raised none.
    Prompts prompts;
    Walk w;
    // The standard set supplies the range and rules, so the define page is passed without changes.
    w.open(example(file), 1);
    QCOMPARE(w.wizard.currentId(), int(ImportWizard::DefinePage));
    w.wizard.next();
    // The set's rules, extra columns included.
    QCOMPARE(w.ruleText(3), u"F"_s);
    // The count includes the last column, which is the add column that the drag test drops onto.
    QCOMPARE(w.contrast()->rulesTable()->columnCount(), 1 + 9 + 1);
    QCOMPARE(w.contrast()->rulesTable()->horizontalHeaderItem(7)->text(), u"部门"_s);
    w.wizard.next();
    QCOMPARE(w.check()->previewTable()->rowCount(), 30);
    QVERIFY(w.check()->badMoneyLabel()->isHidden());
    w.wizard.next();
    w.finish(false);
    QVERIFY(prompts.shown.isEmpty());
    QVERIFY(!w.wizard.isVisible());

    KTableWidget *input = w.page.inputTable();
    // In this import the set's rule column 7 ends up as input column 6, under the group title in
    // row 0.
    QCOMPARE(w.dataRows(), 30);
    QCOMPARE(cell(input, 1, 6), u"部门"_s);
    QCOMPARE(cell(input, 0, 6), u"扩展信息"_s);
    QCOMPARE(cell(input, 2, 7), u"38,000.00"_s);
    QCOMPARE(input->columnCount(), 6 + 3 + 1);

    // Computed on the batch page, every result cell as the engine has it.
    w.page.calc();
    // QTRY_COMPARE polls until the state is reached or it times out, so the result may arrive
    // after calc() returns.
    QTRY_COMPARE(w.page.dataState(), int(BatchCalcWid::Calculated));
    const QTableWidget *result = w.page.resultTable();
    const TaxCalculator calc;
    auto column = [](int group, int field) { return ColumnRegistry::instance()->columnIndex(1, group, field); };
    // Rows 2 to 31 are the 30 data rows below the two header rows.
    for (int r = 2; r < 32; ++r) {
        Salary s;
        // Each row is computed again from its input cells, converted to fen, so the result table
        // is checked against the engine and not against fixed numbers.
        s.setMonthly(moneyTextToFen(cell(input, r, 2)), moneyTextToFen(cell(input, r, 3)), 1);
        s.setBonus(moneyTextToFen(cell(input, r, 4)));
        s.setAnnuity(moneyTextToFen(cell(input, r, 5)));
        calc.compute(s);
        QVERIFY(s.grossWage > 0);
        QCOMPARE(cell(result, r, 0), cell(input, r, 0));
        QCOMPARE(cell(result, r, 1), cell(input, r, 1));
        QCOMPARE(cell(result, r, column(1, FieldPayable)), formatMoney(s.payableTotal));
        QCOMPARE(cell(result, r, column(1, FieldTax)), formatMoney(s.taxTotal));
        QCOMPARE(cell(result, r, column(1, FieldNet)), formatMoney(s.netTotal));
        // A null item means the row has no income of that kind, and its three result cells are
        // then expected to be empty.
        const std::pair<int, const TaxItem *> items[] = {{2, s.monthly.get()}, {3, s.bonus.get()}, {4, s.annuity.get()}};
        for (const auto &[group, item] : items) {
            QCOMPARE(cell(result, r, column(group, FieldTaxable)), item ? formatMoney(item->amount) : QString());
            QCOMPARE(cell(result, r, column(group, FieldTax)), item ? formatMoney(item->tax) : QString());
            QCOMPARE(cell(result, r, column(group, FieldNet)), item ? formatMoney(item->afterTax) : QString());
        }
        QCOMPARE(cell(result, r, column(5, FieldMemo)), s.memo);
    }
}

void TestImportWizard::wpsPayrollWithMergedTitle()
{
    Walk w;
    // No set is used, so the range and rules come only from what the test does next.
    w.open(fixture(u"wps_title.xls"_s));
    QTabWidget *tabs = w.define()->sheetTabs();
    QCOMPARE(tabs->count(), 2);
    QCOMPARE(tabs->tabText(1), u"九月工资"_s);
    // This assumes that every sheet tab holds a KTableWidget.
    auto *grid = static_cast<KTableWidget *>(tabs->widget(1));
    // The merged title cell spans seven columns, A to G.
    QCOMPARE(grid->columnSpan(0, 0), 7);
    QCOMPARE(grid->horizontalHeaderItem(3)->text(), u"D"_s);
    QCOMPARE(grid->item(2, 3)->type(), 1001);
    // The second sheet, with rows 3 to 7 as the range and row 2 as the title.
    w.range(1, 3, 7, 2);
    // Range green, title grey, the rest plain.
    QCOMPARE(w.define()->rowColour(2), DataDefinePage::TitleColour);
    QCOMPARE(w.define()->rowColour(5), DataDefinePage::RangeColour);
    QCOMPARE(w.define()->rowColour(8), QColor());
    w.wizard.next();
    QCOMPARE(w.wizard.currentId(), int(ImportWizard::ContrastPage));
    // The button is looked up by object name; clicking it fills the rules from the title row.
    QTest::mouseClick(w.contrast()->findChild<QPushButton *>(u"matchButton"_s), Qt::LeftButton);
    const QStringList matched{w.ruleText(1), w.ruleText(2), w.ruleText(3), w.ruleText(4), w.ruleText(5), w.ruleText(6)};
    // Column C is matched to no field.
    QCOMPARE(matched, (QStringList{u"A"_s, u"B"_s, u"D"_s, u"E"_s, u"F"_s, u"G"_s}));
    w.wizard.next();
    // Rows 3 to 7 inclusive give five preview rows, one more than will be imported.
    QCOMPARE(w.check()->previewTable()->rowCount(), 5);
    w.wizard.next();
    w.finish(false);
    // The row without code and name is skipped; the total row lies outside the range.
    QCOMPARE(w.dataRows(), 4);
    QCOMPARE(cell(w.page.inputTable(), 5, 1), u"赵六"_s);
    QCOMPARE(cell(w.page.inputTable(), 5, 4), u"180,000.00"_s);
}

void TestImportWizard::synonymsAndCombinedColumns()
{
    Walk w;
    w.open(fixture(u"synonyms.xlsx"_s));
    w.wizard.next();
    QTest::mouseClick(w.contrast()->findChild<QPushButton *>(u"matchButton"_s), Qt::LeftButton);
    // 序号 is the code and 职工姓名 the name; "Name" matches nothing.
    QCOMPARE(w.ruleText(1), u"A"_s);
    QCOMPARE(w.ruleText(2), u"C"_s);
    QCOMPARE(w.ruleText(5), u"I"_s);
    QCOMPARE(w.ruleText(3), QString());
    // A wage less a deduction less insurance, grouped from the left.
    w.rule(3, u"D-G-E"_s);
    w.rule(4, u"E+F"_s);
    w.wizard.next();
    const QTableWidget *preview = w.check()->previewTable();
    QCOMPARE(preview->columnCount(), 5);
    QCOMPARE(cell(preview, 0, 2), u"8100.00"_s);
    QCOMPARE(cell(preview, 1, 3), u"700.00"_s);
    // Computed money is right-aligned in the preview.
    QCOMPARE(preview->item(0, 2)->textAlignment(), int(Qt::AlignRight | Qt::AlignVCenter));
    // The wage written in words is shown, in red, with the reason, and counted.
    const QTableWidgetItem *bad = preview->item(2, 2);
    QCOMPARE(bad->text(), u"八千-0-500"_s);
    QCOMPARE(bad->foreground().color(), DataCheckPage::BadMoneyColour);
    QVERIFY(bad->toolTip().contains(u"不是数字"_s));
    QVERIFY(!w.check()->badMoneyLabel()->isHidden());
    QVERIFY(w.check()->badMoneyLabel()->text().contains(u"有 1 个金额单元格不是数字"_s));
    QVERIFY(w.check()->warningLabel()->isHidden());
}

void TestImportWizard::rangeFirstAfterLast()
{
    Walk w;
    w.open(fixture(u"synonyms.xlsx"_s));
    // First row 5 and last row 3 give range rows 3 to 5; title row 1 leaves row 2 uncoloured.
    w.range(0, 5, 3, 1);
    // The spin boxes keep what was typed; the range is the swapped one.
    QCOMPARE(w.define()->firstSpin()->value(), 5);
    QCOMPARE(w.define()->rowColour(3), DataDefinePage::RangeColour);
    QCOMPARE(w.define()->rowColour(2), QColor());
    w.wizard.next();
    w.rule(1, u"A"_s);
    w.wizard.next();
    // The swapped range, rows 3 to 5, gives three rows.
    QCOMPARE(w.check()->previewTable()->rowCount(), 3);
    QCOMPARE(cell(w.check()->previewTable(), 0, 0), u"2"_s);
}

void TestImportWizard::backAndForthKeepsEdits()
{
    Walk w;
    w.open(fixture(u"wps_title.xls"_s));
    w.range(1, 3, 7, 2);
    w.wizard.next();
    w.rule(1, u"A"_s);
    w.rule(2, u"B"_s);
    w.rule(3, u"D*2"_s);
    // Going back from the rules page returns the sheet grid to the define page.
    w.wizard.back();
    // The grid is back in its tab, with its name, and the range as left.
    QCOMPARE(w.wizard.currentId(), int(ImportWizard::DefinePage));
    QCOMPARE(w.define()->sheetTabs()->count(), 2);
    QCOMPARE(w.define()->sheetTabs()->tabText(1), u"九月工资"_s);
    QCOMPARE(w.define()->sheetTabs()->currentIndex(), 1);
    QCOMPARE(w.define()->titleSpin()->value(), 2);
    w.wizard.back();
    w.wizard.next(); // the same file and set: nothing reloads or resets
    QCOMPARE(w.define()->firstSpin()->value(), 3);
    w.wizard.next();
    QCOMPARE(w.ruleText(3), u"D*2"_s);
    w.wizard.next();
    QCOMPARE(cell(w.check()->previewTable(), 0, 2), u"16000.00"_s);
    w.wizard.back();
    w.rule(3, u"D"_s);
    w.wizard.next();
    // A formula that only references a column shows the cell's text as in the sheet, with
    // grouping, while a computed formula shows its result with two decimals and no grouping.
    QCOMPARE(cell(w.check()->previewTable(), 0, 2), u"8,000.00"_s);
}

void TestImportWizard::appendTwiceThenOverwrite()
{
    BatchCalcWid page;
    // Each run builds a new wizard on the same page with the standard set and goes with four
    // next() calls from the source page to the ready page.
    auto run = [&](bool append) {
        ImportWizard wizard(page.inputTable(), 0, &page);
        wizard.show();
        auto *source = static_cast<DataSourcePage *>(wizard.page(0));
        source->fileEdit()->setText(example(u"标准工资表.xlsx"_s));
        source->setBox()->setCurrentIndex(1);
        wizard.next();
        wizard.next();
        wizard.next();
        wizard.next();
        auto *ready = static_cast<DataReadyPage *>(wizard.page(5));
        (append ? ready->appendButton() : ready->overwriteButton())->setChecked(true);
        wizard.button(QWizard::FinishButton)->click();
        page.inputChanged();
        return page.inputTable()->rowCount() - 2;
    };
    QCOMPARE(run(true), 30);
    // Appending adds the same 30 rows again, giving 60.
    QCOMPARE(run(true), 60);
    const ColumnGroup *ext = ColumnRegistry::instance()->inputGroup(ColumnRegistry::ExtensionGroup);
    // Three extension columns after two appends means the second run reused the columns instead of
    // adding them again.
    QCOMPARE(ext->columnCount(), 3);
    // Row 61 is the last appended row: 2 header rows plus 60 data rows, less one.
    QCOMPARE(cell(page.inputTable(), 61, 1), u"萧红"_s);
    // Overwrite replaces all rows but keeps the extension columns already created.
    QCOMPARE(run(false), 30);
    QCOMPARE(ext->columnCount(), 3);
    QCOMPARE(page.dataState(), int(BatchCalcWid::Imported));
    // The last mode chosen is offered next time.
    QCOMPARE(ImportSetStore(m_settings, 0).importMode(), 0);
}

void TestImportWizard::extraColumnByDragCreatedOnceAndReused()
{
    BatchCalcWid page;
    // Two passes on the same page check that the dragged column is created only once.
    for (int pass = 0; pass < 2; ++pass) {
        ImportWizard wizard(page.inputTable(), 0, &page);
        wizard.show();
        auto *source = static_cast<DataSourcePage *>(wizard.page(0));
        source->fileEdit()->setText(fixture(u"synonyms.xlsx"_s));
        wizard.next();
        wizard.next();
        auto *contrast = static_cast<DataContrastPage *>(wizard.page(3));
        contrast->formulaBox(1)->setFormula(u"A"_s);
        // Column H ("备注") dragged from the sheet onto the add column.
        auto *grid = static_cast<KTableWidget *>(wizard.sheetTable());
        // The sheet model makes a new QMimeData for the cell in column H, index 7; the test owns
        // it and unique_ptr frees it.
        std::unique_ptr<QMimeData> data(grid->model()->mimeData({grid->model()->index(0, 7)}));
        KTableWidget *rules = contrast->rulesTable();
        const int add = rules->columnCount() - 1;
        // With row and column set to −1, the drop goes onto the add column cell itself.
        QVERIFY(rules->model()->dropMimeData(data.get(), Qt::CopyAction, -1, -1, rules->model()->index(0, add)));
        // The new column is inserted at the add column's place, and the add column moves one to
        // the right.
        QCOMPARE(rules->columnCount(), add + 2);
        QCOMPARE(rules->horizontalHeaderItem(add)->text(), u"备注"_s);
        QCOMPARE(contrast->formulaBox(add)->formula(), u"H"_s);
        // Text from another program is refused.
        QMimeData text;
        text.setText(u"H"_s);
        // A plain-text payload is rejected even when it names a valid column.
        QVERIFY(!rules->model()->dropMimeData(&text, Qt::CopyAction, -1, -1, rules->model()->index(0, 2)));
        wizard.next();
        wizard.next();
        static_cast<DataReadyPage *>(wizard.page(5))->appendButton()->setChecked(true);
        wizard.button(QWizard::FinishButton)->click();
    }
    const ColumnGroup *ext = ColumnRegistry::instance()->inputGroup(ColumnRegistry::ExtensionGroup);
    QCOMPARE(ext->columnCount(), 1);
    QCOMPARE(ext->columnAt(0)->title, u"备注"_s);
    // Two appends of four rows each give eight data rows.
    QCOMPARE(page.inputTable()->rowCount(), 2 + 8);
    // Row 2 + 4 is the first row of the second pass, and column 6 holds the dragged extension
    // column.
    QCOMPARE(cell(page.inputTable(), 2 + 4, 6), u"在职"_s);
}

void TestImportWizard::headerEditing()
{
    Walk w;
    w.open(fixture(u"synonyms.xlsx"_s));
    w.wizard.next();
    DataContrastPage *contrast = w.contrast();
    KTableWidget *rules = contrast->rulesTable();
    KEditHeaderBox *editor = contrast->headerEditor();
    // A base column's title cannot be changed.
    contrast->xHeader(2);
    QVERIFY(editor->isHidden());
    // The add button makes "未命名" and opens the editor over it.
    const int add = rules->columnCount() - 1;
    // The header's add signal is emitted directly instead of clicking the header.
    Q_EMIT contrast->headerView()->toAdd();
    QCOMPARE(rules->horizontalHeaderItem(add)->text(), u"未命名"_s);
    QVERIFY(editor->isVisible());
    QCOMPARE(editor->section(), add);
    editor->setText(u"岗位"_s);
    // Return commits the text and hides the editor.
    QTest::keyClick(editor, Qt::Key_Return);
    QCOMPARE(rules->horizontalHeaderItem(add)->text(), u"岗位"_s);
    QVERIFY(editor->isHidden());
    // Escape leaves the title alone.
    contrast->xHeader(add);
    editor->setText(u"不要"_s);
    QTest::keyClick(editor, Qt::Key_Escape);
    QCOMPARE(rules->horizontalHeaderItem(add)->text(), u"岗位"_s);
    QVERIFY(w.wizard.isVisible());
    // Removing the new column brings the count back to what it was before the add.
    Q_EMIT contrast->headerView()->toRemove(add);
    QCOMPARE(rules->columnCount(), add + 1);
}

void TestImportWizard::setSavedListedAndLoaded()
{
    {
        Walk w;
        w.open(fixture(u"wps_title.xls"_s));
        w.range(1, 3, 6, 2);
        w.wizard.next();
        w.rule(1, u"A"_s);
        w.rule(2, u"B"_s);
        w.rule(3, u"D-E"_s);
        w.wizard.next();
        w.wizard.next();
        // The name offered is the file's base name.
        QCOMPARE(w.ready()->nameEdit()->text(), u"wps_title"_s);
        w.finish(true, u"wps_title"_s);
        // Rows 3 to 6 are four rows; the one without code and name is skipped, which leaves three.
        QCOMPARE(w.dataRows(), 3);
    }
    Walk w;
    const int saved = w.source()->setBox()->findText(u"wps_title"_s);
    QVERIFY(saved > 0);
    // The list holds three entries: no set, the standard set and the one just saved.
    QCOMPARE(w.source()->setBox()->count(), 3);
    QCOMPARE(w.source()->setBox()->currentIndex(), 0); // lastSet stayed 0
    w.open(fixture(u"wps_title.xls"_s), saved);
    QCOMPARE(w.define()->sheetTabs()->currentIndex(), 1);
    QCOMPARE(w.define()->lastSpin()->value(), 6);
    QCOMPARE(w.define()->titleSpin()->value(), 2);
    w.wizard.next();
    QCOMPARE(w.ruleText(3), u"D-E"_s);
    // Column 4 had no rule when the set was saved, so it loads empty.
    QCOMPARE(w.ruleText(4), QString());
    w.wizard.next();
    QCOMPARE(cell(w.check()->previewTable(), 0, 2), u"6800.00"_s);
    w.wizard.next();
    // The mode of the last import is offered again.
    QVERIFY(w.ready()->appendButton()->isChecked());
}

void TestImportWizard::refusals_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("message");
    // Each row gives the file, the page the wizard should stay on (0 when refused before loading,
    // 1 when loading fails) and the start of the message, a title and text joined by a bar.
    QTest::newRow("no file") << u"请选择一个数据源文件。"_s << 0 << u"错误|请选择一个数据源文件。"_s;
    // The file is not a workbook, so it is turned away by its type before any load.
    QTest::newRow("csv") << fixture(u"../CMakeLists.txt"_s) << 0
                         << u"错误|对不起，软件只支持从 Excel 格式文件导入数据，请选择 xls 或 xlsx 格式文件。"_s;
    QTest::newRow("not excel") << fixture(u"notes.xlsx"_s) << 1 << u"发生错误|加载Excel错误"_s;
    QTest::newRow("damaged") << fixture(u"damaged.xlsx"_s) << 1 << u"发生错误|加载Excel错误"_s;
}

void TestImportWizard::refusals()
{
    QFETCH(QString, file);
    QFETCH(int, page);
    QFETCH(QString, message);
    Prompts prompts;
    Walk w;
    w.open(file);
    QCOMPARE(w.wizard.currentId(), page);
    QCOMPARE(prompts.shown.size(), 1);
    // startsWith allows for detail text that may follow the message; on failure the full text is
    // printed.
    QVERIFY2(prompts.textsWithDetail().first().startsWith(message), qPrintable(prompts.textsWithDetail().first()));
    QCOMPARE(prompts.shown.first().icon, QMessageBox::Warning);
    if (page == 1) {
        // After a failed load the page says there is nothing to go on with.
        QCOMPARE(w.define()->sheetTabs()->count(), 0);
        w.wizard.next();
        QCOMPARE(w.wizard.currentId(), 1);
        QCOMPARE(prompts.textsWithDetail().last(), u"没有工资数据！|对不起，不能继续，请仔细检查!"_s);
    }
}

void TestImportWizard::missingCodeAndName()
{
    Prompts prompts;
    Walk w;
    w.open(fixture(u"synonyms.xlsx"_s));
    w.wizard.next();
    w.rule(3, u"D"_s);
    w.wizard.next();
    // The warning shows because no rule gives either a code or a name.
    QVERIFY(w.check()->warningLabel()->isVisible());
    w.wizard.next();
    // next() is refused and the wizard stays on the check page.
    QCOMPARE(w.wizard.currentId(), int(ImportWizard::CheckPage));
    QCOMPARE(prompts.textsWithDetail(), QStringList{u"提示|没有【编码】和【姓名】列，不能执行导入！"_s});
    // The name alone is enough.
    w.wizard.back();
    w.rule(2, u"C"_s);
    w.wizard.next();
    QVERIFY(w.check()->warningLabel()->isHidden());
    w.wizard.next();
    QCOMPARE(w.wizard.currentId(), int(ImportWizard::ReadyPage));
}

void TestImportWizard::cancellingALoad()
{
    Walk w;
    // Cancel as soon as the progress dialog shows.
    QTimer timer;
    // The zero-interval timer fires only once the load lets events run, so it cancels the progress
    // dialog while that dialog is open.
    connect(&timer, &QTimer::timeout, &w.wizard, [&] {
        for (auto *p : w.wizard.findChildren<QProgressDialog *>())
            p->cancel();
    });
    timer.start(0);
    w.open(example(u"标准工资表.xlsx"_s));
    // The timer is stopped so that it cannot cancel anything later in the test.
    timer.stop();
    QCOMPARE(w.wizard.currentId(), int(ImportWizard::DefinePage));
    // A cancelled load leaves no sheets, just like a failed one.
    QCOMPARE(w.define()->sheetTabs()->count(), 0);
    // The same file is not read again until another is chosen; going on is refused.
    Prompts prompts;
    // The wizard goes on without reading the file again, so it finds no data and refuses.
    w.wizard.next();
    QCOMPARE(prompts.textsWithDetail(), QStringList{u"没有工资数据！|对不起，不能继续，请仔细检查!"_s});
}

VARO_TEST_MAIN(TestImportWizard)
#include "tst_importwizard.moc"
