#pragma once
// The import wizard's mapping page: a one-row rules table whose columns are
// the payroll's columns (the base columns, then extra columns the user adds),
// each with a formula box holding its rule, above the chosen sheet grid. A
// rule is set by dragging a source column onto a destination column, by
// picking or typing it, or by the automatic match on the source titles.

#include <QPointer>
#include <QWizardPage>

class KEditHeaderBox;
class KHeaderView;
class KTableWidget;
class FormulaBox;
class QVBoxLayout;

class DataContrastPage : public QWizardPage
{
    Q_OBJECT

public:
    explicit DataContrastPage(QWidget *parent = nullptr);

    void initializePage() override;
    void cleanupPage() override;
    bool validatePage() override;
    int nextId() const override { return 4; }

    KTableWidget *rulesTable() const { return m_rulesTable; }
    KHeaderView *headerView() const { return m_headerView; }
    KEditHeaderBox *headerEditor() const { return m_headerEditor; }
    // The formula box of a rules-table column, null where there is none.
    FormulaBox *formulaBox(int column) const;

public Q_SLOTS:
    void xHeader(int section);
    void updateData(const QString &text, int section, Qt::Orientation orientation);
    void adapter();

private:
    void giveGridBack();

    QPointer<KTableWidget> m_sourceGrid;
    QPointer<QWidget> m_sourceGridParent;
    KTableWidget *m_rulesTable = nullptr;
    KHeaderView *m_headerView = nullptr;
    KEditHeaderBox *m_headerEditor = nullptr;
    QVBoxLayout *m_layout = nullptr;
    int m_baseCount = 6;
};
