/*
 * Draws the editor's overlay straight into the view's RGB32 image, mostly by writing pixels rather
 * than through a painter. drawOverlay works in a fixed order, so later parts cover earlier ones:
 * the opaque or translucent preview blocks, then cell marks, translucent fills, the pointer
 * outline, the selected cells' two-tone rings, and last the frames. Its input is in level pixels,
 * converted through the viewport. Zoomed out, tiles come from reduced copies, and zoomed in, each
 * tile pixel becomes a square. overlayViewRects lists the view rectangles the same overlay
 * touches, so a caller can repaint just those.
 */
#include "Overlay.h"

#include "LevelBlock.h"
#include "Raster.h"
#include "ReducedTiles.h"
#include "TileSet.h"
#include "Viewport.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

const QColor Dark(0, 0, 0);
const QColor Light(255, 255, 255);
// The outer ring of an object frame is drawn in Dark and the ring inside it in Bright.
const QColor Bright(255, 192, 0);

// over blended onto under at alpha (of 255), each channel rounded to the nearest: two channels
// at a time, divided by 255 exactly without a division.
inline std::uint32_t blended(std::uint32_t over, std::uint32_t under, std::uint32_t alpha)
{
    // Blue and red sit in the low and high halves of the 0xff00ff mask, green and alpha likewise
    // after the shift by 8. Each 16-bit lane holds at most 255 * 255 + 128 = 65153, so no lane
    // carries into the next.
    const std::uint32_t rest = 255 - alpha;
    const auto lanes = [&](std::uint32_t o, std::uint32_t u) {
        const std::uint32_t v = (o & 0xff00ffu) * alpha + (u & 0xff00ffu) * rest + 0x800080u;
        // (v + (v >> 8)) >> 8 equals v / 255 for these values. Example: o = 255, u = 0, alpha =
        // 128 gives v = 32768, then (32768 + 128) >> 8 = 128. With alpha = 255 and o = 200: v =
        // 51128, then (51128 + 199) >> 8 = 200, exact.
        return ((v + ((v >> 8) & 0xff00ffu)) >> 8) & 0xff00ffu;
    };
    // The result is always opaque: whatever was blended in the alpha byte is overwritten.
    return 0xff000000u | lanes(over, under) | (lanes(over >> 8, under >> 8) << 8);
}

// Rows of pixels blended: n pixels of over (or the one colour when overStep is 0) onto line.
void blendRow(std::uint32_t* line, const std::uint32_t* over, int overStep, int n, int alpha)
{
    // The SSE2 loop blends four pixels per step, widening bytes to 16-bit lanes. The scalar loop
    // finishes the last n % 4 pixels, or all of them without SSE2. Both produce the same rounding.
    int x = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i a = _mm_set1_epi16(short(alpha));
    const __m128i rest = _mm_set1_epi16(short(255 - alpha));
    const __m128i half = _mm_set1_epi16(128);
    const __m128i opaque = _mm_set1_epi32(int(0xff000000u));
    const auto channels = [&](__m128i o, __m128i u) {
        // o * alpha + u * (255 - alpha) + 128 stays below 65536, as does v + (v >> 8).
        __m128i v =
            _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(o, a), _mm_mullo_epi16(u, rest)), half);
        return _mm_srli_epi16(_mm_add_epi16(v, _mm_srli_epi16(v, 8)), 8);
    };
    // For overStep 0 the one colour is read once and repeated. over[0] is always read, so over
    // must point at a pixel even when the row is empty.
    const __m128i solid = _mm_set1_epi32(int(over[0]));
    for (; x + 4 <= n; x += 4) {
        const __m128i o =
            overStep ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(over + x)) : solid;
        const __m128i u = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + x));
        const __m128i low = channels(_mm_unpacklo_epi8(o, zero), _mm_unpacklo_epi8(u, zero));
        const __m128i high = channels(_mm_unpackhi_epi8(o, zero), _mm_unpackhi_epi8(u, zero));
        // packus cannot saturate, since each lane is at most 255. The OR makes every stored pixel
        // opaque, as in the scalar path.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(line + x),
                         _mm_or_si128(_mm_packus_epi16(low, high), opaque));
    }
#endif
    for (; x < n; ++x)
        line[x] = blended(over[overStep * x], line[x], std::uint32_t(alpha));
}

// The pixels of a row of an RGB32 image, read once: scanLine() checks for sharing at each call.
struct Rows
{
    uchar* bits;
    qsizetype stride;
    // bits() detaches the image once here. Rows then holds a raw pointer, so the image must not be
    // copied into sharing or reallocated while a Rows is in use.
    explicit Rows(QImage& image) : bits(image.bits()), stride(image.bytesPerLine()) {}
    std::uint32_t* operator[](int y) const
    {
        return reinterpret_cast<std::uint32_t*>(bits + qsizetype(y) * stride);
    }
};

// Opaque pixels written straight into the surface: a painter costs more to set up than the few
// strips of a frame take to fill.
void fillSolid(QImage& target, const QRect& rect, QRgb colour)
{
    // Clipped to the image, so strips reaching past its edges are cut rather than written out of
    // bounds.
    const QRect inside = rect.intersected(target.rect());
    if (inside.isEmpty())
        return;
    const std::uint32_t pixel = 0xff000000u | colour;
    const Rows rows(target);
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        std::uint32_t* line = rows[y];
        std::fill(line + inside.left(), line + inside.right() + 1, pixel);
    }
}

// The one-pixel border inside r, as four strips.
void addRing(std::vector<QRect>& strips, const QRect& r)
{
    // An empty rectangle gives no strips. Otherwise four strips overlap at the corners. Example:
    // (10, 10, 5, 3) gives top (10, 10, 5, 1), bottom (10, 12, 5, 1), left (10, 10, 1, 3) and
    // right (14, 10, 1, 3).
    if (r.width() <= 0 || r.height() <= 0)
        return;
    strips.emplace_back(r.left(), r.top(), r.width(), 1);
    strips.emplace_back(r.left(), r.bottom(), r.width(), 1);
    strips.emplace_back(r.left(), r.top(), 1, r.height());
    strips.emplace_back(r.right(), r.top(), 1, r.height());
}

struct Ring
{
    QRect rect;
    const QColor* colour; // null: the view's own colour
};

// The view pixels that show a rectangle of level pixels; zoomed out, at least the one it lies in.
QRect shownRect(const TViewport& viewport, const QRect& level)
{
    const QRect view = viewport.viewRect(level);
    // Zoomed out, a level rectangle smaller than a view pixel can map to an empty rectangle. It is
    // then shown as at least one pixel at the view pixel holding its corner, so small things stay
    // visible.
    if (!view.isEmpty())
        return view;
    const QPoint at = viewport.viewPixel(level.topLeft());
    return {at, QSize(std::max(view.width(), 1), std::max(view.height(), 1))};
}

// The one-pixel rings a frame is drawn as, outermost first, in view pixels.
std::vector<Ring> ringsOf(const TOverlayFrame& frame, const TViewport& viewport)
{
    const QRect r = shownRect(viewport, frame.rect);
    switch (frame.style) {
    case TFrameStyle::Plain:
        // Plain frames are drawn in the face colour the caller passes.
        return {{r, nullptr}};
    case TFrameStyle::Cells:
        return {{r, &Dark}, {r.adjusted(1, 1, -1, -1), &Light}};
    case TFrameStyle::Objects:
        // Objects frames lie outside the rectangle, two and one pixels out, so the object's own
        // pixels stay uncovered. This is why drawOverlay widens its visible area.
        return {{r.adjusted(-2, -2, 2, 2), &Dark}, {r.adjusted(-1, -1, 1, 1), &Bright}};
    }
    return {};
}

// The pixels of region that have a neighbour (left, right, above, below) outside it.
QRegion border(const QRegion& region)
{
    // A pixel is inner only when it and all four neighbours are in the region. Example: a 4 by 4
    // square keeps its middle 2 by 2 as inner, so the border is the 12 edge pixels.
    const QRegion inner = region & region.translated(1, 0) & region.translated(-1, 0) &
                          region.translated(0, 1) & region.translated(0, -1);
    return region - inner;
}

// The selected cells' frame in view pixels: its outer ring dark, the ring inside it light.
void selectionRings(const QRegion& cells, const TViewport& viewport, QRegion& outer, QRegion& inner)
{
    // Cells are united before the rings are taken, so neighbouring cells share one outline around
    // the whole selection instead of one ring each.
    QRegion shown;
    for (const QRect& r : cells)
        shown += shownRect(viewport, r);
    outer = border(shown);
    // The inner ring is the border of what remains after the outer ring is removed. For the 4 by 4
    // example, the outer ring is 12 pixels and the inner ring is the 4 middle pixels.
    inner = border(shown - outer);
}

void drawFrames(QImage& target, const std::vector<TOverlayFrame>& frames, const TViewport& viewport,
                const QRect& visible, const QColor& face)
{
    std::vector<QRect> strips;
    for (const TOverlayFrame& frame : frames) {
        // visible already carries a margin, so frames whose rings stand partly outside the image
        // are still drawn.
        if (!frame.rect.intersects(visible))
            continue;
        for (const Ring& ring : ringsOf(frame, viewport)) {
            // The strip list is reused across rings to avoid reallocating for every frame.
            strips.clear();
            addRing(strips, ring.rect);
            for (const QRect& strip : strips)
                fillSolid(target, strip, (ring.colour ? *ring.colour : face).rgb());
        }
    }
}

// A tile as the view draws a cell of it into the view pixels shown: enlarged by whole pixels
// from zoom 1 up, the leading pixels of its reduced copy below.
void drawTile(QImage& target, const QRect& shown, int tile, const TViewport& viewport,
              const TTileSet& tiles, const TReducedTiles* reduced)
{
    const TZoom zoom = viewport.zoom();
    const QRect source = tiles.TileSourceRect(tile);
    if (zoom.exponent() == 0) {
        // At zoom 1 a cell shows the tile's pixels as they are.
        copyPixels(target, shown.topLeft(), tiles.TileBitmap, source, TRasterOp::Copy);
        return;
    }
    if (zoom.exponent() < 0) {
        QImage made;
        const std::uint32_t* pixels = nullptr;
        qsizetype stride = 0;
        // A prepared reduced copy is used when there is one. Otherwise a reduced image is made for
        // this one tile on each call. The stride is counted in pixels, not bytes.
        if (reduced) {
            pixels = reduced->tilePixels(tile, zoom);
            stride = reduced->stride(zoom);
        } else {
            made = reducedImage(tiles.TileBitmap, source, zoom.divisor());
            pixels = reinterpret_cast<const std::uint32_t*>(made.constBits());
            stride = made.bytesPerLine() / qsizetype(sizeof(std::uint32_t));
        }
        const QRect inside = shown.intersected(target.rect());
        // Only the part inside the target is written. Row and column offsets from shown's corner
        // pick the matching reduced pixel.
        for (int y = inside.top(); y <= inside.bottom(); ++y) {
            auto* line = reinterpret_cast<std::uint32_t*>(target.scanLine(y));
            const std::uint32_t* row = pixels + (y - shown.top()) * stride;
            for (int x = inside.left(); x <= inside.right(); ++x)
                line[x] = row[x - shown.left()];
        }
        return;
    }
    // Enlarged: each tile pixel becomes a square, black past the bitmap's edge.
    const int f = zoom.factor();
    const QRect inside = shown.intersected(target.rect());
    const QImage& bitmap = tiles.TileBitmap;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        auto* line = reinterpret_cast<std::uint32_t*>(target.scanLine(y));
        const int sy = source.top() + (y - shown.top()) / f;
        for (int x = inside.left(); x <= inside.right(); ++x) {
            // Example with f = 4: view column shown.left() + 9 reads tile column source.left() +
            // 2.
            const int sx = source.left() + (x - shown.left()) / f;
            line[x] = bitmap.rect().contains(sx, sy)
                          ? reinterpret_cast<const std::uint32_t*>(bitmap.constScanLine(sy))[sx]
                          : 0xff000000u;
        }
    }
}

// A translucent tile: drawn opaque aside, then blended onto what the target shows.
void drawTranslucentTile(QImage& target, const QRect& shown, int tile, int alpha,
                         const TViewport& viewport, const TTileSet& tiles,
                         const TReducedTiles* reduced)
{
    const QRect inside = shown.intersected(target.rect());
    if (inside.isEmpty())
        return;
    const QRect source = tiles.TileSourceRect(tile);
    const QImage& bitmap = tiles.TileBitmap;
    // The direct route reads bitmap pixels as 32-bit values without bounds checks. It needs the
    // whole source inside the bitmap and a 32-bit format; any other case takes the drawn-aside
    // route below.
    if (viewport.zoom().exponent() == 0 && bitmap.rect().contains(source) &&
        (bitmap.format() == QImage::Format_RGB32 || bitmap.format() == QImage::Format_ARGB32)) {
        // At zoom 1 the bitmap's pixels blend as they are.
        const Rows rows(target);
        const uchar* from = bitmap.constBits();
        const qsizetype fromStride = bitmap.bytesPerLine();
        for (int y = inside.top(); y <= inside.bottom(); ++y) {
            std::uint32_t* line = rows[y];
            // Points at the bitmap pixel that would fall on view column 0, so adding inside.left()
            // lands on the right one. Example: source.left() 64 and shown.left() 100 put view
            // column 100 on bitmap column 64.
            const auto* over = reinterpret_cast<const std::uint32_t*>(
                                   from + qsizetype(source.top() + y - shown.top()) * fromStride) +
                               source.left() - shown.left();
            blendRow(line + inside.left(), over + inside.left(), 1, inside.width(), alpha);
        }
        return;
    }
    if (viewport.zoom().exponent() < 0 && reduced) {
        // Zoomed out, the reduced tile's leading pixels, as the view draws the cell.
        const std::uint32_t* pixels = reduced->tilePixels(tile, viewport.zoom());
        const qsizetype stride = reduced->stride(viewport.zoom());
        const Rows rows(target);
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            blendRow(rows[y] + inside.left(),
                     pixels + (y - shown.top()) * stride + (inside.left() - shown.left()), 1,
                     inside.width(), alpha);
        return;
    }
    // Any other zoom, or no reduced copy: the whole cell is drawn opaque at the aside image's
    // origin, then blended, so drawTile's zoom handling is reused.
    QImage aside(shown.size(), QImage::Format_RGB32);
    drawTile(aside, QRect(QPoint(0, 0), shown.size()), tile, viewport, tiles, reduced);
    const Rows rows(target);
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        std::uint32_t* line = rows[y];
        const auto* over =
            reinterpret_cast<const std::uint32_t*>(aside.constScanLine(y - shown.top()));
        // Offset by shown's corner because aside starts at 0, 0, while the target starts at
        // shown.topLeft().
        blendRow(line + inside.left(), over + inside.left() - shown.left(), 1, inside.width(),
                 alpha);
    }
}

void fillTranslucent(QImage& target, const QRect& rect, QRgb colour)
{
    // The colour's own alpha is the blend strength. Its colour channels are repeated across the
    // run with overStep 0.
    const QRect inside = rect.intersected(target.rect());
    if (inside.isEmpty())
        return;
    const Rows rows(target);
    const std::uint32_t over = 0xff000000u | colour;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        blendRow(rows[y] + inside.left(), &over, 0, inside.width(), qAlpha(colour));
}

// The view pixels that show any part of a rectangle of level pixels: zoomed out, also those it
// covers in part.
QRect touchedPixels(const TViewport& viewport, const QRect& level)
{
    // viewRect keeps the view pixels the rectangle fully covers. The rectangle from its first to
    // its last pixel adds those it covers only in part when zoomed out.
    return viewport.viewRect(level) |
           QRect(viewport.viewPixel(level.topLeft()), viewport.viewPixel(level.bottomRight()));
}

// Each view pixel that shows a marked cell is blended once, though zoomed out many cells share
// it: the pixels are gathered first, then blended run by run.
void drawMarks(QImage& target, const TCellMarks& marks, const TViewport& viewport,
               const QRect& visible)
{
    // Only marks inside the visible level area are gathered. Their cells are found by dividing by
    // the tile size and clipped back to the marks' bounds.
    const QRect level = viewport.levelPixelRect(marks.bounds()).intersected(visible);
    if (level.isEmpty())
        return;
    const int tw = viewport.tileWidth(), th = viewport.tileHeight();
    const QRect cells = QRect(QPoint(level.left() / tw, level.top() / th),
                              QPoint(level.right() / tw, level.bottom() / th))
                            .intersected(marks.bounds());
    const QRect area = target.rect();
    // One flag byte per target pixel, all clear. Setting a flag twice is harmless, which is how
    // pixels shared by several cells end up blended once.
    std::vector<std::uint8_t> covered(std::size_t(area.width()) * area.height(), 0);
    for (int y = cells.top(); y <= cells.bottom(); ++y)
        marks.runs(y, cells.left(), cells.right(), [&](int left, int right) {
            const QRect r =
                touchedPixels(viewport,
                              viewport.levelPixelRect(QRect(left, y, right - left + 1, 1)))
                    .intersected(area);
            for (int py = r.top(); py <= r.bottom(); ++py)
                std::memset(covered.data() + std::size_t(py) * area.width() + r.left(), 1,
                            std::size_t(r.width()));
        });
    for (int py = 0; py < area.height(); ++py) {
        const std::uint8_t* row = covered.data() + std::size_t(py) * area.width();
        // Each row is scanned for runs of set flags. Example: 0 0 1 1 1 0 1 gives two blends,
        // columns 2 to 4 and column 6.
        for (int px = 0; px < area.width();) {
            if (!row[px]) {
                ++px;
                continue;
            }
            const int start = px;
            while (px < area.width() && row[px])
                ++px;
            fillTranslucent(target, QRect(start, py, px - start, 1), MarkedFill);
        }
    }
}

void drawFills(QImage& target, const std::vector<TOverlayFill>& fills, const TViewport& viewport,
               const QRect& visible)
{
    // Each fill's region is first cut to the visible level area, so far-off rectangles are neither
    // converted nor blended.
    for (const TOverlayFill& fill : fills)
        for (const QRect& r : fill.area& visible)
            fillTranslucent(target, shownRect(viewport, r), fill.colour);
}

// The view rectangles of an outline's strips: the light ones inside, then the dark ones at the
// region's edge, so that where strips meet the dark one stays.
template <class Strip>
void outlineStrips(const TCellOutline& outline, const TViewport& viewport, const QRect& viewVisible,
                   Strip&& strip)
{
    // Turns an inclusive cell range into the view rectangle of its pixels, at least one pixel wide
    // and high.
    const auto shown = [&](int left, int top, int right, int bottom) {
        return shownRect(viewport,
                         viewport.levelPixelRect(QRect(QPoint(left, top), QPoint(right, bottom))));
    };
    // A cell shown a pixel thin has room for the dark strip alone.
    for (bool dark : {false, true}) {
        // Light strips sit one pixel inside the edge and need more than one pixel of room. Dark
        // strips sit on the edge and need one. Example: a cell shown one pixel high gets only its
        // dark top strip.
        const int in = dark ? 0 : 1;
        // tops and bottoms are runs along a row, so each gives one long strip; lefts and rights
        // are single cells.
        for (const TCellOutline::Run& run : outline.tops)
            if (const QRect r = shown(run.left, run.y, run.right, run.y);
                r.intersects(viewVisible) && r.height() > in)
                strip(QRect(r.left(), r.top() + in, r.width(), 1), dark);
        for (const TCellOutline::Run& run : outline.bottoms)
            if (const QRect r = shown(run.left, run.y, run.right, run.y);
                r.intersects(viewVisible) && r.height() > in)
                strip(QRect(r.left(), r.bottom() - in, r.width(), 1), dark);
        for (QPoint cell : outline.lefts)
            if (const QRect r = shown(cell.x(), cell.y(), cell.x(), cell.y());
                r.intersects(viewVisible) && r.width() > in)
                strip(QRect(r.left() + in, r.top(), 1, r.height()), dark);
        for (QPoint cell : outline.rights)
            if (const QRect r = shown(cell.x(), cell.y(), cell.x(), cell.y());
                r.intersects(viewVisible) && r.width() > in)
                strip(QRect(r.right() - in, r.top(), 1, r.height()), dark);
    }
}

void drawBlock(QImage& target, const TLevelBlock& block, QPoint at, const TViewport& viewport,
               const TTileSet& tiles, const QRect& visible, const TReducedTiles* reduced,
               int alpha = 255)
{
    const int tw = viewport.tileWidth();
    const int th = viewport.tileHeight();
    // Only the block's cells the view shows.
    const QRect cells =
        QRect(0, 0, block.width, block.height)
            .intersected(QRect(
                QPoint((visible.left() - at.x()) / tw - 1, (visible.top() - at.y()) / th - 1),
                QPoint((visible.right() - at.x()) / tw + 1, (visible.bottom() - at.y()) / th + 1)));
    for (int y = cells.top(); y <= cells.bottom(); ++y)
        for (int x = cells.left(); x <= cells.right(); ++x) {
            // Cells the block does not hold are left as the view drew them.
            if (!block.holds(x, y))
                continue;
            const QRect level(at.x() + x * tw, at.y() + y * th, tw, th);
            const QRect shown = viewport.viewRect(level);
            if (shown.isEmpty())
                continue;
            // Full alpha copies tile pixels. Anything less blends them, so the view shows through.
            if (alpha >= 255)
                drawTile(target, shown, block.tile(x, y), viewport, tiles, reduced);
            else
                drawTranslucentTile(target, shown, block.tile(x, y), alpha, viewport, tiles,
                                    reduced);
        }
}

} // namespace

bool TCellOutline::contains(QPoint cell) const
{
    // The first run of a later row, or of the row further right.
    const auto after =
        std::upper_bound(spans.begin(), spans.end(), cell, [](QPoint c, const Run& r) {
            return c.y() < r.y || (c.y() == r.y && c.x() < r.left);
        });
    if (after == spans.begin())
        return false;
    const Run& run = *std::prev(after);
    // Example: runs 2..5 and 8..9 on row 3. Cell (7, 3) finds 8..9, steps back to 2..5 and fails,
    // since 7 > 5. Cell (4, 3) succeeds.
    return run.y == cell.y() && cell.x() <= run.right;
}

bool TOverlay::isEmpty() const
{
    // drawOverlay returns at once when this holds, so every part it draws must be checked here.
    return selectedCells.isEmpty() && frames.empty() && fills.empty() && !block &&
           pointerFrames.empty() && pointerFills.empty() && !pointerBlock && !pointerOutline &&
           !marks;
}

TOverlay TOverlay::withoutPointerParts() const
{
    // Only the parts set apart from the pointer are copied. pointerBlock, pointerFrames,
    // pointerFills and pointerOutline stay at their defaults, so the copy no longer shows anything
    // that follows the pointer.
    TOverlay staying;
    staying.selectedCells = selectedCells;
    staying.frames = frames;
    staying.fills = fills;
    staying.block = block;
    staying.blockRect = blockRect;
    staying.blockAlpha = blockAlpha;
    staying.marks = marks;
    return staying;
}

void drawOverlay(QImage& target, const TOverlay& overlay, const TViewport& viewport,
                 const TTileSet& tiles, const QColor& face, const TReducedTiles* reduced)
{
    if (overlay.isEmpty())
        return;
    // The level pixels the view shows, and a margin for frames drawn around their rectangle.
    const int margin = 3 * viewport.zoom().divisor();
    const QRect visible =
        viewport.levelRect(target.rect()).adjusted(-margin, -margin, margin, margin);
    if (overlay.block)
        drawBlock(target, *overlay.block, overlay.blockRect.topLeft(), viewport, tiles, visible,
                  reduced, overlay.blockAlpha);
    if (overlay.pointerBlock)
        drawBlock(target, *overlay.pointerBlock, overlay.pointerBlockRect.topLeft(), viewport,
                  tiles, visible, reduced, overlay.pointerBlockAlpha);
    if (overlay.marks)
        drawMarks(target, *overlay.marks, viewport, visible);
    drawFills(target, overlay.fills, viewport, visible);
    drawFills(target, overlay.pointerFills, viewport, visible);
    if (overlay.pointerOutline)
        outlineStrips(*overlay.pointerOutline, viewport, target.rect().adjusted(-2, -2, 2, 2),
                      [&](const QRect& strip, bool dark) {
                          fillSolid(target, strip, (dark ? Dark : Light).rgb());
                      });
    if (!overlay.selectedCells.isEmpty()) {
        QRegion outer, inner;
        // Cut to the visible area first, so a large selection builds rings only for what is on
        // screen. The rings along the cut fall in the margin, outside the image.
        selectionRings(overlay.selectedCells & visible, viewport, outer, inner);
        for (const QRect& r : outer)
            fillSolid(target, r, Dark.rgb());
        for (const QRect& r : inner)
            fillSolid(target, r, Light.rgb());
    }
    // Frames come last, so they stay on top of fills, blocks and selection rings.
    drawFrames(target, overlay.frames, viewport, visible, face);
    drawFrames(target, overlay.pointerFrames, viewport, visible, face);
}

std::vector<QRect> overlayViewRects(const TOverlay& overlay, const TViewport& viewport)
{
    // The rectangles are in view pixels and unclipped. They cover each part drawOverlay draws, so
    // repainting them removes an old overlay or shows a new one.
    std::vector<QRect> rects;
    if (!overlay.selectedCells.isEmpty()) {
        QRegion outer, inner;
        selectionRings(overlay.selectedCells, viewport, outer, inner);
        for (const QRect& r : outer | inner)
            rects.push_back(r);
    }
    // Only the ring strips of each frame are listed, not its inside, so a moving frame repaints
    // just its edges.
    for (const auto* frames : {&overlay.frames, &overlay.pointerFrames})
        for (const TOverlayFrame& frame : *frames)
            for (const Ring& ring : ringsOf(frame, viewport))
                addRing(rects, ring.rect);
    if (overlay.block)
        rects.push_back(viewport.viewRect(overlay.blockRect));
    if (overlay.pointerBlock)
        rects.push_back(viewport.viewRect(overlay.pointerBlockRect));
    for (const auto* fills : {&overlay.fills, &overlay.pointerFills})
        for (const TOverlayFill& fill : *fills)
            for (const QRect& r : fill.area)
                rects.push_back(shownRect(viewport, r));
    // Outline and marks are covered by their bounds as a whole. Marks use touchedPixels, like
    // drawMarks, so partly covered view pixels are included.
    if (overlay.pointerOutline && !overlay.pointerOutline->bounds.isEmpty())
        rects.push_back(
            shownRect(viewport, viewport.levelPixelRect(overlay.pointerOutline->bounds)));
    if (overlay.marks && !overlay.marks->bounds().isEmpty())
        rects.push_back(touchedPixels(viewport, viewport.levelPixelRect(overlay.marks->bounds())));
    return rects;
}

// Drawn with the caller's painter: a dark ring on the rectangle and a ring in the inner colour one
// pixel inside it.
void drawContrastFrame(QPainter& painter, const QRect& rect, const QColor& inner)
{
    std::vector<QRect> strips;
    addRing(strips, rect);
    for (const QRect& strip : strips)
        painter.fillRect(strip, Dark);
    strips.clear();
    addRing(strips, rect.adjusted(1, 1, -1, -1));
    for (const QRect& strip : strips)
        painter.fillRect(strip, inner);
}
