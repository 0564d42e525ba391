#pragma once
// The import wizard's check page: every mapped column's rule calculated for
// every row of the range into a preview, money cells that are not amounts
// marked and counted, and no way on without the code or the name column.

#include "checkedrows.h"
#include "tabletarget.h"

#include <QWizardPage>

class KTableWidget;
class QLabel;

class DataCheckPage : public QWizardPage
{
    Q_OBJECT

public:
    static inline const QColor BadMoneyColour = ::BadMoneyColour;

    explicit DataCheckPage(QWidget *parent = nullptr);

    void initializePage() override;
    bool validatePage() override;
    int nextId() const override { return 5; }

    KTableWidget *previewTable() const { return m_preview; }
    QLabel *warningLabel() const { return m_warning; }
    QLabel *badMoneyLabel() const { return m_badMoney; }

    // The preview of checked rows; for the benchmark and tests.
    static void fillPreview(KTableWidget *table, const CheckedTable &checked);

private:
    QLabel *m_warning = nullptr;
    QLabel *m_badMoney = nullptr;
    KTableWidget *m_preview = nullptr;
    CheckedTable m_checked;
    bool m_keyColumnsMissing = true;
};
