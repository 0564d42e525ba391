// The whole pipeline as a payroll service runs it: a generated payroll .xlsx
// through varo-batch (import with a saved set, calculation, export with
// "全部薪酬列" to .xlsx), against what a clerk does without us: LibreOffice
// loading the same payroll with the tax as formulas, recalculating and
// saving (../shared/peers). Rounds alternate (ours, peer, ours, peer ...) on
// the same files; each run is a process of its own, so its peak memory is
// its own (wait4, the largest of the process and its descendants). The
// peer's saved book is checked with check_formula_output.py, so a peer that
// did not recalculate is caught.
//
//   bench_pipeline                  10,000, 100,000 and 200,000 rows, 3 rounds
//   bench_pipeline [--rounds R] N…  other sizes

#include "importset.h"
#include "version.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char **environ;

using namespace Qt::StringLiterals;

namespace {

const QString Peers = QStringLiteral(VARO_SOURCE_DIR "/../shared/peers");
const QString Python = u"/usr/bin/python3"_s;

struct Run
{
    bool ok = false;
    double seconds = 0;
    double peakMiB = 0;
    QByteArray out;
};

// Runs a program with `env` added to the environment, its standard output
// into a file; wall time and the peak resident memory of it and its children.
Run measure(const QString &program, const QStringList &args, const QStringList &env, const QString &outFile)
{
    std::vector<QByteArray> storage;
    std::vector<char *> argv;
    storage.push_back(program.toLocal8Bit());
    for (const QString &a : args)
        storage.push_back(a.toLocal8Bit());
    const size_t argc = storage.size();
    std::vector<char *> envp;
    for (const QString &e : env)
        storage.push_back(e.toLocal8Bit());
    for (size_t i = 0; i < argc; ++i)
        argv.push_back(storage[i].data());
    argv.push_back(nullptr);
    for (size_t i = argc; i < storage.size(); ++i)
        envp.push_back(storage[i].data());
    for (char **e = environ; *e; ++e)
        envp.push_back(*e);
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const QByteArray outPath = outFile.toLocal8Bit();
    posix_spawn_file_actions_addopen(&actions, 1, outPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    QElapsedTimer timer;
    timer.start();
    pid_t pid = 0;
    Run run;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return run;
    }
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    run.seconds = timer.nsecsElapsed() / 1e9;
    run.peakMiB = usage.ru_maxrss / 1024.0;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    QFile out(outFile);
    if (out.open(QIODevice::ReadOnly))
        run.out = out.readAll();
    return run;
}

bool python(const QStringList &args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(Python, args);
    return p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The generated payroll's layout (A 编码 … F 企业年金, titles in row 1) as
// a set saved in the command's settings folder, as a user saves one in the
// import wizard.
void saveImportSet(const QString &configDir)
{
    QDir().mkpath(configDir);
    ImportSet set;
    set.sheetNO = 0;
    set.range = {2, 0, 1};
    const QStringList titles{u"编码"_s, u"姓名"_s, u"月应发工资"_s, u"三险一金"_s, u"年终奖金"_s, u"企业年金"_s};
    for (int i = 0; i < titles.size(); ++i)
        set.rules.append({titles[i], 110, QString(QChar(u'A' + i))});
    ImportSetStore(configDir + u"/importset.ini"_s, 0).save(1, 0, u"生成的工资表"_s, set);
}

void benchmark(int rows, int rounds, const QString &dir, const QString &command, const QString &soffice)
{
    const QString payroll = dir + u"/payroll-%1.xlsx"_s.arg(rows);
    const QString formulas = dir + u"/formula-%1.xlsx"_s.arg(rows);
    std::printf("%d rows: generating the payroll and the formula book...\n", rows);
    std::fflush(stdout);
    if (!python({Peers + u"/gen_payroll.py"_s, u"--rows"_s, QString::number(rows), payroll})
        || !python({Peers + u"/make_formula_book.py"_s, u"--rows"_s, QString::number(rows), formulas})) {
        std::printf("  the generators failed\n");
        return;
    }

    const QString home = dir + u"/home"_s;
    const QStringList ourEnv{u"HOME="_s + home, u"XDG_CONFIG_HOME="_s + home + u"/.config"_s};
    const QStringList peerEnv{u"HOME="_s + home};
    const QString profile = u"-env:UserInstallation=file://"_s + dir + u"/lo-profile"_s;
    const QString peerOut = dir + u"/peer"_s;

    std::vector<double> ours, oursPeak, peer, peerPeak;
    std::map<QString, std::vector<double>> steps;
    bool recalculated = true;
    for (int round = 0; round < rounds; ++round) {
        const Run mine = measure(command,
                                 {u"--json"_s, u"--import-set"_s, u"生成的工资表"_s, u"--template"_s, u"全部薪酬列"_s,
                                  payroll, dir + u"/result.xlsx"_s},
                                 ourEnv, dir + u"/summary.json"_s);
        if (!mine.ok) {
            std::printf("  varo-batch failed\n");
            return;
        }
        const QJsonObject summary = QJsonDocument::fromJson(mine.out).object();
        if (summary[u"rowsComputed"_s].toInt() != rows) {
            std::printf("  varo-batch computed %d rows, not %d\n", summary[u"rowsComputed"_s].toInt(), rows);
            return;
        }
        ours.push_back(mine.seconds);
        oursPeak.push_back(mine.peakMiB);
        const QJsonObject seconds = summary[u"seconds"_s].toObject();
        for (auto it = seconds.begin(); it != seconds.end(); ++it)
            steps[it.key()].push_back(it.value().toDouble());

        if (soffice.isEmpty())
            continue;
        QDir(peerOut).removeRecursively();
        const Run theirs = measure(soffice,
                                   {profile, u"--headless"_s, u"--norestore"_s, u"--nolockcheck"_s, u"--convert-to"_s,
                                    u"xlsx:Calc MS Excel 2007 XML"_s, u"--outdir"_s, peerOut, formulas},
                                   peerEnv, dir + u"/peer.log"_s);
        const QString saved = peerOut + u"/"_s + QFileInfo(formulas).fileName();
        if (!theirs.ok || !QFileInfo::exists(saved)) {
            std::printf("  LibreOffice failed\n");
            return;
        }
        peer.push_back(theirs.seconds);
        peerPeak.push_back(theirs.peakMiB);
        if (round == 0)
            recalculated = python({Peers + u"/check_formula_output.py"_s, u"--rows"_s, QString::number(rows), saved});
    }

    std::printf("  varo-batch   %7.2f s  peak %6.0f MiB  (rounds", median(ours), median(oursPeak));
    for (double s : ours)
        std::printf(" %.2f", s);
    std::printf(")\n    steps:");
    for (const auto &[name, values] : steps)
        std::printf(" %s %.2f s", qPrintable(name), median(values));
    std::printf("\n");
    if (soffice.isEmpty()) {
        std::printf("  LibreOffice not installed: no comparison\n");
        return;
    }
    std::printf("  LibreOffice  %7.2f s  peak %6.0f MiB  (rounds", median(peer), median(peerPeak));
    for (double s : peer)
        std::printf(" %.2f", s);
    std::printf(")  recalculated: %s\n", recalculated ? "yes" : "NO");
    std::printf("  ratio of medians: %.1f times faster (target at least 5 from 100,000 rows); "
                "peak %s 1 GB\n",
                median(peer) / median(ours), median(oursPeak) < 1024 ? "under" : "OVER");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    int rounds = 3;
    if (args.size() >= 2 && args[0] == u"--rounds"_s) {
        rounds = std::max(1, args[1].toInt());
        args = args.mid(2);
    }
    std::vector<int> sizes;
    for (const QString &a : args)
        sizes.push_back(a.toInt());
    if (sizes.empty())
        sizes = {10000, 100000, 200000};

    // A copy of the command in a bin folder of its own, so that it reads the
    // set saved in the benchmark's home, not the staging folder's settings.
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath(u"bin"_s));
    const QString command = dir.filePath(u"bin/varo-batch"_s);
    if (!QFile::copy(QStringLiteral(VARO_BATCH), command)) {
        std::fprintf(stderr, "cannot copy %s\n", VARO_BATCH);
        return 1;
    }
    saveImportSet(dir.filePath(u"home/.config/varo"_s));
    const QString soffice = QStandardPaths::findExecutable(u"soffice"_s);
    if (!soffice.isEmpty()) {
        // LibreOffice's first start in a new profile sets the profile up;
        // that is not part of what the peer's runs measure.
        QFile warm(dir.filePath(u"warm.csv"_s));
        if (warm.open(QIODevice::WriteOnly))
            warm.write("1,2\n");
        warm.close();
        measure(soffice,
                {u"-env:UserInstallation=file://"_s + dir.path() + u"/lo-profile"_s, u"--headless"_s, u"--norestore"_s,
                 u"--nolockcheck"_s, u"--convert-to"_s, u"xlsx"_s, u"--outdir"_s, dir.filePath(u"peer"_s), warm.fileName()},
                {u"HOME="_s + dir.filePath(u"home"_s)}, dir.filePath(u"peer.log"_s));
    }
    std::printf("varo-batch %s against LibreOffice recalculating the formula book, %d rounds\n", VARO_VERSION,
                rounds);
    for (int rows : sizes)
        benchmark(rows, rounds, dir.path(), command, soffice);
    return 0;
}
