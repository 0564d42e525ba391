#include "calctaxthread.h"

#include "salary.h"
#include "taxcalculator.h"

#include <QTimer>

CalcTaxThread::CalcTaxThread(qint64 exemption, QObject *parent)
    : QThread(parent), m_exemption(exemption)
{
}

CalcTaxThread::~CalcTaxThread()
{
    // A worker is deleted only after its thread has finished (the page
    // waits), so nothing here can race with run().
    wait();
}

void CalcTaxThread::setRecords(const std::vector<Salary *> &records)
{
    m_records = records;
}

void CalcTaxThread::run()
{
    // The worker object itself lives in the starting thread; the timer lives
    // here, so connections made with it as context run in this thread.
    m_timer = new QTimer;
    m_timer->setSingleShot(true);
    connect(this, &CalcTaxThread::stop, m_timer, [this] { toStop(); }, Qt::QueuedConnection);
    connect(m_timer, &QTimer::timeout, m_timer, [this] { startCalculate(); });
    m_next = 0;
    m_calculator = std::make_unique<TaxCalculator>(m_exemption);
    m_timer->start(5);
    exec();

    // The timer and calculator belong to this thread's run: they go with it.
    delete m_timer;
    m_timer = nullptr;
    m_calculator.reset();
}

void CalcTaxThread::toStop()
{
    if (m_timer)
        m_timer->stop();
    quit();
}

void CalcTaxThread::startCalculate()
{
    for (int i = 0; i < PortionSize; ++i) {
        const bool aborted = m_abort && m_abort->load(std::memory_order_relaxed);
        if (aborted || m_next >= int(m_records.size())) {
            m_timer->stop();
            quit();
            return;
        }
        Salary *record = m_records[size_t(m_next)];
        if (record)
            m_calculator->compute(*record);
        Q_EMIT taxCalculated(record, true);
        ++m_next;
    }
    m_timer->start(1);
}
