/*
 * Keeps the listed history entries newest first and caps them at MaxEntries, deleting the file of
 * any entry pushed past the cap.
 */
#include "historyindex.h"

#include <QFile>

void HistoryIndex::add(const Entry &entry)
{
    m_entries.prepend(entry);
    // Entries come in one at a time onto a list already capped, so at most one falls off; its file
    // goes before it leaves the list.
    while (m_entries.size() > MaxEntries) {
        QFile::remove(m_entries.last().path);
        m_entries.removeLast();
    }
}

bool HistoryIndex::fill(const QString &dir, const QString &filter)
{
    const QStringList paths = HistoryFiles::collect(dir, filter);
    if (paths.isEmpty())
        return false;

    QList<Entry> newest;
    // Walking collect()'s list backwards meets later-saved names first; once twelve readable files
    // are kept, each remaining one is deleted, while damaged ones met earlier are only skipped.
    for (auto it = paths.crbegin(); it != paths.crend(); ++it) {
        if (newest.size() == MaxEntries) {
            QFile::remove(*it);
            continue;
        }
        HistoryFiles::Header header;
        if (HistoryFiles::readHeader(*it, &header))
            newest.append({*it, header});
    }
    m_entries = std::move(newest);
    return true;
}

void HistoryIndex::removeAt(int index)
{
    if (index >= 0 && index < m_entries.size())
        m_entries.removeAt(index);
}
