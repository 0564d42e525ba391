#pragma once
// Third page of the export: the columns to export. The input table's and
// the result table's columns on the left, the chosen columns on the right in
// export order; columns move by the buttons or by dragging them across. A
// chosen column is hidden in its source list until it is removed again.

#include "exporttemplates.h"

#include <QWizardPage>

class ETableWidget;
class ExportWizard;

class ExportSettingPage : public QWizardPage
{
    Q_OBJECT

public:
    explicit ExportSettingPage(ExportWizard *wizard);

    int nextId() const override { return 3; }
    void initializePage() override;
    bool validatePage() override;

    ETableWidget *inputList() const { return m_inputList; }
    ETableWidget *resultList() const { return m_resultList; }
    ETableWidget *chosenList() const { return m_chosenList; }
    // The columns of the chosen list, top to bottom.
    ColumnList chosen() const;

public Q_SLOTS:
    void addOriginalBase();
    void addOriginalBaseAll();
    void addOriginalResult();
    void addOriginalResultAll();
    void removeSelected();
    void removeSelectedAll();
    void rightTable();

private:
    ETableWidget *makeList(const QString &name, int groupWidth, int titleWidth);
    void addSelected(ETableWidget *from);
    void addAll(ETableWidget *from);
    void removeRows(const QList<int> &rows);

    ExportWizard *m_wizard;
    ColumnList m_inputColumns;
    ColumnList m_resultColumns;
    ColumnList m_known; // both, to resolve a row's identity
    ETableWidget *m_inputList;
    ETableWidget *m_resultList;
    ETableWidget *m_chosenList;
};
