#pragma once
// The calculation history on disk: one small file per completed calculation
// in $HOME/kelm/log/, named by the time of saving ("yyMMddhhmmss.sc", then
// "-1", "-2" … within one second). Files are written whole to a temporary
// file and renamed, so the folder never holds a half-written one.

#include <QDataStream>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

class QTableWidget;

namespace HistoryFiles {

// Every history file starts with these three fields: the time text and the
// two amounts the history list shows (yuan).
struct Header
{
    QString time;
    double amount1 = 0;
    double amount2 = 0;
};

// The stream version history files are written and read with.
inline constexpr int StreamVersion = QDataStream::Qt_6_0;
// Upper bound for a stored table's rows × columns: anything above is damage.
inline constexpr qint64 MaxStoredCells = 50'000'000;

// $HOME/kelm/log/, created if missing.
QString directory();
// The first free name for a save at `when` in `dir` with extension `ext`.
QString uniquePath(const QString &dir, const QString &ext, const QDateTime &when);
// "yy-MM-dd hh:mm", the time text stored in a file.
QString timeText(const QDateTime &when);

// Writes the file through a temporary file and a rename; false if any step
// failed, in which case nothing is left at `path`.
bool write(const QString &path, const std::function<void(QDataStream &)> &writeBody);

// Opens `path` for reading with the history stream settings.
bool readHeader(QDataStream &in, Header *header);
// Reads the header of a file; false for a file that cannot be read or is damaged.
bool readHeader(const QString &path, Header *header);

// Every file matching `filter` in `dir` and its subfolders: a folder's own
// files by name first, then those of its subfolders.
QStringList collect(const QString &dir, const QString &filter);

// A table stored as row count, column count and every cell as a table item.
void writeTable(QDataStream &out, const QTableWidget *table);
// Reads a stored table into `table` only when the whole of it is sound; a
// damaged or truncated one leaves the table unchanged. maxRows/maxColumns cap
// what a file may claim.
bool readTable(QDataStream &in, QTableWidget *table, int maxRows, int maxColumns);

} // namespace HistoryFiles
