#pragma once
// Which history files a page lists: the newest twelve of its kind, newest
// first. A file that drops out of the twelve is deleted from the disk. The
// history list shows this index; it holds no widgets, so the rule can be
// driven and tested on its own.

#include "historyfiles.h"

#include <QList>

class HistoryIndex
{
public:
    static constexpr int MaxEntries = 12;

    struct Entry
    {
        QString path;
        HistoryFiles::Header header;
    };

    const QList<Entry> &entries() const { return m_entries; }

    // A file just saved goes on top; the oldest entry beyond twelve goes,
    // and so does its file.
    void add(const Entry &entry);
    // The newest twelve sound files matching `filter` under `dir`, newest
    // first; older files are deleted and damaged ones passed over. Nothing
    // found leaves the index as it was; returns whether it changed.
    bool fill(const QString &dir, const QString &filter);
    // Forgets an entry without touching its file.
    void removeAt(int index);

private:
    QList<Entry> m_entries;
};
