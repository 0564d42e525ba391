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

bool write(const QString &settingsPath, int index, const BatchRun &run,
           const std::function<InputCell(int row, int column)> &input, const QString &title,
           const QString &path, QString *error)
{
    // The export reads the payroll as the batch page's tables hold it: the
    // input cells as imported, numbers aligned right, then the result rows
    // and the total row.
    const int people = run.rowCount();
    const int columns = run.inputColumnCount();
    GridSource source(people + 1);
    for (int r = 0; r < people; ++r) {
        for (int c = 0; c < columns; ++c) {
            const InputCell cell = input(r, c);
            if (cell.text.isNull())
                continue;
            source.setCell(ColumnDef::Input, r, c, cell.text,
                           cell.number ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
        }
        const QStringList result = run.resultRow(r);
        for (int c = 0; c < result.size(); ++c)
            source.setCell(ColumnDef::Result, r, c, result[c], BatchRun::resultAlignment(c));
    }
    const QStringList total = run.totalRow();
    for (int c = 0; c < total.size(); ++c)
        source.setCell(ColumnDef::Result, people, c, total[c], BatchRun::resultAlignment(c));

    int scope = ExportTemplates::DefaultScope;
    const ColumnList exported = ExportTemplates(settingsPath).columns(index, &scope);
    return ExportWriter::write(ExportLayout(exported, title, &source), path, error, scope);
}

} // namespace ResultExport
