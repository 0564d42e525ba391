// A whole batch run headless: N generated payroll rows in the input table,
// 计算 to the end, and the time from the click to the results shown, split
// into computing and filling the result table; the history file is written on
// a thread of its own meanwhile. "stall" is the longest the window thread went
// without turning its event loop (what the user sees as a frozen window).
//   bench_batch [N ...]    (default 1000 10000 100000)

#include "batchcalcwid.h"
#include "benchpayroll.h"
#include "benchsupport.h"
#include "userprompt.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    QApplication app(argc, argv);
    UserPrompt::setMessageHandler([](QWidget *, const UserPrompt::Message &) { return QMessageBox::Ok; });

    QList<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes << QString::fromLocal8Bit(argv[i]).toInt();
    if (sizes.isEmpty())
        sizes = {1000, 10000, 100000};

    std::printf("batch run end to end (target: 100,000 rows under 10 s and 1.5 GB)\n");
    std::printf("%9s %10s %10s %10s %10s %10s %10s %9s\n", "rows", "fill in", "computing", "results", "history",
                "total", "stall", "peak MiB");
    for (int rows : sizes) {
        BatchCalcWid page;
        page.resize(1200, 700);
        page.show();
        QElapsedTimer clock;
        clock.start();
        fillPayroll(page, rows);
        const qint64 input = clock.restart();
        // A timer that should fire every 5 ms notes the longest gap.
        QElapsedTimer tick;
        qint64 stall = 0;
        QTimer heartbeat;
        QObject::connect(&heartbeat, &QTimer::timeout, [&] { stall = std::max(stall, tick.restart()); });
        QTest::qWait(50); // the input table's first paint is not the run's
        tick.start();
        heartbeat.start(5);
        clock.restart();
        page.calc();
        while (page.dataState() != BatchCalcWid::Calculated || page.isCalculating())
            QTest::qWait(1);
        const qint64 total = clock.elapsed();
        while (page.isSaving())
            QTest::qWait(1);
        heartbeat.stop();
        const auto t = page.lastRunTimings();
        std::printf("%9d %8lldms %8lldms %8lldms %8lldms %8lldms %8lldms %9ld\n", rows, (long long)input,
                    (long long)t.computing, (long long)t.filling, (long long)t.saving, (long long)total,
                    (long long)stall, peakMiB());
        std::fflush(stdout);
    }
    return 0;
}
