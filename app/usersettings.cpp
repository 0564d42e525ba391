/*
 * Stores and reads single string values under the "config" group of an INI file through QSettings.
 * skinPath builds on readSetting and falls back to a given path when no skin is stored.
 */
#include "usersettings.h"
#include "apppaths.h"

#include <QSettings>

using namespace Qt::StringLiterals;

namespace UserSettings {

QString fileName()
{
    return AppPaths::settingsFile(u"user.ini"_s);
}

bool writeSetting(const QString &file, const QString &key, const QString &value)
{
    if (file.isEmpty() || key.isEmpty())
        return false;
    QSettings settings(file, QSettings::IniFormat);
    settings.beginGroup(u"config"_s);
    settings.setValue(key, value);
    settings.endGroup();
    settings.sync(); // QSettings writes a temporary file and renames it
    // Success means the sync raised no error; a read-only or unwritable file returns false.
    return settings.status() == QSettings::NoError;
}

bool readSetting(const QString &file, const QString &key, QString &value)
{
    value.clear();
    if (file.isEmpty() || key.isEmpty())
        return false;
    QSettings settings(file, QSettings::IniFormat);
    // The key is read as "config/<key>", the same place writeSetting's beginGroup puts it.
    value = settings.value(u"config/"_s + key, QString()).toString();
    return true;
}

QString skinPath(const QString &fallback)
{
    QString skin;
    // An empty stored value also falls back, as does an empty file name or key.
    if (!readSetting(fileName(), u"skin"_s, skin) || skin.isEmpty())
        return fallback;
    return skin;
}

} // namespace UserSettings
