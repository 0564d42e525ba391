/*
 * Runs one batch calculation end to end without widgets. It resolves the import set and export
 * template from the settings files, checks the output folder, loads the input workbook and imports
 * the chosen sheet's rows. It then computes them in a BatchRun, writes the result through
 * ResultExport and, if asked, records history. run() fills m_summary as it goes and times each
 * step with one clock that is restarted after every step. Every early return goes through fail(),
 * which keeps the message in m_error. The registry's extension column group is global state that
 * run() rebuilds before computing.
 */
#include "batchcommand.h"

#include "apppaths.h"
#include "batchrun.h"
#include "celltype.h"
#include "checkedrows.h"
#include "columnregistry.h"
#include "historyfiles.h"
#include "historyindex.h"
#include "importset.h"
#include "payrollimport.h"
#include "resultexport.h"
#include "sheetgrid.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Step names as the summary gives them.
const QString StepRead = u"read"_s;
const QString StepImport = u"import"_s;
const QString StepCalculate = u"calculate"_s;
const QString StepWrite = u"write"_s;
const QString StepHistory = u"history"_s;

// Any problem other than OutOfRange is reported as not a number.
QString problemText(MoneyParse problem)
{
    return problem == MoneyParse::OutOfRange ? u"金额超出范围"_s : u"不是数字"_s;
}

// The extension columns of the imported payroll become the catalogue's
// extension group, as the import wizard makes them for the batch page, so
// that the run and the "全部薪酬列" template see them.
void setExtensionColumns(const PayrollRows &rows)
{
    // The extension group is shared by the whole program, so its columns are cleared and rebuilt
    // from the titles past the base columns; otherwise a previous payroll's extension columns
    // would stay. Column numbers count on from the group's firstColumn: with firstColumn 40 and
    // two extra titles they get 40 and 41.
    ColumnGroup *extension = ColumnRegistry::instance()->inputGroup(ColumnRegistry::ExtensionGroup);
    extension->columns.clear();
    const QStringList titles = rows.columnTitles().mid(rows.baseColumnCount());
    for (int k = 0; k < titles.size(); ++k)
        extension->addColumn(titles[k], ColumnDef::Input, quint16(extension->firstColumn + k), 110);
}

} // namespace

BatchCommand::BatchCommand(BatchOptions options)
    : m_options(std::move(options))
{
}

QString BatchCommand::settingsFile(const QString &name)
{
    return AppPaths::settingsDirFor(AppPaths::programDir()) + u'/' + name;
}

bool BatchCommand::fail(const QString &message)
{
    m_error = message;
    return false;
}

void BatchCommand::report(const QString &step, double done) const
{
    if (m_progress)
        m_progress(step, done);
}

bool BatchCommand::run()
{
    const BatchOptions &o = m_options;
    // Reset so that a second run() keeps no skipped rows or steps from the first.
    m_summary = {};
    m_summary.input = o.input;
    m_summary.output = o.output;
    m_summary.importSet = o.importSet;
    // The exemption is held in fen; the summary gives yuan, so 350000 becomes 3500.
    m_summary.exemption = int(o.exemption / 100);

    // Everything the options name is checked before the input is read, so a
    // mistyped name costs nothing on a large payroll.
    const ImportSetStore sets(settingsFile(u"importset.ini"_s), 0);
    // A saved set is loaded by its 1-based number, hence the +1. A saved set wins over the
    // built-in standard set of the same name, because it is looked up first.
    const int setIndex = int(sets.setNames().indexOf(o.importSet));
    ImportSet set;
    if (setIndex >= 0)
        set = *sets.load(setIndex + 1);
    else if (o.importSet == ImportSetStore::StandardSetName)
        set = ImportSetStore::standardSet();
    else
        return fail(u"没有名为“%1”的导入设定。"_s.arg(o.importSet));
    // Only the overrides that were given replace the set's range; the rest keep the set's values.
    if (o.first)
        set.range.first = *o.first;
    if (o.last)
        set.range.last = *o.last;
    if (o.titleRow)
        set.range.title = *o.titleRow;

    const QString exportSettings = settingsFile(u"exportset.ini"_s);
    QString message;
    // A negative index means no template matched, and message says why. The resolved template name
    // goes into the summary.
    const int templ = ResultExport::findTemplate(exportSettings, o.exportTemplate, &m_summary.exportTemplate,
                                                 &message);
    if (templ < 0)
        return fail(message);

    // Only the folder must exist; OUTPUT itself may be new.
    const QFileInfo output(o.output);
    if (!output.absoluteDir().exists())
        return fail(u"输出文件夹“%1”不存在。"_s.arg(output.absolutePath()));

    QElapsedTimer clock;
    clock.start();
    // Read progress arrives as 0 to 100 and is passed on as 0 to 1. The callback always returns
    // true, so loading is never cancelled.
    LoadedWorkbook book = loadWorkbook(o.input, [&](int percent, const QString &) {
        report(StepRead, percent / 100.0);
        return true;
    });
    if (book.status != LoadedWorkbook::Ok) {
        // The loader's detail is shown when it has one, else its general message.
        return fail(u"无法读取输入文件“%1”：%2"_s.arg(o.input, book.detail.isEmpty() ? book.message
                                                                                    : book.detail));
    }
    int sheetIndex = set.sheetNO;
    if (o.sheet) {
        bool isNumber = false;
        // A number picks sheet number − 1, so --sheet 2 gives index 1, and --sheet 0 fails. Any
        // text that parses as a number is never looked up as a name. For a name the loop keeps
        // going, so the last sheet of that name wins.
        const int number = o.sheet->toInt(&isNumber);
        sheetIndex = isNumber ? number - 1 : -1;
        for (size_t i = 0; !isNumber && i < book.sheets.size(); ++i) {
            if (book.sheets[i]->name() == *o.sheet)
                sheetIndex = int(i);
        }
        if (sheetIndex < 0 || size_t(sheetIndex) >= book.sheets.size())
            return fail(u"输入文件没有工作表“%1”。"_s.arg(*o.sheet));
    } else if (sheetIndex < 0 || size_t(sheetIndex) >= book.sheets.size()) {
        return fail(u"输入文件没有第 %1 个工作表。"_s.arg(sheetIndex + 1));
    }
    // restart() returns the milliseconds since the last restart, so each step is timed from the
    // end of the one before.
    m_summary.steps.append({StepRead, clock.restart() / 1000.0});

    const SheetGrid &grid = *book.sheets[size_t(sheetIndex)];
    PayrollRows rows;
    const MappedColumns mapped = MappedColumns::fromRules(set.rules, rows.baseColumnCount());
    if (!mapped.hasKeyColumn())
        return fail(u"导入设定“%1”没有【编码】和【姓名】列。"_s.arg(o.importSet));
    // Checking fills the first 80 % of the import's progress, and copying into rows fills the last
    // 20 %.
    CheckedTable checked = checkRows(grid, set.range, mapped, [&](double done) {
        report(StepImport, done * 0.8);
    });
    importRows(checked, mapped, rows, ImportMode::Overwrite, set.mappedWidths(),
               [&](double done) { report(StepImport, 0.8 + done * 0.2); });
    // Source row of every imported row, and the rows left out, by the
    // import's own rule: neither code nor name.
    const int firstRow = set.range.rowsIn(grid.rowCount()).first;
    book.sheets.clear(); // the grids are no longer needed
    // A column the set does not map gives −1 and counts as empty for every row.
    const int codeColumn = int(mapped.baseColumns.indexOf(FieldCode));
    const int nameColumn = int(mapped.baseColumns.indexOf(FieldName));
    std::vector<int> sourceRow;
    sourceRow.reserve(size_t(rows.rowCount()));
    // Only kept rows are pushed, so entry k is the source row of imported row k, as long as
    // importRows leaves out exactly these rows.
    for (int h = 0; h < checked.rowCount(); ++h) {
        const bool noCode = codeColumn < 0 || checked.at(h, codeColumn).text.isEmpty();
        const bool noName = nameColumn < 0 || checked.at(h, nameColumn).text.isEmpty();
        if (noCode && noName)
            m_summary.skipped.append({firstRow + h, u"编码和姓名都为空"_s});
        else
            sourceRow.push_back(firstRow + h);
    }
    m_summary.rowsRead = checked.rowCount();
    checked = {}; // the imported rows hold what is still needed
    m_summary.steps.append({StepImport, clock.restart() / 1000.0});

    // Done before the BatchRun is built and asked for its input column count.
    setExtensionColumns(rows);
    BatchRun run(o.exemption);
    const int columns = run.inputColumnCount();
    // Each imported row goes to the run as texts for its first `columns` columns.
    for (int r = 0; r < rows.rowCount(); ++r) {
        QStringList cells;
        cells.reserve(columns);
        for (int c = 0; c < columns; ++c)
            cells.append(rows.cell(r, c).text);
        run.appendRow(cells);
    }
    report(StepCalculate, 0);
    run.computeAll();
    if (!run.isComplete())
        return fail(u"计算没有完成。"_s);
    for (const BatchRun::CellIssue &issue : run.cellIssues()) {
        // issue.row counts computed rows and is turned into the source row through sourceRow.
        // value() gives an empty title for a column past the known titles.
        m_summary.notNumbers.append({sourceRow[size_t(issue.row)], rows.columnTitles().value(issue.column),
                                     run.inputText(issue.row, issue.column), problemText(issue.problem)});
    }
    m_summary.rowsComputed = run.rowCount();
    // Totals come back in yuan and are rounded to whole fen, e.g. 1234.5 becomes 123450.
    m_summary.totalTaxFen = std::llround(run.totalTax() * 100);
    m_summary.totalNetFen = std::llround(run.totalNet() * 100);
    m_summary.steps.append({StepCalculate, clock.restart() / 1000.0});

    report(StepWrite, 0);
    // The export gets each input cell's original text and whether the import typed it as a number.
    const auto input = [&rows](int r, int c) {
        const CheckedCell &cell = rows.cell(r, c);
        return ResultExport::InputCell{cell.text, cell.type == NumberCell};
    };
    if (!ResultExport::write(exportSettings, templ, run, input, o.sheetTitle(), o.output, &message))
        return fail(u"无法写出输出文件“%1”：%2"_s.arg(o.output, message));
    m_summary.steps.append({StepWrite, clock.restart() / 1000.0});

    if (o.history) {
        const QDateTime now = QDateTime::currentDateTime();
        // An empty path means no history file could be claimed; the warning then names the
        // directory instead.
        const QString path = HistoryFiles::claimPath(HistoryFiles::directory(), u"bc"_s, now);
        // OUTPUT is written by now, so the run counts as done; the user
        // is still told that the history lacks it.
        if (!path.isEmpty() && run.writeHistory(path, HistoryFiles::timeText(now))) {
            // Keeps the newest twelve, as the batch page's list does.
            HistoryIndex().fill(HistoryFiles::directory(), u"*.bc"_s);
            m_summary.historyFile = path;
        } else {
            // run() still returns true here, because OUTPUT is written; only the warning is set.
            m_warning = u"结果已写入，但无法记入计算历史“%1”。"_s.arg(path.isEmpty() ? HistoryFiles::directory() : path);
        }
        // The history step is timed and listed only when history was asked for.
        m_summary.steps.append({StepHistory, clock.restart() / 1000.0});
    }
    return true;
}
