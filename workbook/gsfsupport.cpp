/*
 * Wraps the few libgsf calls the readers need. It initialises libgsf once with its log output
 * muted, opens inputs over memory, finds a container member by name and reads a member whole
 * within a size limit. Every input it hands out is a unique_ptr whose deleter drops the GObject
 * reference.
 */
#include "gsfsupport.h"

#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-input.h>
#include <gsf/gsf-utils.h>

#include <mutex>

namespace workbook {

void GObjectUnref::operator()(void *object) const
{
    if (object)
        g_object_unref(object);
}

namespace {

void quietLog(const gchar *, GLogLevelFlags, const gchar *, gpointer) { }

} // namespace

void initGsf()
{
    static std::once_flag once;
    // call_once makes concurrent first callers initialise libgsf only once.
    std::call_once(once, [] {
        gsf_init();
        // G_LOG_LEVEL_ERROR is not in the set, so errors still reach GLib's default handler.
        const auto levels = GLogLevelFlags(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_MESSAGE
                                           | G_LOG_LEVEL_INFO | G_LOG_LEVEL_DEBUG);
        for (const char *domain : {"libgsf", "libgsf:msole", "libgsf:zip", "GLib-GObject"})
            g_log_set_handler(domain, levels, quietLog, nullptr);
    });
}

GsfInputPtr memoryInput(const QByteArray &data)
{
    initGsf();
    // FALSE tells libgsf not to free the buffer, so data must outlive the returned input.
    return GsfInputPtr(gsf_input_memory_new(reinterpret_cast<const guint8 *>(data.constData()),
                                            gsf_off_t(data.size()), FALSE));
}

GsfInputPtr childByName(GsfInfile *dir, const QStringList &names)
{
    const int count = gsf_infile_num_children(dir);
    // The names are tried in their given order, so an earlier name wins even when a later one sits
    // before it in the directory.
    for (const QString &wanted : names) {
        for (int i = 0; i < count; ++i) {
            // A member may have no name, which is skipped.
            const char *name = gsf_infile_name_by_index(dir, i);
            if (name && QString::fromUtf8(name).compare(wanted, Qt::CaseInsensitive) == 0)
                return GsfInputPtr(gsf_infile_child_by_index(dir, i));
        }
    }
    return nullptr;
}

ReadStatus readAll(GsfInput *input, qint64 limit, QByteArray *out)
{
    const gsf_off_t size = gsf_input_size(input);
    if (size < 0)
        return ReadStatus::Failed;
    // The size is checked before anything is allocated, so a member claiming more than limit costs
    // no memory.
    if (size > limit)
        return ReadStatus::TooLarge;
    out->resize(qsizetype(size));
    qsizetype done = 0;
    while (done < out->size()) {
        // The member is read in chunks of at most 1 MiB. For example, 2.5 MiB takes reads of 1, 1
        // and 0.5 MiB.
        const auto chunk = std::min<qsizetype>(out->size() - done, 1 << 20);
        // On failure out keeps its full size with only part of it read.
        if (!gsf_input_read(input, size_t(chunk), reinterpret_cast<guint8 *>(out->data() + done)))
            return ReadStatus::Failed;
        done += chunk;
    }
    return ReadStatus::Ok;
}

} // namespace workbook
