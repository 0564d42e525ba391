#pragma once
// A worker of a batch run: computes its slice of the run's Salary records
// in portions of 20 paced by a timer in its own event loop, reports each
// record through a queued signal, and ends its loop after the last one or as
// soon as the run's abort flag is up. It never touches a widget; the run owns
// the records and the worker.

#include "salary.h" // complete, so that Salary* can travel through queued signals

#include <QThread>
#include <atomic>
#include <memory>
#include <vector>

class QTimer;
class TaxCalculator;

class CalcTaxThread : public QThread
{
    Q_OBJECT

public:
    static constexpr int PortionSize = 20;

    explicit CalcTaxThread(qint64 exemption, QObject *parent = nullptr);
    ~CalcTaxThread() override;

    // The worker's slice; the records stay the caller's. Set before start().
    void setRecords(const std::vector<Salary *> &records);
    // A flag the owner raises to end the worker before its next record; it
    // must outlive the worker. Set before start(), so that no cancel can come
    // too early to be seen.
    void setAbortFlag(const std::atomic<bool> *flag) { m_abort = flag; }

Q_SIGNALS:
    void taxCalculated(Salary *record, bool ok);
    // Ends the worker after the portion under way.
    void stop();

public Q_SLOTS:
    void toStop();
    void startCalculate();

protected:
    void run() override;

private:
    std::vector<Salary *> m_records;
    std::unique_ptr<TaxCalculator> m_calculator;
    int m_next = 0;
    QTimer *m_timer = nullptr;
    qint64 m_exemption;
    const std::atomic<bool> *m_abort = nullptr;
};
