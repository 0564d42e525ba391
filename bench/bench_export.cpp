// The export wizard headless on a computed payroll: N generated rows with
// two extension columns, computed by the batch page, then the wizard walked
// to its end with template "全部薪酬列": the preview (entering the ready page
// and painting it) and "执行" writing the workbook, .xlsx always and .xls
// where the rows fit one. "stall" is the longest the window thread went
// without turning its event loop during "执行" (the file itself is written
// on a thread of its own); peak is the process's, batch page tables included.
//   bench_export [N ...]    (default 10000 60000 100000)

#include "batchcalcwid.h"
#include "benchpayroll.h"
#include "benchsupport.h"
#include "exportfilepage.h"
#include "exportwizard.h"
#include "exportwriter.h"
#include "tablesource.h"
#include "userprompt.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// Processor time of the whole process (all threads), so that figures taken
// on a busy machine still say what the work costs.
struct Figures
{
    qint64 preview = 0;
    qint64 write = 0;
    qint64 writeCpu = 0;
    qint64 stall = 0;
    qint64 bytes = 0;
    bool ok = false;
};

// Walks the wizard to its end and writes `path`.
Figures exportTo(BatchCalcWid &page, const QString &path)
{
    Figures f;
    ExportWizard wizard(page.inputTable(), page.resultTable(), &page);
    wizard.show();
    static_cast<ExportFilePage *>(wizard.page(ExportWizard::FilePage))->fileEdit()->setText(path);
    wizard.next();
    wizard.findChild<QComboBox *>(u"templateBox"_s)->setCurrentIndex(2);
    wizard.next();
    QElapsedTimer clock;
    clock.start();
    wizard.next();
    wizard.repaint();
    f.preview = clock.elapsed();

    QElapsedTimer tick;
    QTimer heartbeat;
    QObject::connect(&heartbeat, &QTimer::timeout, [&] { f.stall = std::max(f.stall, tick.restart()); });
    tick.start();
    heartbeat.start(5);
    clock.restart();
    const qint64 cpu = cpuMs();
    wizard.button(QWizard::FinishButton)->click();
    f.write = clock.elapsed();
    f.writeCpu = cpuMs() - cpu;
    f.stall = std::max(f.stall, tick.elapsed());
    heartbeat.stop();
    f.ok = wizard.result() == QDialog::Accepted;
    f.bytes = QFileInfo(path).size();
    return f;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    QDir::setCurrent(home.path());
    QApplication app(argc, argv);
    UserPrompt::setMessageHandler([](QWidget *, const UserPrompt::Message &m) {
        if (m.text != u"导出成功"_s && !m.text.isEmpty() && m.informativeText.startsWith(u"请关闭"_s))
            std::fprintf(stderr, "%s\n", qPrintable(m.informativeText));
        return QMessageBox::Ok;
    });
    ColumnGroup *ext = ColumnRegistry::instance()->inputGroup(ColumnRegistry::ExtensionGroup);
    ext->addColumn(u"部门"_s, ColumnDef::Input, 6, 90);
    ext->addColumn(u"补贴"_s, ColumnDef::Input, 7, 80);

    QList<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes << QString::fromLocal8Bit(argv[i]).toInt();
    if (sizes.isEmpty())
        sizes = {10000, 60000, 100000};

    std::printf("export of a computed payroll, template 全部薪酬列, 25 columns\n"
                "(target: 100,000 rows, preview + .xlsx under 6 s and 1.5 GB)\n");
    std::printf("%8s %6s %10s %10s %10s %10s %10s %9s\n", "rows", "kind", "preview", "write", "write cpu", "stall",
                "file MiB", "peak MiB");
    for (int rows : sizes) {
        BatchCalcWid page;
        page.resize(1200, 700);
        page.show();
        fillPayroll(page, rows, true);
        page.calc();
        while (page.dataState() != BatchCalcWid::Calculated || page.isCalculating())
            QTest::qWait(5);
        QTest::qWait(50);
        for (const QString &kind : {u"xlsx"_s, u"xls"_s}) {
            if (kind == u"xls"_s && rows + 5 > 65536)
                continue;
            const QString path = home.filePath(u"payroll-%1.%2"_s.arg(rows).arg(kind));
            const Figures f = exportTo(page, path);
            std::printf("%8d %6s %8lldms %8lldms %8lldms %8lldms %10.1f %9ld%s\n", rows, qPrintable(kind),
                        (long long)f.preview, (long long)f.write, (long long)f.writeCpu, (long long)f.stall,
                        f.bytes / 1048576.0, peakMiB(),
                        f.ok ? "" : "  FAILED");
            std::fflush(stdout);
            QFile::remove(path);

            // The same through the core alone.
            TableSource source(page.inputTable(), page.resultTable());
            const ExportLayout layout(ExportTemplates().columns(ExportTemplates::AllPay), u"工资"_s, &source);
            QElapsedTimer clock;
            clock.start();
            QString error;
            const bool saved = ExportWriter::write(layout, path, &error);
            std::printf("%8s %6s   core: %lldms%s\n", "", "", (long long)clock.elapsed(), saved ? "" : "  FAILED");
            QFile::remove(path);
        }
    }
    return 0;
}
