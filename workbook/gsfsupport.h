#pragma once
// Small helpers over libgsf, which opens the OLE2 compound files of .xls
// workbooks and the zip packages of .xlsx workbooks.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

typedef struct _GsfInput GsfInput;
typedef struct _GsfInfile GsfInfile;

namespace workbook {

struct GObjectUnref
{
    void operator()(void *object) const;
};
using GsfInputPtr = std::unique_ptr<GsfInput, GObjectUnref>;
using GsfInfilePtr = std::unique_ptr<GsfInfile, GObjectUnref>;

// libgsf is initialised once and its warnings about damaged files are kept
// off the terminal: the readers report damage themselves.
void initGsf();

// A libgsf input over bytes the caller keeps alive.
GsfInputPtr memoryInput(const QByteArray &data);

// The child of a container whose name equals one of names, ignoring case.
GsfInputPtr childByName(GsfInfile *dir, const QStringList &names);

enum class ReadStatus { Ok, TooLarge, Failed };
// Reads a whole member, refusing anything that claims or delivers more than
// limit bytes.
ReadStatus readAll(GsfInput *input, qint64 limit, QByteArray *out);

} // namespace workbook
