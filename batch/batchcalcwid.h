#pragma once
// The batch calculation page: the payroll in the input table ("原始表") is
// handed to a BatchRun, which computes it on up to 30 CalcTaxThread workers;
// the page shows the run's results in the result table ("计算结果表") with a
// total row and keeps every run in the calculation history (import → compute
// → display → export). The page holds the widgets; the run holds the figures.

#include "batchrun.h"

#include <QElapsedTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class ColumnGroup;
class ExemptionBox;
class HistoryList;
class KTableWidget;
class QProgressBar;
class QProgressDialog;
class QPushButton;
class QTabWidget;
class QThread;
class QTableWidget;
class Salary;

class BatchCalcWid : public QWidget
{
    Q_OBJECT

public:
    enum DataState { NoData = 0, Imported = 1, Calculated = 2 };
    static constexpr int HeaderRows = 2;

    explicit BatchCalcWid(QWidget *parent = nullptr);
    ~BatchCalcWid() override;

    KTableWidget *inputTable() const { return m_input; }
    KTableWidget *resultTable() const { return m_result; }
    HistoryList *historyList() const { return m_history; }
    int dataState() const { return m_dataState; }
    double totalTax() const { return m_totalTax; }
    double totalNet() const { return m_totalNet; }
    bool isCalculating() const { return m_run != nullptr; }
    QProgressDialog *progressDialog() const { return m_progress; }

    // Where the time of the last completed run went, in milliseconds.
    struct RunTimings
    {
        qint64 computing = 0; // from 计算 to the last worker's end
        qint64 filling = 0;   // the result table, in steps between repaints
        qint64 saving = 0;    // the history file, written on its own thread
    };
    RunTimings lastRunTimings() const { return m_timings; }
    // A history file is still being written.
    bool isSaving() const { return m_saveJob != nullptr; }
    // Result rows filled between two turns of the event loop.
    static constexpr int FillRowsPerStep = 500;

    // Re-reads the data state from the input table, as after an import.
    void inputChanged();

    // The wizards plug in here; a page without them says so.
    using TableAction = std::function<void(BatchCalcWid *page)>;
    static void setImportAction(TableAction action);
    static void setExportAction(TableAction action);

public Q_SLOTS:
    void import();
    void calc();
    void exportResult();
    void stopCalc();
    // The run's count of computed records.
    void taxCalculated(int computed);
    void threadFinished();
    void fullScreen();
    void save();
    void load(const QString &path);
    void searchHistory();
    void openHistory(int row, int column);

Q_SIGNALS:
    void linkClicked(const QString &link);

private:
    enum class LoadResult { Loaded, Missing, Damaged };
    LoadResult loadFile(const QString &path);
    QWidget *buildContentPane();
    void buildTable(KTableWidget *table, const std::vector<ColumnGroup *> &groups);
    void refreshInputHeader();
    // Fills the next FillRowsPerStep rows of the result table from the run
    // and comes back through the event loop, so the window keeps painting.
    void fillStep();
    void writeResultRow(int row, const QStringList &texts);
    void showRun();
    void startNextSave();
    void saveDone();
    // The total row is bold, also when it comes back from the history.
    void markTotalRow();
    // Money cells of the input that are not amounts: red, with a tool tip
    // saying why; clearing gives them back their own colour and tool tip.
    void markIssues(const std::vector<BatchRun::CellIssue> &issues);
    void clearIssueMarks();
    // The memo cells' tool tips, from their texts.
    void showMemoTips();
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
    // The run being computed or shown, and the last completed one until
    // save() hands it to the history writer.
    std::unique_ptr<BatchRun> m_run;
    std::unique_ptr<BatchRun> m_lastRun;
    int m_filledRows = 0;
    struct IssueMark
    {
        int row;
        int column;
        QVariant foreground;
        QString toolTip;
    };
    std::vector<IssueMark> m_marks;
    // Completed runs whose history files are still to be written, oldest
    // first; the front one is on the writer thread when m_saveJob is set.
    struct SaveJob;
    std::vector<std::unique_ptr<SaveJob>> m_saveQueue;
    std::unique_ptr<SaveJob> m_saveJob;
    QThread *m_saver = nullptr;
    int m_dataState = NoData;
    double m_totalTax = 0;
    double m_totalNet = 0;
    Qt::WindowFlags m_contentFlags;
    QElapsedTimer m_runClock;
    RunTimings m_timings;
};
