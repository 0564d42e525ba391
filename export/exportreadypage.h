#pragma once
// Last page of the export: a preview of exactly what will be written, and
// "执行", which writes the workbook, says how it went and, on success,
// remembers the template (and saves the columns under a name if asked).

#include <QWizardPage>

#include <memory>

class ExportLayout;
class ExportWizard;
class PreviewModel;
class QCheckBox;
class QLabel;
class QLineEdit;
class QTableView;
class TableSource;

class ExportReadyPage : public QWizardPage
{
    Q_OBJECT

public:
    explicit ExportReadyPage(ExportWizard *wizard);
    ~ExportReadyPage() override;

    int nextId() const override { return -1; }
    void initializePage() override;
    bool validatePage() override;

    QTableView *preview() const { return m_preview; }
    QCheckBox *saveBox() const { return m_saveBox; }
    QLineEdit *nameEdit() const { return m_nameEdit; }
    const ExportLayout *layout() const { return m_layout.get(); }

public Q_SLOTS:
    void saveFormat(int state);

private:
    bool writeWorkbook();

    ExportWizard *m_wizard;
    QTableView *m_preview;
    QCheckBox *m_saveBox;
    QLabel *m_nameLabel;
    QLineEdit *m_nameEdit;
    QLabel *m_note;
    std::unique_ptr<TableSource> m_source;
    std::unique_ptr<ExportLayout> m_layout;
    std::unique_ptr<PreviewModel> m_model;
};
