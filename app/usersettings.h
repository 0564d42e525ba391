#pragma once
// The user's own settings in "user.ini" (group "config"), read and written
// by the main window, the skin chooser and the about dialog.

#include <QString>

namespace UserSettings {

// "user.ini" in the settings folder (see AppPaths).
QString fileName();

// False if the file name or key is empty.
bool writeSetting(const QString &file, const QString &key, const QString &value);
// Sets value to the stored text, empty for a missing file or key; false only
// if the file name or key is empty.
bool readSetting(const QString &file, const QString &key, QString &value);

// The chosen skin's large image, or `fallback` when none is stored.
QString skinPath(const QString &fallback);

} // namespace UserSettings
