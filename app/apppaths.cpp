#include "apppaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace {

// The data folder's name under share/ and the settings folder's name under
// the configuration folder; both programs use the same ones.
const QString kPackageName = u"varo"_s;

QString clean(const QString &path)
{
    return QDir::cleanPath(QDir(path).absolutePath());
}

QStringList dataCandidates(const QString &programDir, const QString &name)
{
    QStringList folders{clean(programDir + u'/' + name),
                        clean(programDir + u"/../share/"_s + kPackageName + u'/' + name)};
    const QStringList system = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
    for (const QString &dir : system)
        folders << clean(dir + u'/' + kPackageName + u'/' + name);
    folders << clean(QDir::currentPath() + u'/' + name);
    folders.removeDuplicates();
    return folders;
}

} // namespace

namespace AppPaths {

QString programDir()
{
    return QCoreApplication::applicationDirPath();
}

QString dataDirFor(const QString &programDir, const QString &name)
{
    for (const QString &dir : dataCandidates(programDir, name)) {
        if (QFileInfo(dir).isDir())
            return dir;
    }
    return {};
}

QString dataFileFor(const QString &programDir, const QString &relative)
{
    // Each candidate folder in turn: an incomplete help/ beside the program
    // does not hide a complete installed one.
    const qsizetype slash = relative.indexOf(u'/');
    const QString folder = relative.left(slash);
    const QString rest = relative.mid(slash + 1);
    for (const QString &dir : dataCandidates(programDir, folder)) {
        const QString path = dir + u'/' + rest;
        if (QFileInfo(path).isFile())
            return path;
    }
    return {};
}

QString dataDir(const QString &name)
{
    return dataDirFor(programDir(), name);
}

QString dataFile(const QString &relative)
{
    return dataFileFor(programDir(), relative);
}

QString settingsDirFor(const QString &programDir)
{
    // A folder of its own is one that carries the program's data; a bin
    // folder shared with other programs never does, even when the user (root,
    // say) may write to it.
    const QDir dir(programDir);
    const bool ownFolder = dir.exists(u"help"_s) || dir.exists(u"examples"_s);
    if (ownFolder && QFileInfo(programDir).isWritable())
        return clean(programDir);
    return clean(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u'/'
                 + kPackageName);
}

QString settingsDir()
{
    const QString dir = settingsDirFor(programDir());
    QDir().mkpath(dir);
    return dir;
}

QString settingsFile(const QString &name)
{
    return settingsDir() + u'/' + name;
}

} // namespace AppPaths
