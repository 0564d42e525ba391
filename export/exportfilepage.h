#pragma once
// First page of the export: the destination workbook. An existing file is
// only replaced once the new workbook is complete.

#include <QWizardPage>

class ExportWizard;
class QLineEdit;
class QToolButton;

class ExportFilePage : public QWizardPage
{
    Q_OBJECT

public:
    static inline const QString Placeholder = QStringLiteral("请选择结果存储文件。");

    explicit ExportFilePage(ExportWizard *wizard);

    int nextId() const override { return 1; }
    bool validatePage() override;

    QLineEdit *fileEdit() const { return m_fileEdit; }

public Q_SLOTS:
    void selectDestFile();

private:
    ExportWizard *m_wizard;
    QLineEdit *m_fileEdit;
    QToolButton *m_browse;
};
