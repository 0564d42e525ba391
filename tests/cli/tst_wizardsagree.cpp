// varo-batch and the wizards write the same workbook: the standard example
// walked through the import wizard, computed on the batch page and exported
// through the export wizard as a user would, then run through the command;
// every cell and merged area of the two files compared.

#include "batchcalcwid.h"
#include "book.h"
#include "datasourcepage.h"
#include "exportfilepage.h"
#include "exporttemplatepage.h"
#include "exportwizard.h"
#include "importwizard.h"
#include "ktablewidget.h"
#include "testsupport.h"
#include "userprompt.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

QStringList cellsOf(const QString &path)
{
    auto book = workbook::createBook(path);
    if (!book->load(path))
        return {u"cannot read: "_s + book->errorMessage()};
    QStringList lines;
    for (int s = 0; s < book->sheetCount(); ++s) {
        const workbook::Sheet *sheet = book->getSheet(s);
        lines << u"sheet "_s + sheet->name();
        for (int r = 0; r <= sheet->lastRow(); ++r) {
            for (int c = 0; c <= sheet->lastCol(); ++c) {
                const auto type = sheet->cellType(r, c);
                if (type == workbook::CellType::Number)
                    lines << u"%1,%2=%3"_s.arg(r).arg(c).arg(sheet->readNum(r, c), 0, 'g', 17);
                else if (type == workbook::CellType::String)
                    lines << u"%1,%2=%3"_s.arg(r).arg(c).arg(sheet->readStr(r, c));
            }
        }
        for (const auto &m : sheet->merges())
            lines << u"merge %1,%2-%3,%4"_s.arg(m.rowFirst).arg(m.colFirst).arg(m.rowLast).arg(m.colLast);
    }
    return lines;
}

} // namespace

class TestWizardsAgree : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sameCells_data();
    void sameCells();
};

void TestWizardsAgree::sameCells_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::newRow("xls") << u"xls"_s;
    QTest::newRow("xlsx") << u"xlsx"_s;
}

void TestWizardsAgree::sameCells()
{
    QFETCH(QString, suffix);
    const QString example = QStringLiteral(VARO_EXAMPLES) + u"/标准工资表."_s + suffix;
    QTemporaryDir dir;
    const QString byWizards = dir.filePath(u"一月工资."_s + suffix);
    QStringList told;
    UserPrompt::setMessageHandler([&told](QWidget *, const UserPrompt::Message &m) {
        told << m.text + u' ' + m.informativeText;
        return m.buttons & QMessageBox::Yes ? QMessageBox::Yes : QMessageBox::Ok;
    });

    BatchCalcWid page;
    {
        ImportWizard wizard(page.inputTable(), 0, &page);
        wizard.show();
        auto *source = static_cast<DataSourcePage *>(wizard.page(ImportWizard::SourcePage));
        source->fileEdit()->setText(example);
        QCOMPARE(source->setBox()->itemText(1), u"标准工资表导入设定"_s);
        source->setBox()->setCurrentIndex(1);
        for (int page : {ImportWizard::DefinePage, ImportWizard::ContrastPage, ImportWizard::CheckPage,
                         ImportWizard::ReadyPage}) {
            wizard.next();
            QCOMPARE(wizard.currentId(), page);
        }
        wizard.button(QWizard::FinishButton)->click();
        QVERIFY(!wizard.isVisible());
    }
    page.inputChanged();
    page.calc();
    QTRY_COMPARE(page.dataState(), int(BatchCalcWid::Calculated));
    {
        ExportWizard wizard(page.inputTable(), page.resultTable());
        wizard.show();
        static_cast<ExportFilePage *>(wizard.page(ExportWizard::FilePage))->fileEdit()->setText(byWizards);
        wizard.next();
        auto *templates = static_cast<ExportTemplatePage *>(wizard.page(ExportWizard::TemplatePage));
        QCOMPARE(templates->templateBox()->currentIndex(), 2); // 全部薪酬列
        wizard.next();
        wizard.next();
        QCOMPARE(wizard.currentId(), int(ExportWizard::ReadyPage));
        wizard.button(QWizard::FinishButton)->click();
        QVERIFY(!wizard.isVisible());
    }
    UserPrompt::setMessageHandler({});

    // The command with its defaults, OUTPUT named as the wizards' file so that
    // the titles agree.
    QDir().mkpath(dir.filePath(u"batch"_s));
    const QString byCommand = dir.filePath(u"batch/一月工资."_s + suffix);
    // A copy in a bin folder of its own reads the settings the wizards
    // wrote in the fresh home, not those of the staging folder.
    QDir().mkpath(dir.filePath(u"bin"_s));
    const QString program = dir.filePath(u"bin/varo-batch"_s);
    QVERIFY(QFile::copy(QStringLiteral(VARO_BATCH), program));
    QProcess command;
    command.start(program, {u"--quiet"_s, example, byCommand});
    QVERIFY(command.waitForFinished(60000));
    QVERIFY2(command.exitCode() == 0, command.readAllStandardError().constData());

    const QStringList expected = cellsOf(byWizards);
    // The wizards wrote the whole payroll: 30 people and the total row.
    QVERIFY2(expected.contains(u"35,1=总计"_s), qPrintable(told.join(u'\n')));
    const QStringList actual = cellsOf(byCommand);
    for (int i = 0; i < std::min(expected.size(), actual.size()); ++i)
        QCOMPARE(actual[i], expected[i]);
    QCOMPARE(actual.size(), expected.size());
}

VARO_TEST_MAIN(TestWizardsAgree)
#include "tst_wizardsagree.moc"
