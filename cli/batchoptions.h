#pragma once
// The command line of varo-batch: what to read, how to import and compute,
// what to write, and how to report.

#include "taxcalculator.h"

#include <QString>
#include <QStringList>

#include <optional>

// The exit status says only whether OUTPUT was written.
enum ExitStatus { ExitWritten = 0, ExitNotWritten = 2 };

struct BatchOptions
{
    QString input;
    QString output;
    QString importSet = QStringLiteral("标准工资表导入设定");
    // Overrides of the set's range: the sheet by number (from 1) or name, rows from 1.
    std::optional<QString> sheet;
    std::optional<int> first;
    std::optional<int> last;
    std::optional<int> titleRow;
    qint64 exemption = TaxCalculator::StandardExemption; // fen
    QString exportTemplate = QStringLiteral("2"); // index or name
    std::optional<QString> title; // default: OUTPUT's base name
    bool history = false;
    bool json = false;
    bool quiet = false;

    enum class Parse { Run, Help, Version, Error };
    // Reads the arguments (the program name first). For Error, *message
    // says what is wrong in one line.
    static Parse parse(const QStringList &arguments, BatchOptions *options, QString *message);
    // The --help text, in Chinese.
    static QString helpText();

    // The sheet title: --title, else OUTPUT's name without its suffix.
    QString sheetTitle() const;
};
