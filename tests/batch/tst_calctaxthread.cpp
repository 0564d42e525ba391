// The batch workers: portions, reports and stopping.

#include "calctaxthread.h"
#include "salary.h"
#include "taxrate.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

class TestCalcTaxThread : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The rate table is built before any worker computes tax.
    void initTestCase() { buildRateTable(); }
    void reportsEveryRecord_data();
    void reportsEveryRecord();
    void stopLeavesRestUntouched();
    void abortFlagStopsBeforeNextRecord_data();
    void abortFlagStopsBeforeNextRecord();
};

// Sizes around the portion boundaries named in the row titles, plus a slice with a null entry.
void TestCalcTaxThread::reportsEveryRecord_data()
{
    QTest::addColumn<int>("records");
    QTest::addColumn<bool>("withNull");
    QTest::newRow("empty slice") << 0 << false;
    QTest::newRow("19, one portion") << 19 << false;
    QTest::newRow("exactly 20") << 20 << false;
    QTest::newRow("45, three portions") << 45 << false;
    QTest::newRow("null record still reported") << 3 << true;
}

// Each record has 5,000 yuan against a 3,500-yuan exemption. The queued connection runs the slot
// on the test thread, so reports pile up as events until they are processed.
void TestCalcTaxThread::reportsEveryRecord()
{
    QFETCH(int, records);
    QFETCH(bool, withNull);
    std::vector<std::unique_ptr<Salary>> owned;
    std::vector<Salary *> slice;
    for (int i = 0; i < records; ++i) {
        owned.push_back(std::make_unique<Salary>());
        owned.back()->setMonthly(500000, 0, 1);
        // The second entry is null, and it must still be reported with ok set, in its place.
        slice.push_back(withNull && i == 1 ? nullptr : owned.back().get());
    }
    CalcTaxThread worker(350000);
    worker.setRecords(slice);
    QList<Salary *> reported;
    connect(&worker, &CalcTaxThread::taxCalculated, this, [&](Salary *s, bool ok) {
        QVERIFY(ok);
        reported << s;
    }, Qt::QueuedConnection);
    QSignalSpy finished(&worker, &QThread::finished);
    worker.start();
    QVERIFY(finished.wait(5000));
    // Delivers the queued taxCalculated calls that were posted before the thread finished.
    QCoreApplication::processEvents();
    QCOMPARE(reported.size(), records);
    for (int i = 0; i < records; ++i) {
        QCOMPARE(reported[i], slice[size_t(i)]); // in slice order
        if (slice[size_t(i)])
            QCOMPARE(slice[size_t(i)]->monthly->tax, qint64(4500)); // 5,000 yuan: 3% of 1,500
    }
}

void TestCalcTaxThread::stopLeavesRestUntouched()
{
    // Many records: stop() arrives long before the last portion.
    std::vector<std::unique_ptr<Salary>> owned;
    std::vector<Salary *> slice;
    for (int i = 0; i < 200000; ++i) {
        owned.push_back(std::make_unique<Salary>());
        owned.back()->setMonthly(900000, 0, 1);
        slice.push_back(owned.back().get());
    }
    CalcTaxThread worker(350000);
    worker.setRecords(slice);
    std::atomic<int> reports = 0;
    // A direct connection runs the slot on the worker thread, hence the atomic counter.
    connect(&worker, &CalcTaxThread::taxCalculated, this, [&] { ++reports; }, Qt::DirectConnection);
    worker.start();
    // Waits until the worker is actually computing, so stop reaches a running thread.
    QTRY_VERIFY(reports > 0);
    Q_EMIT worker.stop();
    QVERIFY(worker.wait(5000));
    const int done = reports;
    QVERIFY(done < 200000);
    // done is a whole number of portions, and the memos show the records were taken in slice order
    // up to that point.
    QVERIFY(done % CalcTaxThread::PortionSize == 0); // stops between portions
    QVERIFY(owned[size_t(done) - 1]->memo.size() > 0);
    QVERIFY(owned[size_t(done)]->memo.isEmpty());
}

void TestCalcTaxThread::abortFlagStopsBeforeNextRecord_data()
{
    QTest::addColumn<int>("raiseAfter"); // reports before the flag goes up; -1: before start()
    QTest::newRow("raised before start") << -1;
    QTest::newRow("raised at the first record") << 1;
    QTest::newRow("raised inside a portion") << 7;
}

// Unlike stop, the shared flag is read before each record, so the worker halts after exactly
// raiseAfter reports, even mid-portion.
void TestCalcTaxThread::abortFlagStopsBeforeNextRecord()
{
    QFETCH(int, raiseAfter);
    std::vector<std::unique_ptr<Salary>> owned;
    std::vector<Salary *> slice;
    for (int i = 0; i < 100; ++i) {
        owned.push_back(std::make_unique<Salary>());
        owned.back()->setMonthly(900000, 0, 1);
        slice.push_back(owned.back().get());
    }
    // The flag starts raised only for the -1 row, which must then compute nothing.
    std::atomic<bool> abort = raiseAfter < 0;
    CalcTaxThread worker(350000);
    worker.setRecords(slice);
    worker.setAbortFlag(&abort);
    std::atomic<int> reports = 0;
    connect(&worker, &CalcTaxThread::taxCalculated, this, [&] {
        if (++reports == raiseAfter)
            abort = true;
    }, Qt::DirectConnection);
    worker.start();
    QVERIFY(worker.wait(5000));
    // For the -1 row, expected becomes 0. Records before expected have memos and all later ones
    // stay untouched.
    const int expected = std::max(raiseAfter, 0);
    QCOMPARE(int(reports), expected);
    for (int i = 0; i < 100; ++i)
        QCOMPARE(owned[size_t(i)]->memo.isEmpty(), i >= expected);
}

VARO_TEST_CORE_MAIN(TestCalcTaxThread)
#include "tst_calctaxthread.moc"
