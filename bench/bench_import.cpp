// The import wizard on large payrolls, walked headless page by page as a
// clerk does: the range page's load (workbook read, every sheet shown as a
// grid), the mapping page, the check page (every rule calculated for every
// row into the preview) and the ready page (rows into the batch page's input
// table). Prints the time of each page and the peak memory of the process.
//
//   bench_import                 generate 10,000 and 100,000 rows × 20 columns
//                                (.xlsx) and 60,000 (.xls), then measure each
//   bench_import FILE            measure one workbook (first sheet, title row 1)
//   bench_import --write FILE N  write the generated payroll of N rows
//
// Each file is measured in a process of its own, so that peaks do not mix.

#include "batchcalcwid.h"
#include "benchsupport.h"
#include "book.h"
#include "datacontrastpage.h"
#include "datasourcepage.h"
#include "formulabox.h"
#include "importwizard.h"
#include "ktablewidget.h"
#include "userprompt.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QTemporaryDir>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// CPU time of the process in milliseconds: on a shared machine the wall
// time of a page says more about the neighbours than about the page.
// A payroll of 20 columns as a real one looks: code, name, department and
// post as text; the rest amounts, with the six base columns among them.
bool writePayroll(const QString &path, int rows)
{
    auto book = workbook::createBook(path);
    workbook::Format *money = book->addFormat();
    money->setNumFormat(4);
    workbook::Sheet *sheet = book->addSheet(u"工资表"_s);
    const QStringList titles{u"编码"_s, u"姓名"_s, u"部门"_s, u"岗位"_s, u"基本工资"_s, u"岗位工资"_s,
                             u"绩效工资"_s, u"加班费"_s, u"交通补贴"_s, u"通讯补贴"_s, u"餐补"_s, u"月应发工资"_s,
                             u"养老保险"_s, u"医疗保险"_s, u"失业保险"_s, u"住房公积金"_s, u"三险一金"_s,
                             u"年终奖金"_s, u"企业年金"_s, u"备注"_s};
    for (int c = 0; c < titles.size(); ++c)
        sheet->writeStr(0, c, titles[c]);
    const QString departments[] = {u"财务部"_s, u"销售部"_s, u"技术部"_s, u"生产部"_s, u"行政部"_s};
    quint32 seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    for (int r = 1; r <= rows; ++r) {
        sheet->writeStr(r, 0, u"%1"_s.arg(r, 6, 10, QChar(u'0')));
        sheet->writeStr(r, 1, u"员工%1"_s.arg(r));
        sheet->writeStr(r, 2, departments[r % 5]);
        sheet->writeStr(r, 3, r % 7 ? u"职员"_s : u"经理"_s);
        double gross = 0;
        for (int c = 4; c <= 10; ++c) {
            const double v = double(next() % 500000) / 100.0;
            gross += v;
            sheet->writeNum(r, c, v, money);
        }
        sheet->writeNum(r, 11, gross, money);
        double insurance = 0;
        for (int c = 12; c <= 15; ++c) {
            const double v = std::round(gross * (c == 15 ? 7 : 2)) / 100.0;
            insurance += v;
            sheet->writeNum(r, c, v, money);
        }
        sheet->writeNum(r, 16, insurance, money);
        if (next() % 5 < 2)
            sheet->writeNum(r, 17, double(next() % 5000000) / 100.0, money);
        if (next() % 5 == 0)
            sheet->writeNum(r, 18, double(next() % 300000) / 100.0, money);
        sheet->writeStr(r, 19, r % 11 ? QString() : u"试用期"_s);
    }
    if (!book->save(path)) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(path), qPrintable(book->errorMessage()));
        return false;
    }
    return true;
}

int measure(const QString &path)
{
    QTemporaryDir home;
    QDir::setCurrent(home.path());
    // A box would wait for a click that never comes: say it and go on.
    UserPrompt::setMessageHandler([](QWidget *, const UserPrompt::Message &m) {
        std::fprintf(stderr, "%s %s\n", qPrintable(m.text), qPrintable(m.informativeText));
        return QMessageBox::Ok;
    });
    ImportWizard::setSettingsPath(home.filePath(u"importset.ini"_s));
    BatchCalcWid page;
    ImportWizard wizard(page.inputTable(), 0, &page);
    wizard.show();
    auto *source = static_cast<DataSourcePage *>(wizard.page(ImportWizard::SourcePage));
    source->fileEdit()->setText(path);
    source->setBox()->setCurrentIndex(0);
    QElapsedTimer clock;
    QElapsedTimer whole;
    long long cpu = cpuMs();
    auto report = [&](const char *what) {
        const long long now = cpuMs();
        std::printf("  %-28s %7lld ms  (CPU %lld ms)\n", what, clock.elapsed(), now - cpu);
        cpu = now;
    };
    whole.start();
    std::printf("%s\n", qPrintable(QFileInfo(path).fileName()));

    clock.start();
    wizard.next();
    report("range page (load and show)");
    clock.restart();
    wizard.next();
    auto *contrast = static_cast<DataContrastPage *>(wizard.page(ImportWizard::ContrastPage));
    contrast->findChild<QPushButton *>(u"matchButton"_s)->click();
    // A rule that combines columns, as payrolls need.
    contrast->formulaBox(3)->setFormula(u"M+N+O+P"_s);
    report("mapping page");
    clock.restart();
    wizard.next();
    report("check page (preview)");
    clock.restart();
    wizard.next();
    wizard.button(QWizard::FinishButton)->click();
    page.inputChanged();
    report("ready page (import)");
    std::printf("  whole wizard                 %7lld ms, %d rows in the input table\n", whole.elapsed(),
                page.inputTable()->rowCount() - 2);
    std::printf("  peak memory                  %7ld MiB\n", peakMiB());
    const bool imported = page.inputTable()->rowCount() > 2;

    // Cancel pressed a while into a second load of the same file: how long
    // until the range page is back in the user's hands.
    for (int delay : {300, 1500}) {
        ImportWizard again(page.inputTable(), 0, &page);
        again.show();
        auto *first = static_cast<DataSourcePage *>(again.page(ImportWizard::SourcePage));
        first->fileEdit()->setText(path);
        QElapsedTimer sinceCancel;
        QTimer::singleShot(delay, &again, [&] {
            for (auto *dialog : again.findChildren<QProgressDialog *>()) {
                sinceCancel.start();
                dialog->cancel();
            }
        });
        again.next();
        std::printf("  cancel after %4d ms          %7lld ms until the page is back\n", delay,
                    sinceCancel.isValid() ? sinceCancel.elapsed() : -1LL);
    }
    return imported ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QFont::insertSubstitutions(u"微软雅黑"_s, {u"Noto Sans CJK SC"_s, u"WenQuanYi Micro Hei"_s});
    QApplication::setFont(QFont(u"微软雅黑"_s, 9));
    if (argc == 4 && qstrcmp(argv[1], "--write") == 0)
        return writePayroll(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt()) ? 0 : 1;
    if (argc > 1)
        return measure(QString::fromLocal8Bit(argv[1]));

    QTemporaryDir dir;
    const std::pair<QString, int> files[] = {
        {u"payroll-10000.xlsx"_s, 10000}, {u"payroll-60000.xls"_s, 60000}, {u"payroll-100000.xlsx"_s, 100000}};
    int failures = 0;
    for (const auto &[name, rows] : files) {
        const QString path = dir.filePath(name);
        if (!writePayroll(path, rows))
            return 1;
        // A process of its own per file: the peak is that file's.
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(), {path});
        child.waitForFinished(-1);
        failures += child.exitCode() != 0;
    }
    return failures;
}
