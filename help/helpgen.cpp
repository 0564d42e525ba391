// Typesets the help documents at build time:
//   helpgen ROOT OUTDIR [--html DIR]
// ROOT holds src/ and images/; OUTDIR receives 使用帮助.pdf and 相关法规.pdf.
// With --html, the prepared sources (engine figures filled in) are written
// to DIR as well, for checking what was typeset.

#include "helpbook.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QSaveFile>
#include <QTextStream>

using namespace Qt::StringLiterals;

namespace {

struct Document
{
    QString source;
    QString pdf;
};

const Document kDocuments[] = {
    {u"user-guide.html"_s, u"使用帮助.pdf"_s},
    {u"laws.html"_s, u"相关法规.pdf"_s},
};

int fail(const QString &message)
{
    QTextStream(stderr) << "helpgen: " << message << '\n';
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    // Runs on build machines without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    QStringList args = app.arguments().mid(1);
    QString htmlDir;
    if (const qsizetype i = args.indexOf(u"--html"_s); i >= 0 && i + 1 < args.size()) {
        htmlDir = args.at(i + 1);
        args.remove(i, 2);
    }
    if (args.size() != 2)
        return fail(u"usage: helpgen ROOT OUTDIR [--html DIR]"_s);
    const QString root = args.at(0);
    const QString outDir = args.at(1);

    if (!QFontDatabase::families().contains(HelpBook::fontFamily()))
        return fail(u"the font \"%1\" is not installed (Debian: fonts-noto-cjk)"_s.arg(HelpBook::fontFamily()));
    for (const QString &dir : {outDir, htmlDir}) {
        if (!dir.isEmpty() && !QDir().mkpath(dir))
            return fail(u"cannot create %1"_s.arg(dir));
    }

    for (const Document &d : kDocuments) {
        HelpBook book(root);
        QString error;
        if (!book.load(d.source, &error))
            return fail(error);
        if (!htmlDir.isEmpty()) {
            QSaveFile f(htmlDir + u'/' + d.source);
            if (!f.open(QIODevice::WriteOnly) || f.write(book.html().toUtf8()) < 0 || !f.commit())
                return fail(u"cannot write %1"_s.arg(f.fileName()));
        }
        // Typeset beside the target and rename, so an interrupted build never
        // leaves a truncated PDF that looks finished.
        const QString target = outDir + u'/' + d.pdf;
        const QString partial = target + u".part"_s;
        int pages = 0;
        if (!book.writePdf(partial, &pages, &error))
            return fail(error);
        QFile::remove(target);
        if (!QFile::rename(partial, target))
            return fail(u"cannot replace %1"_s.arg(target));
        QTextStream out(stdout);
        out << d.pdf << ": " << pages << " pages";
        if (!book.missingImages().isEmpty())
            out << ", placeholders for " << book.missingImages().join(u", "_s);
        out << '\n';
    }
    return 0;
}
