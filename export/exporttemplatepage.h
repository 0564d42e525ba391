#pragma once
// Second page of the export: the sheet's title (the file's name unless the
// user typed one) and the template of columns.

#include <QWizardPage>

class ExportWizard;
class QComboBox;
class QLineEdit;

class ExportTemplatePage : public QWizardPage
{
    Q_OBJECT

public:
    explicit ExportTemplatePage(ExportWizard *wizard);

    int nextId() const override { return 2; }
    void initializePage() override;
    bool validatePage() override;

    QLineEdit *titleEdit() const { return m_titleEdit; }
    QComboBox *templateBox() const { return m_templates; }

public Q_SLOTS:
    void changTitle();

private:
    ExportWizard *m_wizard;
    QLineEdit *m_titleEdit;
    QComboBox *m_templates;
    bool m_titleTyped = false;
};
