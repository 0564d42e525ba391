#pragma once
// The export half of a varo-batch run: the export templates and the result
// workbook. Kept apart from the import half, whose headers cannot share a
// translation unit with the export's.

#include <QString>

#include <functional>

class BatchRun;

namespace ResultExport {

// The template named by index or name in the templates of `settingsPath`
// ("exportset.ini"): its index, and its name in *name; -1 with a message in
// *error for an unknown template or one without columns of its own.
int findTemplate(const QString &settingsPath, const QString &which, QString *name, QString *error);

// An input cell as the batch page's input table holds it.
struct InputCell
{
    QString text; // null: no cell
    bool number = false;
};

// Writes the computed run through template `index` into `path` (a complete
// file or none). `input` gives the input cells by data row and input column.
bool write(const QString &settingsPath, int index, const BatchRun &run,
           const std::function<InputCell(int row, int column)> &input, const QString &title,
           const QString &path, QString *error);

} // namespace ResultExport
