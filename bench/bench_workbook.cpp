// Reading payroll workbooks through the workbook layer: a 60,000-row .xls, a
// 200,000-row .xlsx (six columns and a title row) as the generator writes it
// (inline strings), and the same .xlsx saved once by LibreOffice, as
// spreadsheet programs write it (a shared-string table, a style on every
// cell). Every cell touched
// through the API, wall time and peak memory; with LibreOffice headless and
// the Python readers (xlrd, openpyxl read-only) on the same files in the same
// run when they are installed. Rounds alternate (ours, peer, peer, ours, ...)
// and the figures are medians, since the machine is shared.
//
//   bench_workbook                    generate the payrolls with the peers' generator
//   bench_workbook FILE...            read these files instead
//   bench_workbook --read FILE        one measured read (used by the above)
//   bench_workbook --grid FILE        the same, then every cell's grid text

#include "book.h"
#include "celltext.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile-zip.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-utils.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace workbook;

namespace {

// Each file is read this many times by our reader and by each installed peer; with three rounds
// the median is the middle value.
const int Rounds = 3;

// Resident memory now, from the second field of /proc/self/statm (resident pages) times the page
// size in KiB: with 4096-byte pages, 2500 pages give 10000 KiB. Returns 0 if the file cannot be
// opened or has fewer than two fields.
long residentKiB()
{
    QFile statm(u"/proc/self/statm"_s);
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLong() * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

long peakKiB()
{
    // ru_maxrss is the process's peak resident set, which Linux reports in KiB, so no conversion
    // follows.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The uncompressed size of what holds the cells: every part of an .xlsx
// package inflated, or the workbook stream of an .xls.
qint64 sumSizes(GsfInfile *dir)
{
    qint64 total = 0;
    for (int i = 0; i < gsf_infile_num_children(dir); ++i) {
        GsfInput *child = gsf_infile_child_by_index(dir, i);
        // A child that is itself a directory (a folder inside the zip, a storage inside the OLE
        // file) is walked recursively; anything else adds its own size.
        if (GSF_IS_INFILE(child) && gsf_infile_num_children(GSF_INFILE(child)) >= 0)
            total += sumSizes(GSF_INFILE(child));
        else
            total += gsf_input_size(child);
        // Each child returned by index is a new reference, released once its size is added.
        g_object_unref(child);
    }
    return total;
}

qint64 uncompressedSize(const QString &path)
{
    // Called on every measurement; each read runs in a process of its own.
    gsf_init();
    GsfInput *input = gsf_input_stdio_new(QFile::encodeName(path).constData(), nullptr);
    if (!input)
        return 0;
    qint64 total = 0;
    // Zip is tried first (.xlsx); only if that fails is the file opened as an OLE compound file
    // (.xls). A file that is neither gives 0.
    if (GsfInfile *zip = gsf_infile_zip_new(input, nullptr)) {
        total = sumSizes(zip);
        g_object_unref(zip);
    } else if (GsfInfile *ole = gsf_infile_msole_new(input, nullptr)) {
        total = sumSizes(ole);
        g_object_unref(ole);
    }
    g_object_unref(input);
    return total;
}

// One measured read: load, then every cell from (0, 0) to (lastRow, lastCol)
// as the range page reads it; with grid, then every cell's grid text.
int readOnce(const QString &path, bool grid)
{
    // Taken before loading, so that the peak minus this baseline is what the book itself costs.
    const long baseline = residentKiB();
    QElapsedTimer timer;
    timer.start();
    const auto book = createBook(path);
    if (!book->load(path)) {
        std::fprintf(stderr, "%s\n", qPrintable(book->errorMessage()));
        return 2;
    }
    const qint64 loaded = timer.nsecsElapsed();
    qint64 cells = 0, texts = 0;
    double sum = 0;
    for (int i = 0; i < book->sheetCount(); ++i) {
        const Sheet *sheet = book->getSheet(i);
        for (int r = 0; r <= sheet->lastRow(); ++r) {
            for (int c = 0; c <= sheet->lastCol(); ++c) {
                ++cells;
                // The format is fetched and thrown away, so that its lookup is part of the touch
                // time.
                sheet->cellFormat(r, c);
                switch (sheet->cellType(r, c)) {
                case CellType::Number:
                    sum += sheet->readNum(r, c);
                    break;
                case CellType::String:
                    // The counts and the sum use what was read, so that every read has an effect
                    // on the printed line.
                    texts += !sheet->readStr(r, c).isEmpty();
                    break;
                default:
                    break;
                }
            }
        }
    }
    const qint64 touched = timer.nsecsElapsed();
    // Built even without grid; the loop below is then skipped and the converted time nearly equals
    // the touched time.
    CellConverter converter(*book);
    qint64 textChars = 0;
    for (int i = 0; grid && i < book->sheetCount(); ++i) {
        const Sheet *sheet = book->getSheet(i);
        for (int r = 0; r <= sheet->lastRow(); ++r) {
            for (int c = 0; c <= sheet->lastCol(); ++c)
                textChars += converter.convert(*sheet, r, c).text.size();
        }
    }
    const qint64 converted = timer.nsecsElapsed();
    // Nine space-separated fields that compare parses by position: load, touch and convert times
    // (cumulative seconds since the start), peak KiB, baseline KiB, uncompressed bytes, cells,
    // texts and the sum.
    std::printf("%.3f %.3f %.3f %ld %ld %lld %lld %lld %.2f\n", loaded / 1e9, touched / 1e9, converted / 1e9,
                peakKiB(), baseline, uncompressedSize(path), cells, texts, sum);
    return 0;
}

struct Run
{
    // A negative time marks a run that failed, timed out or exited non-zero; median drops it.
    double seconds = -1;
    QByteArray output;
};

Run runProcess(const QString &program, const QStringList &args)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer timer;
    timer.start();
    process.start(program, args);
    // Waits at most 600000 ms (ten minutes). On failure the process is killed and reaped before a
    // default Run with -1 is returned. Standard output is read only after a clean exit, so the
    // time includes process start and exit.
    if (!process.waitForStarted() || !process.waitForFinished(600000) || process.exitCode() != 0) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    return {timer.nsecsElapsed() / 1e9, process.readAllStandardOutput()};
}

double median(std::vector<double> v)
{
    // Failed runs are removed first; if none remain, -1 means no figure. For an even count the
    // upper middle is taken: {1, 2, 3, 4} gives 3.
    v.erase(std::remove_if(v.begin(), v.end(), [](double x) { return x < 0; }), v.end());
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The speed-ups over the peers that reading aims at: openpyxl (or xlrd) and LibreOffice.
struct Targets
{
    // How many times faster than the Python reader and than LibreOffice our read is meant to be.
    double python, office;
};

Targets targetsFor(const QString &file)
{
    // .xls files aim at 3 times xlrd and 10 times LibreOffice. An .xlsx whose name contains
    // "libreoffice" (the suffix savedByLibreOffice gives) aims at 10 and 5. Any other .xlsx aims
    // at 10 and 3.
    if (!file.endsWith(u".xlsx"_s, Qt::CaseInsensitive))
        return {3, 10};
    if (QFileInfo(file).fileName().contains(u"libreoffice"_s))
        return {10, 5};
    return {10, 3};
}

// The payroll as LibreOffice saves it: shared strings and styled cells.
QString savedByLibreOffice(const QString &file, const QString &outDir)
{
    const QString soffice = QStandardPaths::findExecutable(u"soffice"_s);
    if (soffice.isEmpty())
        return QString();
    // A fresh profile for each call; it is removed when this function returns.
    QTemporaryDir profile;
    const Run run = runProcess(soffice, {u"-env:UserInstallation=file://"_s + profile.path(), u"--headless"_s,
                                         u"--norestore"_s, u"--nolockcheck"_s, u"--convert-to"_s,
                                         u"xlsx:Calc MS Excel 2007 XML"_s, u"--outdir"_s, outDir, file});
    // LibreOffice keeps the input's file name. It is written into outDir, a different folder from
    // the input, so the input is not overwritten.
    const QString saved = outDir + u'/' + QFileInfo(file).fileName();
    if (run.seconds < 0 || !QFileInfo::exists(saved))
        return QString();
    // The rename gives the name that targetsFor recognises. Any failure along the way returns an
    // empty path.
    const QString named = outDir + u'/' + QFileInfo(file).completeBaseName() + u"-libreoffice.xlsx"_s;
    return QFile::rename(saved, named) ? named : QString();
}

void compare(const QString &self, const QString &file, const QString &peers)
{
    const bool xlsx = file.endsWith(u".xlsx"_s, Qt::CaseInsensitive);
    const Targets targets = targetsFor(file);
    const QString python = u"/usr/bin/python3"_s;
    const QString readCells = peers + u"/read_cells.py"_s;
    const bool havePython = QFileInfo::exists(readCells) && QFileInfo::exists(python);
    const QString soffice = QStandardPaths::findExecutable(u"soffice"_s);
    QTemporaryDir csvDir;

    std::vector<double> ours, oursLoad, oursTouch, python_, office;
    QList<QByteArray> fields;
    // Within a round our read comes first, then the Python reader, then LibreOffice. A failed read
    // of our own ends this file's comparison.
    for (int round = 0; round < Rounds; ++round) {
        const Run own = runProcess(self, {u"--read"_s, file});
        if (own.seconds < 0) {
            std::printf("%s: our read failed\n", qPrintable(file));
            return;
        }
        // Only the last round's fields are kept for the peak, baseline, size and count figures
        // printed below.
        fields = own.output.trimmed().split(' ');
        ours.push_back(own.seconds);
        oursLoad.push_back(fields.value(0).toDouble());
        oursTouch.push_back(fields.value(1).toDouble());
        if (havePython)
            python_.push_back(runProcess(python, {readCells, file}).seconds);
        if (!soffice.isEmpty())
            office.push_back(runProcess(soffice, {u"--headless"_s, u"--convert-to"_s, u"csv"_s, u"--outdir"_s,
                                                  csvDir.path(), file})
                                 .seconds);
    }
    // A single grid run. Its extra time is field 2 minus field 1, the conversion alone, without
    // load or touch.
    const Run grid = runProcess(self, {u"--grid"_s, file});
    const QList<QByteArray> gridFields = grid.output.trimmed().split(' ');
    const double gridSeconds = gridFields.value(2).toDouble() - gridFields.value(1).toDouble();
    const double peak = fields.value(3).toDouble() / 1024.0;
    const double base = fields.value(4).toDouble() / 1024.0;
    const double data = fields.value(5).toDouble() / 1048576.0;
    const double mine = median(ours);
    std::printf("%s (%.1f MB; %.1f MB uncompressed; %s cells, %s texts)\n", qPrintable(QFileInfo(file).fileName()),
                QFileInfo(file).size() / 1048576.0, data, fields.value(6).constData(), fields.value(7).constData());
    std::printf("  workbook layer    %.3f s wall, process included (load %.3f s, touch every cell %.3f s;"
                " grid texts of every cell %.3f s more)\n",
                mine, median(oursLoad), median(oursTouch) - median(oursLoad), gridSeconds);
    // The memory added by loading per byte of uncompressed data. With no uncompressed size
    // measured, the ratio prints as 0.
    std::printf("  peak memory       %.1f MB (%.1f MB before loading: %.2f x the uncompressed data)\n", peak, base,
                data > 0 ? (peak - base) / data : 0.0);
    // A median of -1 (no successful runs) is reported as not installed. Otherwise the ratio is
    // peer time over ours: 3.0 s against 0.5 s prints 6.0 x.
    const auto peer = [&](const char *name, const std::vector<double> &times, double target) {
        const double t = median(times);
        if (t < 0)
            std::printf("  %-17s not installed\n", name);
        else
            std::printf("  %-17s %.3f s wall: ours is %.1f x faster (target %.0f x)\n", name, t, t / mine, target);
    };
    // The same read_cells.py runs for both formats; only the label follows the file type.
    peer(xlsx ? "openpyxl read-only" : "xlrd", python_, targets.python);
    peer("LibreOffice (csv)", office, targets.office);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    // The child mode that runProcess calls back into. It needs exactly two arguments, so any other
    // shape is taken as a list of files.
    if (args.size() == 2 && (args[0] == u"--read" || args[0] == u"--grid"))
        return readOnce(args[1], args[0] == u"--grid");

    const QString peers = QDir::cleanPath(QStringLiteral(VARO_SOURCE_DIR) + u"/../shared/peers"_s);
    QTemporaryDir work;
    // With no files given, the payrolls are generated. A missing generator is not counted as a
    // failure and exits 0.
    if (args.isEmpty()) {
        const QString generator = peers + u"/gen_payroll.py"_s;
        if (!QFileInfo::exists(generator)) {
            std::printf("bench_workbook: no payroll generator at %s; pass workbook files instead\n",
                        qPrintable(generator));
            return 0;
        }
        for (const auto &[rows, name] : {std::pair{60000, u"payroll-60000.xls"_s},
                                         std::pair{200000, u"payroll-200000.xlsx"_s}}) {
            const QString out = work.filePath(name);
            if (runProcess(u"/usr/bin/python3"_s, {generator, u"--rows"_s, QString::number(rows), out}).seconds < 0) {
                std::printf("bench_workbook: generating %s failed\n", qPrintable(name));
                return 1;
            }
            args << out;
        }
        const QDir saved(work.filePath(u"saved"_s));
        saved.mkpath(u"."_s);
        // args.last() is the 200,000-row .xlsx. Its resaved copy is measured as a third file only
        // when LibreOffice succeeds.
        const QString resaved = savedByLibreOffice(args.last(), saved.path());
        if (resaved.isEmpty())
            std::printf("bench_workbook: LibreOffice could not save the payroll; that file is left out\n");
        else
            args << resaved;
    }
    for (const QString &file : std::as_const(args))
        compare(app.applicationFilePath(), file, peers);
    return 0;
}
