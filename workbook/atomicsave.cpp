/*
 * Saves a file by letting a caller-supplied writer fill a hidden temporary sibling, flushing it
 * with fsync, giving it the permissions of the file it replaces (or the umask default), and
 * renaming it over the destination. The steps run in that order: path checks, temporary file,
 * writer, sync, permissions, rename. Any failure returns false with a message in *error. The
 * QTemporaryFile then deletes the temporary file, unless the rename already succeeded.
 */
#include "atomicsave.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace workbook {

namespace {

QString systemError()
{
    // Reads errno, so it must be called straight after the failing system call.
    return QString::fromLocal8Bit(std::strerror(errno));
}

bool syncToDisk(const QByteArray &path, QString *error)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    // Reopens by name because QTemporaryFile's handle was closed before the writer ran. A failed
    // open and a failed fsync give the same message.
    if (fd < 0 || ::fsync(fd) != 0) {
        *error = u"无法写入文件：%1"_s.arg(systemError());
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    ::close(fd);
    return true;
}

// A new file gets the permissions any new file of the user gets; a replaced
// one keeps its own.
void copyPermissions(const QByteArray &from, const QByteArray &to)
{
    struct stat existing {};
    if (::stat(from.constData(), &existing) == 0) {
        ::chmod(to.constData(), existing.st_mode & 07777);
        return;
    }
    // umask can only be read by setting it, so it is set to 0 and put back at once. With umask 022
    // the mode becomes 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(to.constData(), 0666 & ~mask);
}

} // namespace

bool saveAtomically(const QString &path, const TempFileWriter &write, QString *error)
{
    const QFileInfo info(path);
    if (info.fileName().isEmpty()) {
        *error = u"文件名为空"_s;
        return false;
    }
    if (info.isDir()) {
        *error = u"“%1”是一个文件夹"_s.arg(QDir::toNativeSeparators(path));
        return false;
    }
    const QDir dir = info.absoluteDir();
    if (!dir.exists()) {
        *error = u"文件夹不存在：%1"_s.arg(QDir::toNativeSeparators(dir.path()));
        return false;
    }
    // The template keeps the temporary file in the destination's folder, hidden by a leading dot;
    // QTemporaryFile replaces XXXXXX.
    QTemporaryFile temp(dir.filePath(u".%1.XXXXXX"_s.arg(info.fileName())));
    if (!temp.open()) {
        *error = u"无法在文件夹 %1 中创建文件：%2"_s.arg(QDir::toNativeSeparators(dir.path()), temp.errorString());
        return false;
    }
    temp.close();
    const QByteArray tempName = QFile::encodeName(temp.fileName());
    const QByteArray destName = QFile::encodeName(info.absoluteFilePath());
    if (!write(temp.fileName(), error) || !syncToDisk(tempName, error))
        return false;
    copyPermissions(destName, tempName);
    if (::rename(tempName.constData(), destName.constData()) != 0) {
        *error = u"无法替换文件 %1：%2"_s.arg(QDir::toNativeSeparators(path), systemError());
        return false;
    }
    // Auto-removal is turned off only after a successful rename, since the temporary name now is
    // the destination.
    temp.setAutoRemove(false);
    return true;
}

} // namespace workbook
