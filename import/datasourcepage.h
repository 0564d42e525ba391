#pragma once
// The import wizard's first page: the workbook file and, optionally, a saved
// import set whose range and rules the later pages take.

#include <QWizardPage>

class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

class DataSourcePage : public QWizardPage
{
    Q_OBJECT

public:
    explicit DataSourcePage(QWidget *parent = nullptr);

    bool validatePage() override;
    int nextId() const override { return 1; }

    QLineEdit *fileEdit() const { return m_fileEdit; }
    QComboBox *setBox() const { return m_setBox; }
    QToolButton *browseButton() const { return m_browse; }

    // The folder the open dialog starts in: "examples" beside the program, or
    // under the working directory.
    static QString examplesDir();

public Q_SLOTS:
    void selectSourceFile();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void fillSets();

    QLineEdit *m_fileEdit = nullptr;
    QToolButton *m_browse = nullptr;
    QComboBox *m_setBox = nullptr;
    bool m_setsFilled = false;
};
