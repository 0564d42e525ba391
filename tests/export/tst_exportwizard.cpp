// The export wizard walked as a user walks it, on a payroll the batch page
// computed: templates, saved templates, the column lists with their buttons
// and drag and drop, the destination's questions, failed saves, and every
// written workbook read back by readers nobody here wrote.

#include "batchcalcwid.h"
#include "book.h"
#include "etablewidget.h"
#include "exportcheck.h"
#include "exportfilepage.h"
#include "exportreadypage.h"
#include "apppaths.h"
#include "exportsettingpage.h"
#include "exporttemplatepage.h"
#include "exportwizard.h"
#include "ktablewidget.h"
#include "peerreaders.h"
#include "tablesource.h"
#include "testsupport.h"
#include "promptrecorder.h"
#include "userprompt.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

#include <csignal>

#include <sys/resource.h>

using namespace Qt::StringLiterals;

namespace {

// Returns each chosen row as "group/title", taken from columns 0 and 1, which is the form the
// tests compare against. Every row must have both items.
QStringList chosenTitles(const ETableWidget *list)
{
    QStringList out;
    for (int r = 0; r < list->rowCount(); ++r)
        out << list->item(r, 0)->text() + u"/"_s + list->item(r, 1)->text();
    return out;
}

// Returns the titles (column 1) of the rows hidden in a source list. The settings page hides a
// source row while that column is chosen.
QStringList hiddenRows(const ETableWidget *list)
{
    QStringList out;
    for (int r = 0; r < list->rowCount(); ++r) {
        if (list->isRowHidden(r))
            out << list->item(r, 1)->text();
    }
    return out;
}

// Returns the SHA-256 of the file's contents, or an empty array if it cannot be opened; equal
// hashes show a file was left alone.
QByteArray fileHash(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)
                                          : QByteArray();
}

// Returns true only when the file opened and every byte of content was written.
bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// Drops the payload on a list's viewport as the mouse would.
bool drop(ETableWidget *target, QMimeData *data)
{
    QWidget *viewport = target->viewport();
    const QPoint at(10, 10);
    // Enter, move and drop are sent in the order a real drag produces them, all at the same point
    // with a copy action.
    QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    QDropEvent dropEvent(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &dropEvent);
    return dropEvent.isAccepted();
}

} // namespace

// QtTest runs the slots in the order they are declared and calls init() before each one. All slots
// share the page computed once in initTestCase() and the temporary directory, so files written by
// one slot stay there for the ones after it.
class TestExportWizard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void everyTemplateWritten();
    void savedTemplateAppliedAgain();
    void backAndForthKeepsOrder();
    void buttonsMoveColumns();
    void dragAndDrop();
    void noColumnsChosen();
    void destinationQuestions();
    void failedSaveKeepsOldFile_data();
    void failedSaveKeepsOldFile();
    void batchPageOpensWizard();
    void settingsWhereTheApplicationKeepsThem();

private:
    // Walks pages 0 to 2 with a destination, title and template.
    void walkToColumns(ExportWizard &wizard, const QString &file, int templateIndex, const QString *title = nullptr);
    // Clicks Finish and reports success only if the wizard closed with Accepted; a failed save
    // leaves it open on the ready page.
    bool finish(ExportWizard &wizard);

    // Created in initTestCase() after the extension columns are registered, and reset in
    // cleanupTestCase().
    std::unique_ptr<BatchCalcWid> m_page;
    // Every export of every slot is written here.
    QTemporaryDir m_dir;
};

void TestExportWizard::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const QString missing = peerreaders::missingReaders();
    QVERIFY2(missing.isEmpty(), qPrintable(missing));
    QCoreApplication::setApplicationName(u"Varo个人所得税计算器"_s);

    // A payroll with two extension columns, computed by the batch page.
    ColumnGroup *ext = ColumnRegistry::instance()->inputGroup(ColumnRegistry::ExtensionGroup);
    // Both extension columns are registered before the page is built, so the page and every wizard
    // see eight input columns.
    ext->addColumn(u"部门"_s, ColumnDef::Input, 6, 90);
    ext->addColumn(u"补贴"_s, ColumnDef::Input, 7, 80);
    m_page = std::make_unique<BatchCalcWid>();
    KTableWidget *input = m_page->inputTable();
    const int people = 12;
    input->setRows(BatchCalcWid::HeaderRows + people);
    for (int i = 0; i < people; ++i) {
        // Row i=0 reads 1001, 员工0, 3000.00, 500, 24000, 800, 研发部, 1,200. Bonus goes only to every
        // third person, annuity only to every fourth, and the department alternates. Empty texts
        // are skipped at the next step, so those cells stay absent.
        const QString cells[] = {u"%1"_s.arg(1001 + i), u"员工%1"_s.arg(i), QString::number(3000 + i * 1537.25, 'f', 2),
                                 u"500"_s, i % 3 ? QString() : u"24000"_s, i % 4 ? QString() : u"800"_s,
                                 i % 2 ? u"销售部"_s : u"研发部"_s, u"1,200"_s};
        for (int c = 0; c < 8; ++c) {
            if (!cells[c].isEmpty())
                input->setItem(BatchCalcWid::HeaderRows + i, c, new QTableWidgetItem(cells[c]));
        }
    }
    // One gross wage that is not a number: the page computes it as 0 and
    // the export writes the text as it stands.
    input->item(BatchCalcWid::HeaderRows + 5, 2)->setText(u"待定"_s);
    m_page->inputChanged();
    // A recorder is in place while the page computes, so any prompt raised during calc() is
    // recorded.
    Prompts prompts;
    m_page->calc();
    QTRY_COMPARE_WITH_TIMEOUT(m_page->dataState(), int(BatchCalcWid::Calculated), 30000);
}

void TestExportWizard::cleanupTestCase()
{
    // The page is destroyed here, while the application is still running.
    m_page.reset();
}

void TestExportWizard::init()
{
    // Removes the export settings file, so every slot starts with no remembered template. The
    // lastSet() and file-existence checks depend on this.
    QFile::remove(AppPaths::settingsFile(u"exportset.ini"_s));
}

// A failed QCOMPARE here returns only from this helper. Callers that must stop after a failure
// check QTest::currentTestFailed().
void TestExportWizard::walkToColumns(ExportWizard &wizard, const QString &file, int templateIndex, const QString *title)
{
    wizard.show();
    QCOMPARE(wizard.currentId(), int(ExportWizard::FilePage));
    auto *filePage = static_cast<ExportFilePage *>(wizard.page(ExportWizard::FilePage));
    QCOMPARE(filePage->fileEdit()->text(), u"请选择结果存储文件。"_s);
    filePage->fileEdit()->setText(file);
    wizard.next();
    QCOMPARE(wizard.currentId(), int(ExportWizard::TemplatePage));
    auto *templatePage = static_cast<ExportTemplatePage *>(wizard.page(ExportWizard::TemplatePage));
    // The title proposed is the file's complete base name: "2012年3月.xls" becomes "2012年3月".
    QCOMPARE(templatePage->titleEdit()->text(), QFileInfo(file).completeBaseName());
    if (title) {
        // Typed over the proposed title, as the keyboard would.
        QLineEdit *edit = templatePage->titleEdit();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        // After selectAll and Backspace clear the field, one key event with key code 0 carries the
        // whole title as its text.
        QKeyEvent typed(QEvent::KeyPress, 0, Qt::NoModifier, *title);
        QApplication::sendEvent(edit, &typed);
    }
    templatePage->templateBox()->setCurrentIndex(templateIndex);
    wizard.next();
    QCOMPARE(wizard.currentId(), int(ExportWizard::SettingPage));
}

bool TestExportWizard::finish(ExportWizard &wizard)
{
    wizard.button(QWizard::FinishButton)->click();
    return !wizard.isVisible() && wizard.result() == QDialog::Accepted;
}

void TestExportWizard::everyTemplateWritten()
{
    struct Case
    {
        int templateIndex;
        QString file;
        QString title; // typed over the file's name; "-" keeps the name
        // The expected number of rows in the chosen list once the template is applied and any
        // hand-picked columns are added.
        int columns;
    };
    // Template 2 chooses 23 results plus 2 extension columns, giving 25. Template 1 chooses 23 and
    // template 0 chooses 6. Template 3 starts empty and gets 4 added by hand. The padded title is
    // expected back trimmed, and the empty title writes no title rows.
    const std::vector<Case> cases{{2, u"2012年3月.xls"_s, u"-"_s, 25},
                                  {1, u"results.xlsx"_s, u" 三月工资 "_s, 23},
                                  {0, u"source.XLSX"_s, QString(), 6},
                                  {3, u"custom.xls"_s, u"自定义"_s, 4}};
    QStringList files;
    // Sources and layouts stay alive after the loop, because each layout is given a pointer to its
    // source and the LibreOffice checks at the end use them again.
    std::vector<std::unique_ptr<TableSource>> sources;
    std::vector<std::unique_ptr<ExportLayout>> layouts;
    for (const Case &c : cases) {
        Prompts prompts;
        ExportWizard wizard(m_page->inputTable(), m_page->resultTable());
        const QString path = m_dir.filePath(c.file);
        walkToColumns(wizard, path, c.templateIndex, c.title == u"-"_s ? nullptr : &c.title);
        auto *setting = static_cast<ExportSettingPage *>(wizard.page(ExportWizard::SettingPage));
        if (c.templateIndex == 2) {
            // The 23 results, then both extension columns, hidden in the input list.
            const QStringList chosen = chosenTitles(setting->chosenList());
            QCOMPARE(chosen.first(), u"基础信息/编码"_s);
            // Positions 22 to 24 hold the last result column followed by both extension columns.
            QCOMPARE(chosen.mid(22), QStringList({u"备注/计算过程"_s, u"扩展信息/部门"_s, u"扩展信息/补贴"_s}));
            QCOMPARE(hiddenRows(setting->inputList()), QStringList({u"部门"_s, u"补贴"_s}));
            QCOMPARE(hiddenRows(setting->resultList()).size(), 23);
        }
        if (c.templateIndex == 3) {
            QCOMPARE(setting->chosenList()->rowCount(), 0);
            // Each selectRow followed by an add appends one column: two results and two inputs,
            // four in all.
            setting->resultList()->selectRow(1);
            setting->addOriginalResult();
            setting->resultList()->selectRow(3);
            setting->addOriginalResult();
            setting->inputList()->selectRow(2);
            setting->addOriginalBase();
            setting->inputList()->selectRow(6);
            setting->addOriginalBase();
        }
        QCOMPARE(setting->chosenList()->rowCount(), c.columns);
        wizard.next();
        QCOMPARE(wizard.currentId(), int(ExportWizard::ReadyPage));
        auto *ready = static_cast<ExportReadyPage *>(wizard.page(ExportWizard::ReadyPage));
        const QString expectedTitle = c.title == u"-"_s ? QFileInfo(c.file).completeBaseName() : c.title.trimmed();
        QCOMPARE(wizard.resultTitle(), expectedTitle);
        // The preview shows what will be written: title, headers, the rows
        // of the result table and its total row.
        QTableView *preview = ready->preview();
        const int headerRow = expectedTitle.isEmpty() ? 0 : 3;
        // Title rows, two header rows, then the result table's rows less two. With a title and 16
        // result rows, that is 3 + 2 + 14 = 19.
        QCOMPARE(preview->model()->rowCount(), headerRow + 2 + m_page->resultTable()->rowCount() - 2);
        QCOMPARE(preview->model()->columnCount(), c.columns);
        if (!expectedTitle.isEmpty()) {
            QCOMPARE(preview->model()->index(1, 0).data().toString(), expectedTitle);
            QCOMPARE(preview->columnSpan(1, 0), c.columns);
        }
        QCOMPARE(preview->model()->headerData(0, Qt::Horizontal).toString(), u"A"_s);
        if (c.templateIndex == 1)
            QCOMPARE(preview->columnSpan(headerRow, 5), 7); // 月应发工资
        QCOMPARE(preview->columnWidth(0), int(wizard.chosenColumns().front()->width));

        QVERIFY(finish(wizard));
        QCOMPARE(prompts.texts(), QStringList{u"导出成功"_s});
        QCOMPARE(prompts.shown.last().informativeText, u"已成功将计算数据导出到文件：\n"_s + path);
        // Only a finished export remembers its template index as lastSet.
        QCOMPARE(ExportTemplates(AppPaths::settingsFile(u"exportset.ini"_s)).lastSet(), c.templateIndex);

        sources.push_back(std::make_unique<TableSource>(m_page->inputTable(), m_page->resultTable()));
        layouts.push_back(std::make_unique<ExportLayout>(wizard.chosenColumns(), expectedTitle, sources.back().get()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // xlsx files begin with the ZIP signature "PK" and xls files with the compound-file bytes
        // D0 CF. The comparison ignores case, so source.XLSX is checked as xlsx.
        QCOMPARE(file.read(2), c.file.endsWith(u"xlsx"_s, Qt::CaseInsensitive) ? QByteArray("PK") : QByteArray("\xD0\xCF"));
        exportcheck::checkPeer(path, *layouts.back());
        // The loop stops here, because the sum check and the LibreOffice check below rely on every
        // file having been written and recorded.
        if (QTest::currentTestFailed())
            return;
        files << path;
    }
    // The page's own figures: the total row's tax is the engine's sum.
    const ExportLayout &all = *layouts.front();
    const QJsonArray cells = peerreaders::peerRead(files.front()).value(u"sheets"_s).toArray()[0].toObject().value(u"cells"_s).toArray();
    double sum = 0, total = -1;
    for (const QJsonValue &v : cells) {
        const QJsonObject c = v.toObject();
        // Only column 3 is counted, from the first data row on; the total row's value is kept
        // apart from the sum of the rows above it.
        if (c.value(u"c"_s).toInt() != 3 || c.value(u"r"_s).toInt() < all.firstDataRow())
            continue;
        if (c.value(u"r"_s).toInt() == all.totalRow())
            total = c.value(u"num"_s).toDouble();
        else
            sum += c.value(u"num"_s).toDouble();
    }
    // Both sides are rounded to fen before comparing, so floating-point drift in the summed
    // doubles cannot fail the check.
    QCOMPARE(qRound64(sum * 100), qRound64(total * 100));
    QVERIFY(total > 0);

    // LibreOffice renders each file to CSV; the results are keyed by each file's base name.
    const auto shown = peerreaders::libreOfficeCsv(files, m_dir.path());
    for (std::size_t i = 0; i < layouts.size(); ++i) {
        const QString base = QFileInfo(files[int(i)]).completeBaseName();
        // The key is checked before at() is called, so a missing rendering fails with the base
        // name shown instead of throwing.
        QVERIFY2(shown.count(base), qPrintable(base));
        exportcheck::checkShown(shown.at(base), *layouts[i]);
        if (QTest::currentTestFailed())
            return;
    }
}

void TestExportWizard::savedTemplateAppliedAgain()
{
    QStringList chosen;
    // Clears the chosen list, takes the given result rows in the given order, then saves the
    // choice as a template under name. The titles chosen are left in chosen.
    const auto exportWith = [&](int templateIndex, const std::vector<int> &resultRows, const QString &name) {
        Prompts prompts;
        ExportWizard wizard(m_page->inputTable(), m_page->resultTable());
        walkToColumns(wizard, m_dir.filePath(u"saved.xlsx"_s), templateIndex);
        auto *setting = static_cast<ExportSettingPage *>(wizard.page(ExportWizard::SettingPage));
        if (!resultRows.empty()) {
            setting->removeSelectedAll();
            setting->chosenList()->takeRows(setting->resultList(), resultRows);
        }
        chosen = chosenTitles(setting->chosenList());
        wizard.next();
        auto *ready = static_cast<ExportReadyPage *>(wizard.page(ExportWizard::ReadyPage));
        // The name edit appears only once the save box is checked.
        QVERIFY(ready->nameEdit()->isHidden());
        ready->saveBox()->setChecked(true);
        QVERIFY(!ready->nameEdit()->isHidden());
        ready->nameEdit()->setText(name);
        QVERIFY(finish(wizard));
    };
    exportWith(3, {9, 1, 0, 22}, u"申报"_s);
    const QStringList longer = chosen;
    QVERIFY(!QTest::currentTestFailed());
    // Saving again under the same name, this time with two columns.
    exportWith(3, {2, 3}, u"申报"_s);
    QVERIFY(!QTest::currentTestFailed());

    // The template page lists it after the built-in ones and preselects the
    // template of the last export; the shorter save kept the earlier tail.
    Prompts prompts;
    ExportWizard wizard(m_page->inputTable(), m_page->resultTable());
    auto *templatePage = static_cast<ExportTemplatePage *>(wizard.page(ExportWizard::TemplatePage));
    QCOMPARE(templatePage->templateBox()->itemText(4), u"申报"_s);
    // The template of the last export (3) is preselected, not the saved one at index 4.
    QCOMPARE(templatePage->templateBox()->currentIndex(), 3);
    walkToColumns(wizard, m_dir.filePath(u"again.xls"_s), 4);
    auto *setting = static_cast<ExportSettingPage *>(wizard.page(ExportWizard::SettingPage));
    // The first save was rows 9, 1, 0, 22 and the second was rows 2, 3. The stored list now starts
    // with the two new columns and keeps the earlier rows 0 and 22 after them.
    QCOMPARE(chosenTitles(setting->chosenList()), QStringList({u"小计/应发数"_s, u"小计/个人所得税"_s}) + longer.mid(2));
}

void TestExportWizard::backAndForthKeepsOrder()
{
    Prompts prompts;
    ExportWizard wizard(m_page->inputTable(), m_page->resultTable());
    walkToColumns(wizard, m_dir.filePath(u"order.xls"_s), 1);
    auto *setting = static_cast<ExportSettingPage *>(wizard.page(ExportWizard::SettingPage));
    // The user's own order: all out, then three results in reverse.
    setting->removeSelectedAll();
    // Rows are appended in the listed order (22, 8, 1), not in the order of the source list.
    setting->chosenList()->takeRows(setting->resultList(), {22, 8, 1});
    const QStringList mine = chosenTitles(setting->chosenList());
    QCOMPARE(mine, QStringList({u"备注/计算过程"_s, u"月应发工资/个人所得税"_s, u"基础信息/姓名"_s}));

    wizard.next();
    wizard.back();
    QCOMPARE(chosenTitles(setting->chosenList()), mine);
    wizard.back();
    // Going back to the template page and forward with the same template keeps the user's order.
    wizard.next(); // the same template again
    QCOMPARE(chosenTitles(setting->chosenList()), mine);
    wizard.next();
    QCOMPARE(wizard.chosenColumns().size(), std::size_t(3));

    wizard.back();
    wizard.back();
    static_cast<ExportTemplatePage *>(wizard.page(ExportWizard::TemplatePage))->templateBox()->setCurrentIndex(0);
    // Template 0 chooses six columns, none from the result list, so no result row stays hidden.
    wizard.next(); // another template rebuilds the list
    QCOMPARE(setting->chosenList()->rowCount(), 6);
    QCOMPARE(hiddenRows(setting->resultList()), QStringList());
}

void TestExportWizard::buttonsMoveColumns()
{
    Prompts prompts;
    ExportWizard wizard(m_page->inputTable(), m_page->resultTable());
    walkToColumns(wizard, m_dir.filePath(u"buttons.xls"_s), 3);
    auto *setting = static_cast<ExportSettingPage *>(wizard.page(ExportWizard::SettingPage));
    // Adds the six base inputs and the two extension columns, eight in all. The second click finds
    // every input row already taken and adds no duplicates.
    setting->findChild<QPushButton *>(u"addBaseAllButton"_s)->click();
    QCOMPARE(setting->chosenList()->rowCount(), 8);
    setting->findChild<QPushButton *>(u"addBaseAllButton"_s)->click(); // nothing left to add
    QCOMPARE(setting->chosenList()->rowCount(), 8);
    setting->findChild<QPushButton *>(u"addResultAllButton"_s)->click();
    // All 23 results after the 8 inputs give 31.
    QCOMPARE(setting->chosenList()->rowCount(), 31);

    // Removing a result column shows it again at its own place.
    setting->chosenList()->selectRow(8 + 13);
    setting->findChild<QPushButton *>(u"removeButton"_s)->click();
    QCOMPARE(setting->chosenList()->rowCount(), 30);
    QVERIFY(!setting->resultList()->isRowHidden(13));
    QCOMPARE(setting->resultList()->item(13, 0)->text(), u"年终奖金"_s);
    QCOMPARE(hiddenRows(setting->resultList()).size(), 22);

    // Remove all empties the chosen list and unhides every row in both source lists.
    setting->findChild<QPushButton *>(u"removeAllButton"_s)->click();
    QCOMPARE(setting->chosenList()->rowCount(), 0);
    QCOMPARE(hiddenRows(setting->inputList()), QStringList());
    QCOMPARE(hiddenRows(setting->resultList()), QStringList());
}

void TestExportWizard::dragAndDrop()
{
    Prompts prompts;
    ExportWizard wizard(m_page->inputTable(), m_page->resultTable());
    walkToColumns(wizard, m_dir.filePath(u"drag.xls"_s), 3);
    auto *setting = static_cast<ExportSettingPage *>(wizard.page(ExportWizard::SettingPage));
    QTest::qWait(20); // the source lists refuse drops from now on
    ETableWidget *results = setting->resultList();
    ETableWidget *chosen = setting->chosenList();

    // Three rows, one of them twice among the items: the payload names the
    // list by its full 64-bit identity and each row once.
    const QList<QTableWidgetItem *> items{results->item(8, 0), results->item(8, 1), results->item(2, 1), results->item(14, 0)};
    std::unique_ptr<QMimeData> data(results->mimeData(items));
    QCOMPARE(data->formats(), QStringList{ETableWidget::MimeType});
    // The payload is the list's identity as a quint64, a quint32 row count, then one qint32 per
    // row, with nothing after.
    QDataStream in(data->data(ETableWidget::MimeType));
    quint64 identity = 0;
    quint32 count = 0;
    qint32 a = 0, b = 0, c = 0;
    in >> identity >> count >> a >> b >> c;
    QCOMPARE(identity, quint64(quintptr(results)));
    QCOMPARE(count, 3u);
    QCOMPARE(QList<int>({a, b, c}), QList<int>({8, 2, 14}));
    QVERIFY(in.atEnd());

    QVERIFY(drop(chosen, data.get()));
    // Dropped rows are appended in payload order, and the source rows they came from are hidden.
    QCOMPARE(chosenTitles(chosen), QStringList({u"月应发工资/个人所得税"_s, u"小计/应发数"_s, u"年终奖金/实发数"_s}));
    QCOMPARE(hiddenRows(results), QStringList({u"应发数"_s, u"个人所得税"_s, u"实发数"_s}));

    // Dropping the same rows again takes nothing twice.
    drop(chosen, data.get());
    QCOMPARE(chosen->rowCount(), 3);

    // Onto a source list, text from elsewhere, or from a list gone since: refused.
    std::unique_ptr<QMimeData> more(results->mimeData({results->item(0, 0)}));
    // Drops onto either source list are refused, and the input list hides nothing.
    QVERIFY(!drop(setting->inputList(), more.get()));
    QVERIFY(!drop(results, more.get()));
    QCOMPARE(hiddenRows(setting->inputList()), QStringList());
    QMimeData text;
    text.setText(u"编码"_s);
    // Plain text is refused, since it lacks ETableWidget::MimeType.
    QVERIFY(!drop(chosen, &text));
    QByteArray stale;
    {
        // This list is destroyed once its payload is built, so the stored identity names no list
        // that is still alive.
        ETableWidget gone;
        gone.addColumnRow(ExportTemplates::resultColumns()[0]);
        std::unique_ptr<QMimeData> payload(gone.mimeData({gone.item(0, 0)}));
        stale = payload->data(ETableWidget::MimeType);
    }
    QMimeData orphan;
    orphan.setData(ETableWidget::MimeType, stale);
    QVERIFY(!drop(chosen, &orphan));
    QMimeData damaged;
    // Thirteen bytes hold the 8-byte identity, the 4-byte count and 1 byte of the first row, which
    // is an incomplete stream.
    damaged.setData(ETableWidget::MimeType, data->data(ETableWidget::MimeType).left(13));
    QVERIFY(!drop(chosen, &damaged));
    QCOMPARE(chosen->rowCount(), 3);
    // An empty item list produces a payload with no formats at all.
    std::unique_ptr<QMimeData> none(results->mimeData({}));
    QVERIFY(none->formats().isEmpty());

    wizard.next();
    QCOMPARE(wizard.chosenColumns().size(), std::size_t(3));
}

void TestExportWizard::noColumnsChosen()
{
    Prompts prompts;
    ExportWizard wizard(m_page->inputTable(), m_page->resultTable());
    walkToColumns(wizard, m_dir.filePath(u"none.xls"_s), 3);
    // Next with an empty chosen list stays on the settings page and raises exactly one warning.
    // Its title is the application name set in initTestCase().
    wizard.next();
    QCOMPARE(wizard.currentId(), int(ExportWizard::SettingPage));
    QCOMPARE(prompts.shown.size(), 1);
    QCOMPARE(prompts.shown[0].text, u"没有要导出的列！"_s);
    QCOMPARE(prompts.shown[0].informativeText, u"对不起，请选择要导出的列。"_s);
    QCOMPARE(prompts.shown[0].icon, QMessageBox::Warning);
    QCOMPARE(prompts.shown[0].title, u"Varo个人所得税计算器"_s);
}

void TestExportWizard::destinationQuestions()
{
    const QString path = m_dir.filePath(u"existing.xlsx"_s);
    // The file exists but is not a workbook, so the hash shows whether anything touched it.
    QVERIFY(writeFile(path, "an earlier export"));
    const QByteArray before = fileHash(path);
    Prompts prompts;
    ExportWizard wizard(m_page->inputTable(), m_page->resultTable());
    wizard.show();
    auto *filePage = static_cast<ExportFilePage *>(wizard.page(ExportWizard::FilePage));

    // No file chosen: the placeholder or nothing.
    for (const QString &text : {u"请选择结果存储文件。"_s, QString()}) {
        filePage->fileEdit()->setText(text);
        wizard.next();
        QCOMPARE(wizard.currentId(), int(ExportWizard::FilePage));
        QCOMPARE(prompts.shown.last().text, u"错误"_s);
        QCOMPARE(prompts.shown.last().informativeText, u"请选择或命名一个结果存储文件。"_s);
    }

    // The file dialog fills the line edit.
    UserPrompt::FileRequest asked;
    // The dialog is replaced by a handler that records the request and returns path; it is emptied
    // right after the click.
    UserPrompt::setFileHandler([&](QWidget *, const UserPrompt::FileRequest &r) {
        asked = r;
        return path;
    });
    QTest::mousePress(filePage->findChild<QToolButton *>(u"browseButton"_s), Qt::LeftButton);
    QTest::mouseRelease(filePage->findChild<QToolButton *>(u"browseButton"_s), Qt::LeftButton);
    UserPrompt::setFileHandler({});
    QCOMPARE(filePage->fileEdit()->text(), path);
    QVERIFY(asked.save);
    QCOMPARE(asked.caption, u"选择存储文件"_s);
    QCOMPARE(asked.filter, u"导出文件 (*.xls *.xlsx)"_s);
    // The save dialog opens in the home directory.
    QCOMPARE(asked.directory, QDir::homePath());

    // No keeps the file and the page; yes goes on and still deletes nothing.
    prompts.answers << QMessageBox::No;
    wizard.next();
    QCOMPARE(wizard.currentId(), int(ExportWizard::FilePage));
    QCOMPARE(prompts.shown.last().text, u"文件已存在，是否覆盖？"_s);
    QCOMPARE(prompts.shown.last().informativeText, u"选择是将清除已存在的文件内容。"_s);
    QCOMPARE(prompts.shown.last().defaultButton, QMessageBox::Yes);
    QCOMPARE(fileHash(path), before);
    // The next attempt moves on to the template page, yet the hash is unchanged: the old file is
    // kept until Finish writes the new one.
    wizard.next();
    QCOMPARE(wizard.currentId(), int(ExportWizard::TemplatePage));
    QCOMPARE(fileHash(path), before);

    // Cancelling now leaves the old file; finishing replaces it.
    wizard.next();
    wizard.next();
    QVERIFY(finish(wizard));
    QVERIFY(fileHash(path) != before);
    auto book = workbook::createBook(path);
    QVERIFY(book->load(path));
    // The title written is the base name, "existing".
    QCOMPARE(book->getSheet(0)->readStr(1, 0), u"existing"_s);
}

void TestExportWizard::failedSaveKeepsOldFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("xls") << u"full.xls"_s;
    QTest::newRow("xlsx") << u"full.xlsx"_s;
}

// The full disk is simulated with a file-size limit; the old file, the prompt and the retry are
// then checked in turn.
void TestExportWizard::failedSaveKeepsOldFile()
{
    // A full disk half way through the file: the old export stays, the user
    // is told and stays on the page; freed space and "执行" again succeed.
    QFETCH(QString, name);
    const QString path = m_dir.filePath(name);
    QVERIFY(writeFile(path, "an earlier export"));
    const QByteArray before = fileHash(path);
    Prompts prompts;
    ExportWizard wizard(m_page->inputTable(), m_page->resultTable());
    walkToColumns(wizard, path, 2);
    wizard.next();

    rlimit saved{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    // The soft file-size limit of 2048 bytes makes writes past that size fail. SIGXFSZ is ignored
    // so the process is not killed, and the write returns an error instead.
    small.rlim_cur = 2048;
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool finished = finish(wizard);
    // The limit and the handler are restored before any check, because a failing QVERIFY returns
    // at once and would otherwise leave the small limit in place.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    QVERIFY(!finished);
    QVERIFY(wizard.isVisible());
    QCOMPARE(wizard.currentId(), int(ExportWizard::ReadyPage));
    QCOMPARE(fileHash(path), before);
    // No hidden file named after the target, such as .full.xlsx with a suffix, is left behind in
    // the directory.
    QCOMPARE(QDir(m_dir.path()).entryList({u".%1*"_s.arg(name)}, QDir::Files | QDir::Hidden), QStringList());
    const UserPrompt::Message failed = prompts.shown.last();
    QCOMPARE(failed.text, u"导出失败"_s);
    QCOMPARE(failed.icon, QMessageBox::Warning);
    QVERIFY(failed.informativeText.startsWith(u"请关闭打开该文件的程序，重新【执行】导出：\n"_s + path + u"\n"_s));
    QVERIFY(!QFile::exists(AppPaths::settingsFile(u"exportset.ini"_s))); // nothing remembered of a failed export

    // With the limit restored, Finish on the same ready page writes the file.
    QVERIFY(finish(wizard));
    QCOMPARE(prompts.shown.last().text, u"导出成功"_s);
    QVERIFY(fileHash(path) != before);
}

void TestExportWizard::batchPageOpensWizard()
{
    // "导出" on the calculated page opens the wizard modally; cancelling it
    // writes nothing.
    ExportWizard::install();
    bool opened = false;
    // The zero timer fires inside the modal loop that exportResult() runs, so the active modal
    // widget is the wizard. reject() closes it and lets exportResult() return.
    QTimer::singleShot(0, [&] {
        auto *wizard = qobject_cast<ExportWizard *>(QApplication::activeModalWidget());
        opened = wizard && wizard->windowTitle() == u"导出结果向导"_s && wizard->currentId() == ExportWizard::FilePage
                 && wizard->minimumSize() == QSize(800, 600);
        if (wizard) {
            QTest::keyClick(wizard, Qt::Key_Escape); // does nothing
            opened = opened && wizard->isVisible();
            wizard->reject();
        }
    });
    m_page->exportResult();
    BatchCalcWid::setExportAction({});
    QVERIFY(opened);
    // A cancelled export leaves no settings file.
    QVERIFY(!QFile::exists(AppPaths::settingsFile(u"exportset.ini"_s)));
}

void TestExportWizard::settingsWhereTheApplicationKeepsThem()
{
    const QString ini = m_dir.filePath(u"config/exportset.ini"_s);
    QVERIFY(QDir().mkpath(QFileInfo(ini).path()));
    // The settings path is redirected for this wizard only and set back to empty afterwards; the
    // saved template index is then read from the redirected file.
    ExportWizard::setSettingsPath(ini);
    {
        Prompts prompts;
        ExportWizard wizard(m_page->inputTable(), m_page->resultTable());
        walkToColumns(wizard, m_dir.filePath(u"elsewhere.xlsx"_s), 1);
        wizard.next();
        QVERIFY(finish(wizard));
    }
    ExportWizard::setSettingsPath({});
    QCOMPARE(ExportTemplates(ini).lastSet(), 1);
    // Nothing was written under the relative name in the working directory.
    QVERIFY(!QFile::exists(u"exportset.ini"_s));
}

VARO_TEST_MAIN(TestExportWizard)
#include "tst_exportwizard.moc"
