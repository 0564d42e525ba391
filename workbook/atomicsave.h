#pragma once
// Saving a file so that a good file is never lost: the content goes to a
// temporary file in the destination's folder (same file system, so the rename
// is atomic), is flushed to disk, and only then replaces the destination.
// Whatever fails on the way, an existing destination stays as it was and the
// temporary file is removed.

#include <QString>

#include <functional>

namespace workbook {

// write fills the file at tempPath (which exists, empty) or returns false
// with a message.
using TempFileWriter = std::function<bool(const QString &tempPath, QString *error)>;

bool saveAtomically(const QString &path, const TempFileWriter &write, QString *error);

} // namespace workbook
