#include "resultexport.h"

#include "batchrun.h"
#include "exportlayout.h"
#include "exporttemplates.h"
#include "exportwriter.h"
#include "payrollsource.h"

using namespace Qt::StringLiterals;

namespace ResultExport {

int findTemplate(const QString &settingsPath, const QString &which, QString *name, QString *error)
{
    const QStringList names = ExportTemplates(settingsPath).names();
    bool isNumber = false;
    int index = which.toInt(&isNumber);
    if (!isNumber)
        index = int(names.indexOf(which));
    if (index < 0 || index >= names.size()) {
        *error = u"没有序号或名称为“%1”的导出模板。"_s.arg(which);
        return -1;
    }
    if (index == ExportTemplates::Custom) {
        *error = u"导出模板“%1”要在导出向导中选择列，命令行不能使用。"_s.arg(names[index]);
        return -1;
    }
    *name = names[index];
    return index;
}

namespace {

// The computed run as the export reads it, as the batch page's tables hold
// it: the input cells as imported (numbers aligned right), then the result
// rows and the total row. Result rows are made one at a time as the export
// asks for them, so that the payroll is never held a second time.
class RunSource : public PayrollSource
{
public:
    RunSource(const BatchRun &run, const std::function<InputCell(int row, int column)> &input)
        : m_run(run), m_input(input)
    {
    }

    int rowCount() const override { return m_run.rowCount() + 1; }

    PayrollCell cell(const ColumnDef &column, int row) const override
    {
        const int people = m_run.rowCount();
        if (row < 0 || row > people)
            return {};
        if (column.kind == ColumnDef::Input) {
            if (row == people || int(column.column) >= m_run.inputColumnCount())
                return {};
            InputCell cell = m_input(row, column.column);
            if (cell.text.isNull())
                return {};
            return {true, std::move(cell.text),
                    cell.number ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter};
        }
        if (column.kind != ColumnDef::Result)
            return {};
        if (row != m_row) {
            m_texts = row < people ? m_run.resultRow(row) : m_run.totalRow();
            m_row = row;
        }
        if (column.column >= m_texts.size())
            return {};
        return {true, m_texts[column.column], BatchRun::resultAlignment(column.column)};
    }

private:
    const BatchRun &m_run;
    const std::function<InputCell(int row, int column)> &m_input;
    mutable int m_row = -1;
    mutable QStringList m_texts; // the result texts of row m_row
};

} // namespace

bool write(const QString &settingsPath, int index, const BatchRun &run,
           const std::function<InputCell(int row, int column)> &input, const QString &title,
           const QString &path, QString *error)
{
    const RunSource source(run, input);
    int scope = ExportTemplates::DefaultScope;
    const ColumnList exported = ExportTemplates(settingsPath).columns(index, &scope);
    return ExportWriter::write(ExportLayout(exported, title, &source), path, error, scope);
}

} // namespace ResultExport
