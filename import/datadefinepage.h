#pragma once
// The import wizard's range page: the workbook opened, every sheet shown as
// a grid in a tab, and the first, last and title rows of the payroll set on
// it (the range in green, the title row in grey).

#include <QHash>
#include <QWizardPage>

#include <memory>
#include <vector>

class KTableWidget;
class QSpinBox;
class QTabWidget;
class SheetGrid;

class DataDefinePage : public QWizardPage
{
    Q_OBJECT

public:
    static constexpr int MaxRow = 1410065407;
    static inline const QColor RangeColour = QColor(122, 246, 128);
    static inline const QColor TitleColour = QColor(214, 220, 214);

    explicit DataDefinePage(QWidget *parent = nullptr);
    ~DataDefinePage() override;

    void initializePage() override;
    bool validatePage() override;
    void cleanupPage() override;
    int nextId() const override { return 3; }

    QSpinBox *firstSpin() const { return m_firstSpin; }
    QSpinBox *lastSpin() const { return m_lastSpin; }
    QSpinBox *titleSpin() const { return m_titleSpin; }
    QTabWidget *sheetTabs() const { return m_sheetTabs; }
    // The background a grid shows for a 1-based row: range, title or none.
    QColor rowColour(int row) const;

    // Puts the grid the mapping page borrowed back into its tab.
    void reinsertSheet(KTableWidget *grid);

    // How a sheet grid shows a sheet; for the benchmark and tests.
    static void fillGrid(KTableWidget *table, const SheetGrid &grid, const std::function<bool(double)> &progress = {});

public Q_SLOTS:
    void firstChanged(int value);
    void lastChanged(int value);
    void titleChanged(int value);

private:
    void load();
    void applyRange(int first, int last);
    void applyTitle(int title);
    void repaintGrids();
    void clearTabs();

    QSpinBox *m_firstSpin = nullptr;
    QSpinBox *m_lastSpin = nullptr;
    QSpinBox *m_titleSpin = nullptr;
    QTabWidget *m_sheetTabs = nullptr;
    int m_first = 2;
    int m_last = 0;
    int m_title = 1;
    QString m_loadedFile;
    int m_takenIndex = -1;
    QString m_takenText;
    std::vector<std::unique_ptr<SheetGrid>> m_grids;
    QHash<const KTableWidget *, const SheetGrid *> m_gridOf;
};
