#pragma once
// The import wizard that the batch page opens on its input table: from a
// payroll workbook, through its sheet and row range, the rules that map
// source columns to the payroll's columns and a preview of the rows, to the
// rows written into the table. It holds what its pages share and loads and
// saves the import sets of "importset.ini".
//
// source page → range page → mapping page → check page → ready page (runs it)

#include "importset.h"

#include <QList>
#include <QStringList>
#include <QWizard>

class CheckedTable;
class QProgressDialog;
class KTableWidget;
class SheetGrid;

class ImportWizard : public QWizard
{
    Q_OBJECT

public:
    enum PageId { SourcePage = 0, DefinePage = 1, ContrastPage = 3, CheckPage = 4, ReadyPage = 5 };

    ImportWizard(KTableWidget *targetTable, int tableKind, QWidget *parent = nullptr);
    ~ImportWizard() override;

    // Where the import sets are kept; tests and tools may point elsewhere
    // before a wizard is made. Empty means ImportSetStore::defaultPath().
    static void setSettingsPath(const QString &path);
    // A page's progress dialog as every step of the import shows it: modal to
    // the wizard, at once, and left open at 100 % until the page closes it.
    static void showProgress(QProgressDialog &progress);
    ImportSetStore store() const;

    KTableWidget *targetTable() const { return m_targetTable; }

    QString fileName() const { return m_fileName; }
    void setFileName(const QString &name);

    // The sheet grid chosen on the range page, as shown and as read.
    KTableWidget *sheetTable() const { return m_sheetTable; }
    const SheetGrid *sheetGrid() const { return m_sheetGrid; }
    void setSheetTable(KTableWidget *table, const SheetGrid *grid);

    const CheckedTable *checkedTable() const { return m_checkedTable; }
    void setCheckedTable(const CheckedTable *table) { m_checkedTable = table; }

    QStringList mappedTitles() const { return m_mappedTitles; }
    QStringList mappedFormulas() const { return m_mappedFormulas; }
    QList<int> mappedBaseColumns() const { return m_mappedBaseColumns; }
    void setMappedTitles(const QStringList &v) { m_mappedTitles = v; }
    void setMappedFormulas(const QStringList &v) { m_mappedFormulas = v; }
    void setMappedBaseColumns(const QList<int> &v) { m_mappedBaseColumns = v; }

    int lastSet() const { return m_lastSet; }
    void setLastSet(int index);
    bool rangeFixed() const { return m_rangeFixed; }
    void setRangeFixed(bool fixed);
    bool rulesLoaded() const { return m_rulesLoaded; }
    void setRulesLoaded(bool loaded);

    int sheetNO() const { return m_sheetNO; }
    void setSheetNO(int index) { m_sheetNO = index; }
    int firstRowNO() const { return m_range.first; }
    int lastRowNO() const { return m_range.last; }
    int titleRowNO() const { return m_range.title; }
    RowRange range() const { return m_range; }
    void setRange(int first, int last, int title) { m_range = {first, last, title}; }
    int importMode() const { return m_importMode; }
    void setImportMode(int mode) { m_importMode = mode; }

    QStringList ruleTitles() const { return m_ruleTitles; }
    QList<int> ruleWidths() const { return m_ruleWidths; }
    QStringList ruleFormulas() const { return m_ruleFormulas; }
    void setRuleTitles(const QStringList &v) { m_ruleTitles = v; }
    void setRuleWidths(const QList<int> &v) { m_ruleWidths = v; }
    void setRuleFormulas(const QStringList &v) { m_ruleFormulas = v; }

    // Makes the batch page's 导入 run this wizard on its input table.
    static void install();

    void loadSet(int index);
    void saveSet(const QString &name);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    KTableWidget *m_targetTable;
    int m_tableKind;
    QString m_fileName;
    KTableWidget *m_sheetTable = nullptr;
    const SheetGrid *m_sheetGrid = nullptr;
    const CheckedTable *m_checkedTable = nullptr;
    QStringList m_mappedTitles;
    QStringList m_mappedFormulas;
    QList<int> m_mappedBaseColumns;
    int m_lastSet = -1;
    bool m_rangeFixed = false;
    bool m_rulesLoaded = false;
    int m_sheetNO = 0;
    RowRange m_range;
    int m_importMode = 0;
    QStringList m_ruleTitles;
    QList<int> m_ruleWidths;
    QStringList m_ruleFormulas;
};
