#include "ObjectImage.h"

#include "Error.h"
#include "FileNames.h"
#include "LevelPaths.h"
#include "ObjectCatalogue.h"
#include "TileSet.h"

#include <QFile>
#include <QFont>
#include <QPainter>

TObjectImages::TObjectImages(const TObjectCatalogue& catalogue, const TTileSet& tiles)
    : m_catalogue(catalogue), m_tiles(tiles)
{
}

void TObjectImages::forget()
{
    m_thisPass.clear();
    m_sizesStale = true;
}

void TObjectImages::beginPass()
{
    m_cache.beginPass();
    m_thisPass.clear();
}

QRect TObjectImages::RenderObjectImage(std::int32_t type, QImage& image)
{
    // Within a pass the files are taken as unchanged, so a type is rendered once and its result
    // reused by every later object of that type, until the catalogue or the tile size changes.
    const TTileMetrics m = m_tiles.metrics();
    const QSize tile(m.TileWidth, m.TileHeight);
    if (m_passTile != tile) {
        m_thisPass.clear();
        m_passTile = tile;
    }
    if (auto it = m_thisPass.constFind(type); it != m_thisPass.constEnd()) {
        image = it->image;
        return it->rect;
    }

    Rendered result;
    bool found = false;
    for (int i = 0; i < m_catalogue.Count(); ++i) {
        const TObjectInfo& info = m_catalogue.ObjectAt(i);
        if (info.Type != type)
            continue;
        found = true;
        const QByteArray file = FieldText(info.BitmapFile, sizeof info.BitmapFile);
        if (!file.isEmpty())
            result.image = picture(file, type, info.Width, info.Height);
        else
            result.image = numberImage(type, info.Width, info.Height);
        result.rect = QRect(0, 0, info.Width, info.Height);
    }
    if (!found) {
        result.image = numberImage(type, m.TileWidth, m.TileHeight);
        result.rect = QRect(0, 0, m.TileWidth, m.TileHeight);
    }
    m_thisPass.insert(type, result);
    image = result.image;
    return result.rect;
}

void TObjectImages::refreshSizes()
{
    const TTileMetrics m = m_tiles.metrics();
    const QSize tile(m.TileWidth, m.TileHeight);
    if (!m_sizesStale && m_tileSize == tile)
        return;
    m_sizes.clear();
    for (int i = 0; i < m_catalogue.Count(); ++i) {
        const TObjectInfo& info = m_catalogue.ObjectAt(i);
        m_sizes.insert(info.Type, QSize(info.Width, info.Height)); // the last one decides
    }
    m_tileSize = tile;
    m_sizesStale = false;
    ++m_sizesKey;
}

QSize TObjectImages::objectSize(std::int32_t type)
{
    refreshSizes();
    const auto it = m_sizes.constFind(type);
    return it != m_sizes.constEnd() ? *it : m_tileSize;
}

std::uint64_t TObjectImages::sizesKey()
{
    refreshSizes();
    return m_sizesKey;
}

QString TObjectImages::picturePath(const QString& storedName) const
{
    return m_levelFileName ? ResolveLevelPath(storedName, m_levelFileName()) : storedName;
}

QImage TObjectImages::picture(const QByteArray& file, std::int32_t type, int width, int height)
{
    const QString path = picturePath(FileNameText(file));
    if (!m_onFailure)
        return m_cache.picture(path);
    bool fresh = false;
    try {
        return m_cache.picture(path, &fresh);
    } catch (const TError& error) {
        if (fresh)
            m_onFailure(error);
    }
    return numberImage(type, width, height);
}

namespace {

// The forms' sans serif at their size, in whole pixels without smoothing and hinted as fully
// everywhere: a font the platform chose, smoothed as the desktop likes, would draw other
// pixels in the editor than in the command-line tool.
QFont numberFont()
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setStyleHint(QFont::SansSerif, QFont::NoAntialias);
    font.setHintingPreference(QFont::PreferFullHinting);
    font.setPixelSize(11);
    return font;
}

} // namespace

// The number on white: drawn once per type and size, since nothing of it depends on what the
// scratch image held before.
QImage TObjectImages::numberImage(std::int32_t type, int width, int height)
{
    const QString key = QStringLiteral("%1:%2:%3").arg(type).arg(width).arg(height);
    if (auto it = m_numbers.constFind(key); it != m_numbers.constEnd())
        return *it;
    QImage image(qMax(width, 1), qMax(height, 1), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setFont(numberFont());
    p.setPen(Qt::black);
    p.drawText(QRect(0, 0, image.width(), image.height()), Qt::AlignLeft | Qt::AlignTop,
               QString::number(type));
    p.end();
    m_numbers.insert(key, image);
    return image;
}
