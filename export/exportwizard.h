#pragma once
// The export wizard: writes the computed payroll of the batch page to an
// Excel workbook. Four pages share the choices held here:
//
//   0 ExportFilePage      the destination workbook
//   1 ExportTemplatePage  the sheet title and a template of columns
//   2 ExportSettingPage   the columns themselves, in export order
//   3 ExportReadyPage     the preview; "执行" writes the workbook
//
// The batch page opens it modally with its input and result tables, which
// the wizard reads but does not own.

#include "exporttemplates.h"

#include <QWizard>

class BatchCalcWid;
class QTableWidget;

class ExportWizard : public QWizard
{
    Q_OBJECT

public:
    enum PageId { FilePage = 0, TemplatePage = 1, SettingPage = 2, ReadyPage = 3 };

    ExportWizard(QTableWidget *inputTable, QTableWidget *resultTable, QWidget *parent = nullptr);

    // Plugs the wizard into the batch page's "导出".
    static void install();
    // Where the templates are kept: "exportset.ini" in the settings folder
    // unless set otherwise (tests keep their own).
    static void setSettingsPath(const QString &path);
    static QString settingsPath();
    // Runs the wizard modally on the page's tables.
    static void run(BatchCalcWid *page);

    QTableWidget *inputTable() const { return m_inputTable; }
    QTableWidget *resultTable() const { return m_resultTable; }

    void setFileName(const QString &name) { m_fileName = name; }
    QString fileName() const { return m_fileName; }
    void setResultTitle(const QString &title) { m_resultTitle = title; }
    QString resultTitle() const { return m_resultTitle; }
    const ColumnList &chosenColumns() const { return m_chosenColumns; }
    void setChosenColumns(const ColumnList &columns) { m_chosenColumns = columns; }

    // Applies a template unless it is the current one already, so that going
    // back and forth keeps the user's own arrangement of the columns.
    void setTemplate(int index);
    int currentTemplate() const { return m_currentTemplate; }
    void setColumnsApplied(bool applied) { m_columnsApplied = applied; }
    bool columnsApplied() const { return m_columnsApplied; }
    int exportKind() const { return m_exportKind; }
    int exportScope() const { return m_exportScope; }

    const ExportTemplates &templates() const { return m_templates; }
    // Remembers the template used and, with a name, saves the chosen columns
    // as a template of that name.
    bool saveSettings(const QString &name);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QTableWidget *m_inputTable;
    QTableWidget *m_resultTable;
    QString m_fileName;
    QString m_resultTitle;
    ColumnList m_chosenColumns;
    int m_currentTemplate = -1;
    bool m_columnsApplied = false;
    int m_exportKind = 0;
    int m_exportScope = ExportTemplates::DefaultScope;
    ExportTemplates m_templates;
};
