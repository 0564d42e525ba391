#include "historyfiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace HistoryFiles {

QString directory()
{
    const QString dir = QDir::homePath() + u"/kelm/log/"_s;
    QDir().mkpath(dir);
    return dir;
}

QString uniquePath(const QString &dir, const QString &ext, const QDateTime &when)
{
    // Within one second the names go on "-1", "-2" … past the highest one
    // there is, never back into a gap that the history cleared: the list
    // tells new from old by these names.
    const QString stamp = when.toString(u"yyMMddhhmmss"_s);
    const QDir folder(dir);
    int highest = -1;
    for (const QString &name : folder.entryList({stamp + u"*."_s + ext}, QDir::Files)) {
        const QString base = name.chopped(ext.size() + 1);
        if (base == stamp) {
            highest = std::max(highest, 0);
        } else if (base.at(stamp.size()) == u'-') {
            bool ok = false;
            const int n = base.mid(stamp.size() + 1).toInt(&ok);
            if (ok)
                highest = std::max(highest, n);
        }
    }
    if (highest < 0)
        return folder.filePath(stamp + u'.' + ext);
    return folder.filePath(stamp + u'-' + QString::number(highest + 1) + u'.' + ext);
}

QString claimPath(const QString &dir, const QString &ext, const QDateTime &when)
{
    // Each failed attempt means someone else took that name just now; the
    // next uniquePath() sees it and goes past it.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const QString path = uniquePath(dir, ext, when);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return path;
        if (!file.exists())
            return {}; // not a race: the folder cannot be written
    }
    return {};
}

QString timeText(const QDateTime &when)
{
    return when.toString(u"yy-MM-dd hh:mm"_s);
}

bool write(const QString &path, const std::function<void(QDataStream &)> &writeBody)
{
    QSaveFile file(path);
    bool written = file.open(QIODevice::WriteOnly);
    if (written) {
        QDataStream out(&file);
        out.setVersion(StreamVersion);
        writeBody(out);
        written = out.status() == QDataStream::Ok;
        if (!written)
            file.cancelWriting();
        else
            written = file.commit();
    }
    if (!written && QFileInfo(path).size() == 0)
        QFile::remove(path); // the name claimed for this file
    return written;
}

bool readHeader(QDataStream &in, Header *header)
{
    Header h;
    in >> h.time >> h.amount1 >> h.amount2;
    if (in.status() != QDataStream::Ok || h.time.size() > 64 || !std::isfinite(h.amount1)
        || !std::isfinite(h.amount2)) {
        return false;
    }
    *header = h;
    return true;
}

bool readHeader(const QString &path, Header *header)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QDataStream in(&file);
    in.setVersion(StreamVersion);
    return readHeader(in, header);
}

namespace {

// Saving order of history names: "stamp.ext" before "stamp-1.ext" before
// "stamp-2.ext" … "stamp-10.ext", which plain name order would not give.
bool savedEarlier(const QFileInfo &a, const QFileInfo &b)
{
    auto key = [](const QFileInfo &info) {
        const QString base = info.completeBaseName();
        const qsizetype dash = base.lastIndexOf(u'-');
        bool numbered = false;
        const int n = dash > 0 ? base.mid(dash + 1).toInt(&numbered) : 0;
        return numbered ? std::make_tuple(base.left(dash), n, info.fileName())
                        : std::make_tuple(base, 0, info.fileName());
    };
    return key(a) < key(b);
}

} // namespace

QStringList collect(const QString &dir, const QString &filter)
{
    QStringList paths;
    const QDir folder(dir);
    QFileInfoList files = folder.entryInfoList({filter}, QDir::Files, QDir::Name);
    std::stable_sort(files.begin(), files.end(), savedEarlier);
    for (const QFileInfo &info : files)
        paths << info.absoluteFilePath();
    for (const QFileInfo &sub : folder.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name))
        paths << collect(sub.absoluteFilePath(), filter);
    return paths;
}

void writeCell(QDataStream &out, const QString &text, const QVariant &alignment, const QString &toolTip)
{
    // The roles in the order a table item made from a text, then aligned,
    // then given a tool tip holds them, so that the bytes match Qt's own.
    const quint32 roles = quint32(!text.isNull()) + quint32(alignment.isValid()) + quint32(!toolTip.isEmpty());
    out << roles;
    if (!text.isNull())
        out << qint32(Qt::DisplayRole) << QVariant(text);
    if (alignment.isValid())
        out << qint32(Qt::TextAlignmentRole) << alignment;
    if (!toolTip.isEmpty())
        out << qint32(Qt::ToolTipRole) << QVariant(toolTip);
}

namespace {

// Table items are stored in Qt's own form: a count, then (role, QVariant)
// pairs. Qt's reader reserves whatever count a file claims, so a damaged file
// could ask for gigabytes; this reader takes the same bytes but refuses
// absurd counts and accepts only the plain value types our cells carry.
constexpr quint32 MaxItemRoles = 64;

bool isPlainValueType(quint32 typeId)
{
    switch (typeId) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::QString:
    case QMetaType::QColor:
        return true;
    default:
        return false;
    }
}

// Types stored by name rather than by id: the text alignment of a cell is a
// Qt::Alignment, which Qt streams as a user type with its name.
QMetaType namedType(const QByteArray &name)
{
    if (name == "QFlags<Qt::AlignmentFlag>")
        return QMetaType::fromType<Qt::Alignment>();
    return {};
}

} // namespace

bool readCell(QDataStream &in, CellValues *values)
{
    values->clear();
    quint32 roles = 0;
    in >> roles;
    if (in.status() != QDataStream::Ok || roles > MaxItemRoles)
        return false;
    for (quint32 i = 0; i < roles; ++i) {
        qint32 role = 0;
        quint32 typeId = 0;
        qint8 isNull = 0;
        in >> role >> typeId >> isNull;
        if (in.status() != QDataStream::Ok)
            return false;
        QVariant value;
        if (typeId != QMetaType::UnknownType) {
            QMetaType type;
            if (typeId == QMetaType::User) {
                QByteArray name; // written as a C string, terminator included
                in >> name;
                if (name.endsWith('\0'))
                    name.chop(1);
                type = namedType(name);
            } else if (isPlainValueType(typeId)) {
                type = QMetaType(int(typeId));
            }
            if (!type.isValid())
                return false;
            value = QVariant(type);
            if (!type.load(in, value.data()))
                return false;
        }
        if (in.status() != QDataStream::Ok)
            return false;
        values->append({role, std::move(value)});
    }
    return true;
}

} // namespace HistoryFiles
