#pragma once
// The import wizard's last page: append to or write over the payroll table,
// optionally save the choices as a named import set, and run the import.

#include <QWizardPage>

class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;

class DataReadyPage : public QWizardPage
{
    Q_OBJECT

public:
    explicit DataReadyPage(QWidget *parent = nullptr);

    void initializePage() override;
    bool validatePage() override;

    QRadioButton *appendButton() const { return m_append; }
    QRadioButton *overwriteButton() const { return m_overwrite; }
    QCheckBox *saveBox() const { return m_save; }
    QLineEdit *nameEdit() const { return m_name; }

public Q_SLOTS:
    void saveFormat(int state);

private:
    QRadioButton *m_append = nullptr;
    QRadioButton *m_overwrite = nullptr;
    QCheckBox *m_save = nullptr;
    QLabel *m_nameLabel = nullptr;
    QLineEdit *m_name = nullptr;
    QLabel *m_hint = nullptr;
    bool m_modeRead = false;
};
