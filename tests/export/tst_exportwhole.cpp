// The whole road a new user takes: the standard example imported through the
// import wizard, computed on the batch page, exported through the export
// wizard in both kinds of file, and the figures read back by readers nobody
// here wrote equal to the tax engine's.

#include "batchcalcwid.h"
#include "columnregistry.h"
#include "datareadypage.h"
#include "datasourcepage.h"
#include "exportfilepage.h"
#include "exportwizard.h"
#include "importwizard.h"
#include "ktablewidget.h"
#include "money.h"
#include "peerreaders.h"
#include "salary.h"
#include "taxcalculator.h"
#include "testsupport.h"
#include "userprompt.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QJsonArray>
#include <QLineEdit>
#include <QRadioButton>
#include <QtTest>

using namespace Qt::StringLiterals;

// Holds the single slot; it takes its data from the shipped example rather than from fixtures, so
// it needs nothing set up beforehand.
class TestExportWhole : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void importComputeExport();
};

// Imports the example through the import wizard, lets the batch page compute, then exports once as
// xlsx and once as xls. Each file is read back by a peer reader and compared cell by cell with
// figures computed independently by TaxCalculator from the same imported texts.
void TestExportWhole::importComputeExport()
{
    // Stops before any window opens if a peer reader is absent; the returned text names what is
    // missing.
    const QString missing = peerreaders::missingReaders();
    QVERIFY2(missing.isEmpty(), qPrintable(missing));
    // Every prompt is answered Ok at once, so no message box waits for a click during import,
    // calculation or export; the handler is emptied again at the end.
    UserPrompt::setMessageHandler([](QWidget *, const UserPrompt::Message &) { return QMessageBox::Ok; });
    BatchCalcWid page;
    {
        ImportWizard wizard(page.inputTable(), 0, &page);
        wizard.show();
        auto *source = static_cast<DataSourcePage *>(wizard.page(ImportWizard::SourcePage));
        source->fileEdit()->setText(QStringLiteral(EXAMPLES_DIR) + u"/标准工资表.xlsx"_s);
        source->setBox()->setCurrentIndex(1); // the example's own import set
        // Four next() calls lead from the source page to the ready page; the comparison below
        // proves the walk arrived there.
        for (int i = 0; i < 4; ++i)
            wizard.next();
        QCOMPARE(wizard.currentId(), int(ImportWizard::ReadyPage));
        static_cast<DataReadyPage *>(wizard.page(ImportWizard::ReadyPage))->overwriteButton()->setChecked(true);
        wizard.button(QWizard::FinishButton)->click();
        // The page is told its input table changed before calc() runs on it.
        page.inputChanged();
    }
    const KTableWidget *input = page.inputTable();
    // People are the table rows below the header block: with 15 rows and HeaderRows of 3, that
    // gives 12 people.
    const int people = input->rowCount() - BatchCalcWid::HeaderRows;
    QVERIFY(people > 0);
    page.calc();
    // The wait polls for up to 30 seconds until the page reports Calculated, because calc() may
    // finish later.
    QTRY_COMPARE_WITH_TIMEOUT(page.dataState(), int(BatchCalcWid::Calculated), 30000);

    // The engine's own figures for every person, from the imported texts.
    const auto text = [&](int row, int column) {
        const QTableWidgetItem *item = input->item(row, column);
        // A missing cell reads as empty text, so moneyTextToFen gets a string instead of a null
        // item being dereferenced.
        return item ? item->text() : QString();
    };
    std::vector<Salary> expected(static_cast<std::size_t>(people));
    const TaxCalculator calc;
    qint64 taxSum = 0;
    for (int i = 0; i < people; ++i) {
        const int r = i + BatchCalcWid::HeaderRows;
        Salary &s = expected[std::size_t(i)];
        s.setMonthly(moneyTextToFen(text(r, 2)), moneyTextToFen(text(r, 3)), 1);
        s.setBonus(moneyTextToFen(text(r, 4)));
        s.setAnnuity(moneyTextToFen(text(r, 5)));
        // Each Salary is computed on its own here. taxSum keeps the sum of taxTotal in fen for the
        // total-row check.
        calc.compute(s);
        taxSum += s.taxTotal;
    }
    // The width count below adds this number to 23, and the header check at column 23 needs at
    // least one extension column.
    const int extensionColumns = ColumnRegistry::instance()->inputGroup(ColumnRegistry::ExtensionGroup)->columnCount();
    QVERIFY(extensionColumns > 0);

    QTemporaryDir dir;
    // The same walk and the same checks run for both file kinds; the temporary directory removes
    // them when the test ends.
    for (const QString &name : {u"2012年3月.xlsx"_s, u"2012年3月.xls"_s}) {
        const QString path = dir.filePath(name);
        ExportWizard wizard(page.inputTable(), page.resultTable(), &page);
        wizard.show();
        static_cast<ExportFilePage *>(wizard.page(ExportWizard::FilePage))->fileEdit()->setText(path);
        wizard.next();
        wizard.findChild<QComboBox *>(u"templateBox"_s)->setCurrentIndex(2); // 全部薪酬列
        wizard.next();
        wizard.next();
        wizard.button(QWizard::FinishButton)->click();
        QCOMPARE(wizard.result(), int(QDialog::Accepted));

        // The peer reader returns JSON. Cells of the first sheet are indexed by "row,column" keys,
        // so any cell can be found without a scan.
        const QJsonObject sheet = peerreaders::peerRead(path).value(u"sheets"_s).toArray().at(0).toObject();
        QHash<QString, QJsonObject> cells;
        for (const QJsonValue &v : sheet.value(u"cells"_s).toArray()) {
            const QJsonObject c = v.toObject();
            cells.insert(u"%1,%2"_s.arg(c.value(u"r"_s).toInt()).arg(c.value(u"c"_s).toInt()), c);
        }
        // Numbers are turned back into fen by multiplying by 100 and rounding: 4537.25 becomes
        // 453725, which matches Salary's integer fields exactly.
        const auto num = [&](int r, int c) { return qRound64(cells.value(u"%1,%2"_s.arg(r).arg(c)).value(u"num"_s).toDouble() * 100); };
        const auto str = [&](int r, int c) { return cells.value(u"%1,%2"_s.arg(r).arg(c)).value(u"text"_s).toString(); };
        QCOMPARE(str(1, 0), u"2012年3月"_s);
        // Column 23 of header row 4 holds the first extension column, so 23 salary columns come
        // before it.
        QCOMPARE(str(4, 23), ColumnRegistry::instance()->inputGroup(ColumnRegistry::ExtensionGroup)->columnAt(0)->title);
        // Data from sheet row 5: 编码, 姓名, 小计 (应发数, 个人所得税, 实发数), then the month's items.
        for (int i = 0; i < people; ++i) {
            const Salary &s = expected[std::size_t(i)];
            const int r = 5 + i;
            QCOMPARE(str(r, 1), text(i + BatchCalcWid::HeaderRows, 1));
            QCOMPARE(num(r, 2), s.payableTotal);
            QCOMPARE(num(r, 3), s.taxTotal);
            QCOMPARE(num(r, 4), s.netTotal);
            // Monthly and bonus parts are checked only for people who have them; a missing part
            // leaves those cells unchecked.
            if (s.monthly) {
                QCOMPARE(num(r, 7), s.monthly->amount);
                QCOMPARE(num(r, 8), s.monthly->tax);
            }
            if (s.bonus)
                QCOMPARE(num(r, 13), s.bonus->tax);
        }
        // The total row comes straight after the last person: with 12 people it is sheet row 17.
        const int total = 5 + people;
        QCOMPARE(str(total, 1), u"总计"_s);
        QCOMPARE(num(total, 3), taxSum);
        // There is one width entry per written column, which is 23 salary columns plus the
        // extension columns.
        QCOMPARE(int(sheet.value(u"widths"_s).toObject().size()), 23 + extensionColumns);
    }
    UserPrompt::setMessageHandler({});
}

VARO_TEST_MAIN(TestExportWhole)
#include "tst_exportwhole.moc"
