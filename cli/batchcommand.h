#pragma once
// One varo-batch run without widgets, on the same code as the wizards and the
// batch page: the workbook read into sheet grids, the import set's rules
// applied, the rows computed by a BatchRun, the export template's columns
// written into OUTPUT through a temporary file, and optionally the history.
//
//   BatchCommand command(options);
//   if (!command.run()) → command.errorMessage(), exit status 2
//   command.summary()

#include "batchoptions.h"
#include "batchsummary.h"

#include <functional>

class BatchCommand
{
public:
    explicit BatchCommand(BatchOptions options);

    // Called with the step's name and the share done (0 to 1) now and then.
    using Progress = std::function<void(const QString &step, double done)>;
    void setProgress(Progress progress) { m_progress = std::move(progress); }

    // True when OUTPUT was written (and the history, if asked for).
    bool run();
    QString errorMessage() const { return m_error; }
    // Something that went wrong after OUTPUT was written (the history).
    QString warning() const { return m_warning; }
    const BatchSummary &summary() const { return m_summary; }

    // Where the application keeps a settings file; never created here.
    static QString settingsFile(const QString &name);

private:
    bool fail(const QString &message);
    void report(const QString &step, double done) const;

    BatchOptions m_options;
    BatchSummary m_summary;
    QString m_error;
    QString m_warning;
    Progress m_progress;
};
