#include "PictureCache.h"

#include "BitmapFile.h"

#include <QFileInfo>

QImage TPictureCache::picture(const QString& fileName, bool* freshFailure)
{
    if (freshFailure)
        *freshFailure = false;
    auto it = m_entries.find(fileName);
    if (it != m_entries.end() && it->checkedPass != m_pass) {
        const QFileInfo info(fileName);
        if (info.exists() == it->exists && info.size() == it->size &&
            info.lastModified() == it->modified) {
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

    const QFileInfo info(fileName);
    Entry entry{QImage(), nullptr, info.exists(), info.lastModified(), info.size(), m_pass};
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
