/*
 * Reads and writes named import sets in an INI file through QSettings, under one group per table
 * kind. Each call opens its own QSettings on the stored path and holds no cache. load finds a set
 * by its 1-based position among the kind's child groups, to match a list whose entry 0 means no
 * set. save always writes the last set and the import mode, and under a non-blank name it replaces
 * every key of that set. ensureStandardSet seeds the built-in set when the kind has none.
 */
#include "importset.h"

#include "apppaths.h"
#include "columnregistry.h"

#include <QDir>
#include <QSettings>

using namespace Qt::StringLiterals;

ImportSetStore::ImportSetStore(QString path, int tableKind)
    : m_path(std::move(path))
    , m_tableKind(tableKind)
{
}

QString ImportSetStore::defaultPath()
{
    return AppPaths::settingsFile(u"importset.ini"_s);
}

QString ImportSetStore::group() const
{
    // Table kind 0 uses the group "importSet0".
    return u"importSet"_s + QString::number(m_tableKind);
}

QStringList ImportSetStore::setNames() const
{
    QSettings settings(m_path, QSettings::IniFormat);
    settings.beginGroup(group());
    // childGroups lists only subgroups, so the plain lastSet and importMode keys of the group
    // never show up as set names.
    return settings.childGroups();
}

std::optional<ImportSet> ImportSetStore::load(int index) const
{
    // Index 0, like any negative index, means no set.
    if (index <= 0)
        return std::nullopt;
    QSettings settings(m_path, QSettings::IniFormat);
    settings.beginGroup(group());
    const QStringList names = settings.childGroups();
    // With three names, index 4 gives nothing and index 3 reads names[2].
    if (names.size() < index)
        return std::nullopt;
    settings.beginGroup(names[index - 1]);
    ImportSet set;
    set.sheetNO = settings.value(u"sheetNO"_s, 0).toInt();
    // Missing keys default to first row 2, title row 1, last row 0 and sheet 0.
    set.range.first = settings.value(u"firstRowNO"_s, 2).toInt();
    set.range.last = settings.value(u"lastRowNO"_s, 0).toInt();
    set.range.title = settings.value(u"titleRowNO"_s, 1).toInt();
    // The rule columns are the set's subgroups; the four-digit names that save writes keep textual
    // order equal to rule order, as "0002" before "0010".
    const QStringList columns = settings.childGroups();
    for (const QString &c : columns) {
        settings.beginGroup(c);
        set.rules.append({settings.value(u"title"_s, QString()).toString(), settings.value(u"width"_s, 0).toInt(),
                          settings.value(u"formula"_s, QString()).toString()});
        settings.endGroup();
    }
    return set;
}

int ImportSetStore::lastSet() const
{
    QSettings settings(m_path, QSettings::IniFormat);
    return settings.value(group() + u"/lastSet"_s, 0).toInt();
}

int ImportSetStore::importMode() const
{
    QSettings settings(m_path, QSettings::IniFormat);
    return settings.value(group() + u"/importMode"_s, 0).toInt();
}

bool ImportSetStore::save(int lastSet, int importMode, const QString &name, const ImportSet &set) const
{
    QSettings settings(m_path, QSettings::IniFormat);
    settings.beginGroup(group());
    settings.setValue(u"lastSet"_s, lastSet);
    settings.setValue(u"importMode"_s, importMode);
    // A blank or whitespace-only name writes only lastSet and importMode.
    if (!name.trimmed().isEmpty()) {
        // A "/" would open a group of its own; "\" is the settings' escape.
        QString key = name;
        // The name "a/b" is stored as "a／b", and setNames then returns it in that full-width form.
        key.replace(u'/', u'／').replace(u'\\', u'＼');
        settings.beginGroup(key);
        // Saved again under the same name, the set loses the rules it no
        // longer has.
        settings.remove(QString());
        settings.setValue(u"sheetNO"_s, set.sheetNO);
        settings.setValue(u"firstRowNO"_s, set.range.first);
        settings.setValue(u"lastRowNO"_s, set.range.last);
        settings.setValue(u"titleRowNO"_s, set.range.title);
        for (int i = 0; i < set.rules.size(); ++i) {
            // Rule 7 is written under "0007".
            settings.beginGroup(u"%1"_s.arg(i, 4, 10, QChar(u'0')));
            settings.setValue(u"title"_s, set.rules[i].title);
            settings.setValue(u"width"_s, set.rules[i].width);
            settings.setValue(u"formula"_s, set.rules[i].formula);
            settings.endGroup();
        }
        settings.endGroup();
    }
    settings.endGroup();
    settings.sync(); // QSettings writes a temporary file and renames it over the old one
    // A failed write after sync shows up in status(), so the caller gets false.
    return settings.status() == QSettings::NoError;
}

ImportSet ImportSetStore::standardSet()
{
    // Columns of the standard payroll: A 编码, B 姓名, C 部门, D 基本工资,
    // E 岗位工资, F 月应发工资, G 三险一金, H 年终奖金, I 企业年金.
    ImportSet set;
    // base is indexed directly by the field value, giving one column letter per field from
    // FieldCode to FieldAnnuity.
    const QString base[] = {u"A"_s, u"B"_s, u"F"_s, u"G"_s, u"H"_s, u"I"_s};
    for (int field = FieldCode; field <= FieldAnnuity; ++field)
        set.rules.append({ColumnRegistry::fieldName(field), 110, base[field]});
    // The three extra payroll columns follow the base fields, each 110 wide.
    set.rules.append({u"部门"_s, 110, u"C"_s});
    set.rules.append({u"基本工资"_s, 110, u"D"_s});
    set.rules.append({u"岗位工资"_s, 110, u"E"_s});
    return set;
}

void ImportSetStore::ensureStandardSet() const
{
    // The set is seeded only when the kind has no saved set at all.
    if (!setNames().isEmpty())
        return;
    const int mode = importMode();
    const int last = lastSet();
    // The current last set and mode are written back unchanged, so seeding does not reset them.
    save(last, mode, StandardSetName, standardSet());
}
