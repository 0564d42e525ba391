/*
 * Turns a template index into a list of column definitions from the column registry. The three
 * built-in templates are made from registry groups, and saved templates are read from an INI file
 * under the group "exportSet" plus the export kind. Every call opens the settings file afresh, so
 * names, lastSet and columns see the file as it is at that moment. save writes the last-used index
 * and, given a name, one numbered subgroup per column holding its kind and index.
 */
#include "exporttemplates.h"

#include <QSettings>

using namespace Qt::StringLiterals;

namespace {

// A missing group adds nothing; the pointers stay owned by the group's columns.
void append(ColumnList *list, const ColumnGroup *group)
{
    if (!group)
        return;
    for (const auto &column : group->columns)
        list->push_back(column.get());
}

} // namespace

ExportTemplates::ExportTemplates(QString settingsPath, int exportKind)
    : m_path(std::move(settingsPath)), m_kind(exportKind)
{
}

QStringList ExportTemplates::builtInNames()
{
    return {u"仅原始表"_s, u"仅原始表计算结果"_s, u"全部薪酬列"_s, u"我要自定义导出列"_s};
}

QStringList ExportTemplates::names() const
{
    QSettings settings(m_path, QSettings::IniFormat);
    settings.beginGroup(group());
    return builtInNames() + settings.childGroups();
}

int ExportTemplates::lastSet() const
{
    QSettings settings(m_path, QSettings::IniFormat);
    bool ok = false;
    // The ok flag tells a missing or non-numeric value apart from a stored 0, and a negative index
    // also falls back to AllPay.
    const int index = settings.value(group() + u"/lastSet"_s).toInt(&ok);
    return ok && index >= 0 ? index : AllPay;
}

ColumnList ExportTemplates::inputColumns()
{
    const ColumnRegistry *registry = ColumnRegistry::instance();
    ColumnList list;
    append(&list, registry->inputGroup(ColumnRegistry::BaseGroup));
    append(&list, registry->inputGroup(ColumnRegistry::ExtensionGroup));
    return list;
}

ColumnList ExportTemplates::resultColumns()
{
    ColumnList list;
    for (const ColumnGroup *group : ColumnRegistry::instance()->resultGroups())
        append(&list, group);
    return list;
}

ColumnList ExportTemplates::columns(int index, int *scope) const
{
    ColumnList chosen;
    const ColumnRegistry *registry = ColumnRegistry::instance();
    switch (index) {
    case SourceOnly:
        append(&chosen, registry->inputGroup(ColumnRegistry::BaseGroup));
        return chosen;
    case ResultsOnly:
        return resultColumns();
    case AllPay:
        chosen = resultColumns();
        append(&chosen, registry->inputGroup(ColumnRegistry::ExtensionGroup));
        return chosen;
    default:
        break;
    }
    // Custom and any negative index end here with an empty list.
    if (index < FirstSaved)
        return chosen;

    QSettings settings(m_path, QSettings::IniFormat);
    settings.beginGroup(group());
    const QStringList saved = settings.childGroups();
    // An index past the saved templates returns empty and leaves *scope untouched; index 4 reads
    // the first saved group, 5 the second.
    if (index - FirstSaved >= saved.size())
        return chosen;
    settings.beginGroup(saved[index - FirstSaved]);
    if (scope) {
        bool ok = false;
        const int stored = settings.value(u"exportScope"_s).toInt(&ok);
        *scope = ok ? stored : DefaultScope;
    }
    const ColumnList input = inputColumns();
    const ColumnList result = resultColumns();
    for (const QString &entry : settings.childGroups()) {
        settings.beginGroup(entry);
        // A missing type or column reads as 0, the first input column.
        const int type = settings.value(u"type"_s, 0).toInt();
        const int column = settings.value(u"column"_s, 0).toInt();
        settings.endGroup();
        const ColumnList &table = type == ColumnDef::Input ? input : result;
        // Unknown types and indexes outside the current table are dropped, so a stored column 40
        // against a 30-column input table is skipped.
        if ((type == ColumnDef::Input || type == ColumnDef::Result) && column >= 0 && column < int(table.size()))
            chosen.push_back(table[std::size_t(column)]);
    }
    return chosen;
}

bool ExportTemplates::save(int current, const QString &name, const ColumnList &columns, int scope) const
{
    QSettings settings(m_path, QSettings::IniFormat);
    settings.beginGroup(group());
    // The last-used index is written even when no name is given.
    settings.setValue(u"lastSet"_s, current);
    if (!name.isEmpty()) {
        // A slash would nest groups and split the template in two.
        QString key = name;
        // Backslashes are replaced by their full-width form too.
        key.replace(u'/', u'／').replace(u'\\', u'＼');
        settings.beginGroup(key);
        settings.setValue(u"exportScope"_s, scope);
        for (std::size_t i = 0; i < columns.size(); ++i) {
            // Entry names are zero-padded to four digits, so 0009 comes before 0010 when the names
            // are compared as text.
            settings.beginGroup(u"%1"_s.arg(qulonglong(i), 4, 10, QChar(u'0')));
            settings.setValue(u"type"_s, int(columns[i]->kind));
            settings.setValue(u"column"_s, int(columns[i]->column));
            settings.endGroup();
        }
        settings.endGroup();
    }
    settings.endGroup();
    // sync flushes the file so that status reports a failed write.
    settings.sync();
    return settings.status() == QSettings::NoError;
}
