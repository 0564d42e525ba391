// imagegen: paints every image of the application into a folder at build time.
//
//   imagegen OUTDIR FILE...   write the named files (e.g. skin/19_big.jpg, img/kelm.ico);
//                             every file it knows must be asked for, and only those
//   imagegen --sheet OUTDIR   write contact sheets (PNG) to look the images over
//   imagegen --icons OUTDIR   write the desktop icon in the usual sizes as a
//                             hicolor theme tree (OUTDIR/48x48/apps/varo.png ...)

#include "contactsheet.h"
#include "images.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageWriter>
#include <QSet>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

const QString IcoFile = u"img/kelm.ico"_s;

int fail(const QString &message)
{
    std::fprintf(stderr, "imagegen: %s\n", qPrintable(message));
    return 1;
}

bool save(const QImage &img, const QString &path)
{
    QImageWriter writer(path);
    if (path.endsWith(u".jpg"_s)) {
        writer.setFormat("jpeg");
        writer.setQuality(path.contains(u"_big"_s) ? 86 : 90);
        writer.setOptimizedWrite(true);
        writer.setProgressiveScanWrite(true);
    } else {
        writer.setFormat("png");
    }
    return writer.write(img);
}

int writeAll(const QString &outDir, const QStringList &requested)
{
    const QList<ImageEntry> entries = allImages();
    QSet<QString> known{IcoFile};
    for (const ImageEntry &e : entries)
        known.insert(e.file);
    const QSet<QString> asked(requested.begin(), requested.end());
    for (const QString &f : asked - known)
        return fail(u"no painter for %1"_s.arg(f));
    for (const QString &f : known - asked)
        return fail(u"%1 is painted but not listed in the build"_s.arg(f));

    for (const ImageEntry &e : entries) {
        const QString path = outDir + u'/' + e.file;
        if (!QDir().mkpath(QFileInfo(path).absolutePath()) || !save(e.paint(), path))
            return fail(u"cannot write %1"_s.arg(path));
    }
    QList<QImage> sizes;
    for (int s : {16, 24, 32, 48, 64, 128, 256})
        sizes.append(paintMark(s));
    if (!writeIco(outDir + u'/' + IcoFile, sizes))
        return fail(u"cannot write %1"_s.arg(IcoFile));
    return 0;
}

// The sizes desktops look for in the hicolor theme.
bool writeDesktopIcons(const QString &outDir)
{
    for (int s : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString dir = u"%1/%2x%2/apps"_s.arg(outDir).arg(s);
        if (!QDir().mkpath(dir) || !save(paintMark(s), dir + u"/varo.png"_s))
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    // Painting text needs a GUI application; this tool never shows a window.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.size() == 2 && args[0] == u"--sheet"_s)
        return writeContactSheets(args[1]) ? 0 : fail(u"cannot write the contact sheets"_s);
    if (args.size() == 2 && args[0] == u"--icons"_s)
        return writeDesktopIcons(args[1]) ? 0 : fail(u"cannot write the desktop icons"_s);
    if (args.size() < 2 || args[0].startsWith(u'-'))
        return fail(u"usage: imagegen OUTDIR FILE... | imagegen --sheet OUTDIR | imagegen --icons OUTDIR"_s);
    const QString outDir = args.takeFirst();
    return writeAll(outDir, args);
}
