#pragma once
// The calculation history on disk: one small file per completed calculation
// in $HOME/kelm/log/, named by the time of saving ("yyMMddhhmmss.sc", then
// "-1", "-2" … within one second). Files are written whole to a temporary
// file and renamed, so the folder never holds a half-written one.

#include <QDataStream>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVarLengthArray>
#include <QVariant>
#include <functional>
#include <utility>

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
// The first free name, taken: an empty file is created there exclusively, so
// that another save at the same moment (another thread, another instance of
// the program) gets a name of its own. write() then replaces it. Empty if no
// name could be taken.
QString claimPath(const QString &dir, const QString &ext, const QDateTime &when);
// "yy-MM-dd hh:mm", the time text stored in a file.
QString timeText(const QDateTime &when);

// Writes the file through a temporary file and a rename; false if any step
// failed, in which case nothing is left at `path` (a claimed, still empty
// name is given up).
bool write(const QString &path, const std::function<void(QDataStream &)> &writeBody);

// Opens `path` for reading with the history stream settings.
bool readHeader(QDataStream &in, Header *header);
// Reads the header of a file; false for a file that cannot be read or is damaged.
bool readHeader(const QString &path, Header *header);

// Every file matching `filter` in `dir` and its subfolders: a folder's own
// files by name first, then those of its subfolders.
QStringList collect(const QString &dir, const QString &filter);

// Stored tables are row count, column count, then every cell in the form Qt's
// table items stream themselves: a count of (role, value) pairs.

// One cell: its text (a null text and nothing else is an empty cell), and its
// alignment and tool tip when it has them.
void writeCell(QDataStream &out, const QString &text, const QVariant &alignment = {}, const QString &toolTip = {});

// The (role, value) pairs of one stored cell.
using CellValues = QVarLengthArray<std::pair<int, QVariant>, 4>;
// Reads one cell, accepting only the plain value types our cells carry and a
// sane number of roles; false on a damaged or truncated stream.
bool readCell(QDataStream &in, CellValues *values);

} // namespace HistoryFiles
