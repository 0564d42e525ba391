// Writing the export's result workbook through the workbook layer: a title,
// two header rows with merged group titles, 23 text columns with borders and
// a bold total row; 60,000 rows as .xls and 200,000 rows as .xlsx. Prints
// wall time and peak memory, with python3-xlwt (.xls) and python3-openpyxl in
// write-only mode (.xlsx) writing the same workbook in the same run when they
// are installed. Each write runs in a process of its own so that its peak
// memory is its own; ours are the median of three rounds around the peer's.
//
//   bench_workbookwrite                     both kinds, ours and the peers
//   bench_workbookwrite --write ROWS OUT    one measured write (used by the above)

#include "book.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

#include <sys/resource.h>

using namespace Qt::StringLiterals;
using namespace workbook;

namespace {

const int Columns = 23;
struct Group
{
    int first, last;
    const char16_t *title;
};
const Group Groups[] = {{0, 1, u"基本信息"}, {2, 8, u"月应发工资"}, {9, 14, u"三险一金"},
                        {15, 18, u"年终奖金"}, {19, 22, u"企业年金"}};
const QString Peer = QStringLiteral(VARO_SOURCE_DIR "/bench/peer_write.py");

// The same texts peer_write.py writes, made cheaply: the export has its
// texts ready, so making them should not weigh on what is measured.
QString money(qint64 fen)
{
    // Built backwards digit by digit; fen is never negative here.
    char out[48];
    int o = sizeof out;
    qint64 v = fen;
    out[--o] = char('0' + v % 10);
    v /= 10;
    out[--o] = char('0' + v % 10);
    v /= 10;
    out[--o] = '.';
    int digits = 0;
    do {
        if (digits > 0 && digits % 3 == 0)
            out[--o] = ',';
        out[--o] = char('0' + v % 10);
        v /= 10;
        ++digits;
    } while (v > 0);
    return QString::fromLatin1(out + o, qsizetype(sizeof out) - o);
}

QString cellText(qint64 row, int col)
{
    if (col == 0)
        return QString::number(row + 1).rightJustified(6, u'0');
    if (col == 1)
        return u"职员"_s + QString::number(row % 997) + u'号';
    return money(((row + 1) * 2654435761LL + col * 40503LL) % 100000000LL);
}

bool writeResult(int rows, const QString &path, QString *error)
{
    auto book = createBook(path);
    const auto font = [&](int size, bool bold) {
        Font *f = book->addFont();
        f->setName(u"微软雅黑"_s);
        f->setSize(size);
        f->setBold(bold);
        return f;
    };
    Font *headerFont = font(11, true);
    Font *dataFont = font(10, false);
    Font *titleFont = font(20, false);
    Format *title = book->addFormat();
    title->setAlignH(AlignH::Center);
    title->setFont(titleFont);
    Format *header = book->addFormat();
    header->setAlignH(AlignH::Center);
    header->setBorder(BorderStyle::Thin);
    header->setFont(headerFont);
    header->setFillPattern(FillPattern::Solid);
    header->setPatternForegroundColor(23);
    Format *aligned[3];
    const AlignH aligns[3] = {AlignH::Left, AlignH::Center, AlignH::Right};
    for (int i = 0; i < 3; ++i) {
        aligned[i] = book->addFormat();
        aligned[i]->setAlignH(aligns[i]);
        aligned[i]->setBorder(BorderStyle::Thin);
        aligned[i]->setFont(dataFont);
    }
    Format *total = book->addFormat();
    total->setBorder(BorderStyle::Thin);
    total->setAlignH(AlignH::Right);
    total->setFont(headerFont);
    total->setFillPattern(FillPattern::Solid);
    total->setPatternForegroundColor(54);

    Sheet *sheet = book->addSheet(u"kelm"_s);
    bool ok = sheet->writeStr(0, 0, u"工资计算结果"_s, title) && sheet->setMerge(0, 0, 0, Columns - 1);
    for (const Group &g : Groups) {
        ok = ok && sheet->writeStr(1, g.first, QString::fromUtf16(g.title), header)
             && sheet->setMerge(1, 1, g.first, g.last) && sheet->setCol(g.first, g.first, 110.0 / dataFont->size());
    }
    for (int c = 0; ok && c < Columns; ++c)
        ok = sheet->writeStr(2, c, u"第%1列"_s.arg(c + 1), header);
    for (int r = 0; ok && r < rows; ++r) {
        for (int c = 0; ok && c < Columns; ++c)
            ok = sheet->writeStr(3 + r, c, cellText(r, c), aligned[std::min(c, 2)]);
    }
    for (int c = 0; ok && c < Columns; ++c)
        ok = sheet->writeStr(3 + rows, c, c == 1 ? u"总计"_s : c == 0 ? QString() : money(c * 123456789LL), total);
    ok = ok && book->save(path);
    if (!ok)
        *error = book->errorMessage();
    book->release();
    return ok;
}

struct Figures
{
    double seconds = -1;
    long peakKiB = 0;
};

Figures run(const QString &program, const QStringList &args)
{
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(-1) || process.exitCode() != 0) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program), process.readAllStandardError().constData());
        return {};
    }
    const QList<QByteArray> fields = process.readAllStandardOutput().trimmed().split(' ');
    if (fields.size() != 2)
        return {};
    return {fields[0].toDouble(), fields[1].toLong()};
}

bool peerAvailable(const QString &module)
{
    QProcess probe;
    probe.start(u"/usr/bin/python3"_s, {u"-c"_s, u"import "_s + module});
    return probe.waitForFinished(60000) && probe.exitCode() == 0;
}

void compare(const QString &self, const QString &kind, int rows, const QString &module, const QString &dir)
{
    const QString ours = dir + u"/ours."_s + kind;
    const QString theirs = dir + u"/peer."_s + kind;
    const bool withPeer = peerAvailable(module);
    std::vector<Figures> mine;
    Figures peer;
    for (int round = 0; round < 3; ++round) {
        mine.push_back(run(self, {u"--write"_s, QString::number(rows), ours}));
        if (round == 0 && withPeer)
            peer = run(u"/usr/bin/python3"_s, {Peer, QString::number(rows), theirs});
    }
    std::sort(mine.begin(), mine.end(), [](const Figures &a, const Figures &b) { return a.seconds < b.seconds; });
    const Figures median = mine[1];
    std::printf("%s, %d rows x %d columns (%.1f MB file):\n", qPrintable(kind), rows, Columns,
                QFileInfo(ours).size() / 1e6);
    std::printf("  workbook layer   %7.2f s  peak %6.0f MiB  (rounds %.2f %.2f %.2f s)\n", median.seconds,
                median.peakKiB / 1024.0, mine[0].seconds, mine[1].seconds, mine[2].seconds);
    if (!withPeer) {
        std::printf("  python3-%s not installed: no comparison\n", qPrintable(module));
        return;
    }
    std::printf("  python3-%-8s %7.2f s  peak %6.0f MiB  (%.1f MB file)\n", qPrintable(module), peer.seconds,
                peer.peakKiB / 1024.0, QFileInfo(theirs).size() / 1e6);
    if (median.seconds > 0 && peer.seconds > 0)
        std::printf("  ratio: %.1f times faster (target at least 10)\n", peer.seconds / median.seconds);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == u"--write"_s) {
        QElapsedTimer timer;
        timer.start();
        QString error;
        if (!writeResult(args[2].toInt(), args[3], &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        std::printf("%.3f %ld\n", timer.nsecsElapsed() / 1e9, usage.ru_maxrss);
        return 0;
    }
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    compare(app.applicationFilePath(), u"xls"_s, 60000, u"xlwt"_s, dir.path());
    compare(app.applicationFilePath(), u"xlsx"_s, 200000, u"openpyxl"_s, dir.path());
    return 0;
}
