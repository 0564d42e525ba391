#pragma once
// The batch calculation page: a whole payroll in the input table ("原始表")
// is turned into Salary records, computed by up to 30 CalcTaxThread workers
// and shown in the result table ("计算结果表") with a total row; every run is
// kept in the calculation history (import → compute → display → export).

#include <QElapsedTimer>
#include <QWidget>
#include <functional>
#include <vector>

class CalcTaxThread;
class ColumnGroup;
class ExemptionBox;
class HistoryList;
class KTableWidget;
class QProgressBar;
class QProgressDialog;
class QPushButton;
class QTabWidget;
class QTableWidget;
class Salary;

class BatchCalcWid : public QWidget
{
    Q_OBJECT

public:
    enum DataState { NoData = 0, Imported = 1, Calculated = 2 };
    static constexpr int MaxWorkers = 30;
    static constexpr int HeaderRows = 2;

    explicit BatchCalcWid(QWidget *parent = nullptr);
    ~BatchCalcWid() override;

    KTableWidget *inputTable() const { return m_input; }
    KTableWidget *resultTable() const { return m_result; }
    HistoryList *historyList() const { return m_history; }
    int dataState() const { return m_dataState; }
    double totalTax() const { return m_totalTax; }
    double totalNet() const { return m_totalNet; }
    bool isCalculating() const { return !m_workers.empty(); }
    QProgressDialog *progressDialog() const { return m_progress; }

    // Where the time of the last completed run went, in milliseconds.
    struct RunTimings
    {
        qint64 computing = 0; // from 计算 to the last worker's end
        qint64 filling = 0;   // the result table
        qint64 saving = 0;    // the history file
    };
    RunTimings lastRunTimings() const { return m_timings; }

    // Re-reads the data state from the input table, as after an import.
    void inputChanged();

    // Rows [first, last) of each worker for a payroll of `dataRows` rows.
    static std::vector<std::pair<int, int>> workerSlices(int dataRows);
    // Spreadsheet letters of a column.
    static QString columnLetters(int n);

    // The wizards plug in here; a page without them says so.
    using TableAction = std::function<void(BatchCalcWid *page)>;
    static void setImportAction(TableAction action);
    static void setExportAction(TableAction action);

public Q_SLOTS:
    void import();
    void calc();
    void exportResult();
    void stopCalc();
    void taxCalculated(Salary *record, bool ok);
    void threadFinished();
    void fullScreen();
    void save();
    void load(const QString &path);
    void searchHistory();
    void openHistory(int row, int column);

Q_SIGNALS:
    void linkClicked(const QString &link);

private:
    QWidget *buildContentPane();
    void buildTable(KTableWidget *table, const std::vector<ColumnGroup *> &groups);
    void refreshInputHeader();
    // Returns how many bonuses lie in a dead zone (those cells are marked).
    int fillResultTable();
    // The total row is bold, also when it comes back from the history.
    void markTotalRow();
    void endRun();
    void setProgress(int value);

    QWidget *m_content = nullptr;
    KTableWidget *m_input = nullptr;
    KTableWidget *m_result = nullptr;
    QTabWidget *m_tabs = nullptr;
    QPushButton *m_fullScreenButton = nullptr;
    ExemptionBox *m_exemption = nullptr;
    HistoryList *m_history = nullptr;
    QProgressDialog *m_progress = nullptr;
    QProgressBar *m_progressBar = nullptr;
    std::vector<CalcTaxThread *> m_workers;
    std::vector<Salary *> m_records;
    size_t m_finishedWorkers = 0;
    int m_processed = 0;
    int m_dataState = NoData;
    double m_totalTax = 0;
    double m_totalNet = 0;
    Qt::WindowFlags m_contentFlags;
    QElapsedTimer m_runClock;
    RunTimings m_timings;
};
