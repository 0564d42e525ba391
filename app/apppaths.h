#pragma once
// Where the program finds its data folders and keeps its settings, whatever
// the working directory it was started from.
//
// help/ and examples/ are looked for beside the program (the staged run, a
// copied folder), then in the installed data folder (share/varo next to the
// bin folder, then the system's data folders), then in the working
// directory. Settings stay in the program's folder when it is a folder of
// its own (it holds help/ or examples/) that the user may write to;
// otherwise, for an installed program, in the user's configuration folder.

#include <QString>
#include <QStringList>

namespace AppPaths {

// Folder that holds the running executable.
QString programDir();

// First existing folder `name` ("help", "examples") in the order above, or
// empty when there is none.
QString dataDir(const QString &name);
// First existing file `relative` ("help/使用帮助.pdf"), or empty.
QString dataFile(const QString &relative);

// Folder for "user.ini", "importset.ini" and "exportset.ini"; created when
// it is the configuration folder and does not exist yet.
QString settingsDir();
// settingsDir() + "/" + name.
QString settingsFile(const QString &name);

// The rules above for a program in `programDir`, so that they can be checked
// without moving the executable. Nothing is created.
QString dataDirFor(const QString &programDir, const QString &name);
QString dataFileFor(const QString &programDir, const QString &relative);
QString settingsDirFor(const QString &programDir);

} // namespace AppPaths
