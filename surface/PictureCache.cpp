#include "PictureCache.h"

#include "BitmapFile.h"

#include <QFileInfo>

QImage TPictureCache::picture(const QString& fileName)
{
    auto it = m_entries.find(fileName);
    if (it != m_entries.end() && it->checkedPass == m_pass)
        return it->image;

    const QFileInfo info(fileName);
    if (it != m_entries.end() && info.exists() && info.size() == it->size &&
        info.lastModified() == it->modified) {
        it->checkedPass = m_pass;
        return it->image;
    }

    // Changed, new or gone: read it afresh. A failure forgets the old picture, so the file
    // fails again at the next pass instead of showing what it once held.
    m_entries.remove(fileName);
    QImage image = LoadBitmapFile(fileName);
    ++m_decodes;
    m_entries.insert(fileName, Entry{image, info.lastModified(), info.size(), m_pass});
    return image;
}
