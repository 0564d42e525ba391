#pragma once
// Reading written workbooks back with readers nobody here wrote: xlrd (.xls,
// with formatting information) and openpyxl (.xlsx) through peer_read.py,
// and LibreOffice converting to CSV the texts a user would see.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include <map>
#include <vector>

namespace peerreaders {

inline const QString Python = QStringLiteral("/usr/bin/python3");

// An empty text when both readers and LibreOffice are there, else what is missing.
inline QString missingReaders()
{
    QProcess probe;
    probe.start(Python, {QStringLiteral("-c"), QStringLiteral("import xlrd, openpyxl")});
    if (!probe.waitForFinished(60000) || probe.exitCode() != 0)
        return QStringLiteral("python3-xlrd and python3-openpyxl are needed (tools/setup-debian.sh)");
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
        return QStringLiteral("LibreOffice is needed: libreoffice-calc-nogui (tools/setup-debian.sh)");
    return {};
}

// What peer_read.py prints for the file (its docstring has the shape).
inline QJsonObject peerRead(const QString &path)
{
    QProcess process;
    process.start(Python, {QStringLiteral(PEER_READ_SCRIPT), path});
    if (!process.waitForFinished(300000) || process.exitCode() != 0) {
        qWarning("%s", process.readAllStandardError().constData());
        return {};
    }
    return QJsonDocument::fromJson(process.readAllStandardOutput()).object();
}

// CSV as LibreOffice writes it: fields separated by commas, quoted when
// they hold a comma, quote or line break.
inline std::vector<QStringList> parseCsv(const QString &text)
{
    std::vector<QStringList> rows(1);
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (quoted) {
            if (ch == u'"' && i + 1 < text.size() && text[i + 1] == u'"')
                field += u'"', ++i;
            else if (ch == u'"')
                quoted = false;
            else
                field += ch;
        } else if (ch == u'"') {
            quoted = true;
        } else if (ch == u',') {
            rows.back() << field;
            field.clear();
        } else if (ch == u'\n') {
            rows.back() << field;
            field.clear();
            rows.emplace_back();
        } else if (ch != u'\r') {
            field += ch;
        }
    }
    if (!field.isEmpty() || !rows.back().isEmpty())
        rows.back() << field;
    else
        rows.pop_back();
    return rows;
}

// Each file's first sheet as LibreOffice shows it, as CSV rows, by the file's
// base name; one LibreOffice run for all files, as it is slow to start.
// workDir receives its profile and the CSV files.
inline std::map<QString, std::vector<QStringList>> libreOfficeCsv(const QStringList &files, const QString &workDir)
{
    const QString out = QDir(workDir).filePath(QStringLiteral("csv"));
    QProcess soffice;
    soffice.start(QStringLiteral("soffice"),
                  QStringList{QStringLiteral("-env:UserInstallation=file://") + QDir(workDir).filePath(QStringLiteral("lo-profile")),
                              QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                              QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76"), QStringLiteral("--outdir"), out}
                      + files);
    std::map<QString, std::vector<QStringList>> result;
    if (!soffice.waitForFinished(300000))
        return result;
    for (const QString &file : files) {
        const QString base = QFileInfo(file).completeBaseName();
        QFile csv(QDir(out).filePath(base + QStringLiteral(".csv")));
        if (!csv.open(QIODevice::ReadOnly)) {
            qWarning("%s", soffice.readAllStandardError().constData());
            continue;
        }
        result[base] = parseCsv(QString::fromUtf8(csv.readAll()));
    }
    return result;
}

} // namespace peerreaders
