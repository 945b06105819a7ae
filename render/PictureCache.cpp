#include "PictureCache.h"

#include "BitmapFile.h"
#include "FileNames.h"

#include <QFile>
#include <optional>
#include <sys/stat.h>

TPictureCache::FileState TPictureCache::stateOf(const QString& fileName)
{
    // One call where QFileInfo makes several, and no conversion of the time to local time: a
    // drawing looks at every picture it shows.
    struct stat st;
    if (::stat(FileNameBytes(fileName).constData(), &st) != 0)
        return {};
    return {true, qint64(st.st_size), qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

QImage TPictureCache::picture(const QString& fileName, bool* freshFailure)
{
    if (freshFailure)
        *freshFailure = false;
    auto it = m_entries.find(fileName);
    std::optional<FileState> state; // looked at once, whether kept or read afresh
    if (it != m_entries.end() && it->checkedPass != m_pass) {
        state = stateOf(fileName);
        if (*state == it->file) {
            it->checkedPass = m_pass;
        } else { // changed, gone or back: read afresh
            m_entries.erase(it);
            it = m_entries.end();
        }
    }
    if (it != m_entries.end()) {
        if (it->failure)
            std::rethrow_exception(it->failure);
        return it->image;
    }

    Entry entry{QImage(), nullptr, state ? *state : stateOf(fileName), m_pass};
    try {
        entry.image = LoadBitmapFile(fileName);
        ++m_decodes;
    } catch (...) {
        entry.failure = std::current_exception();
        m_entries.insert(fileName, entry);
        if (freshFailure)
            *freshFailure = true;
        throw;
    }
    m_entries.insert(fileName, entry);
    return entry.image;
}
