/*
 * Builds each tool bar picture in code: toolbarPicture sends each value to a drawing helper, and
 * every helper starts from a canvas filled with the olive key colour, so pixels left undrawn, the
 * bottom-left one included, read as transparent. File pictures are drawn in full colour and then
 * cut down to the 16-colour palette. Word pictures are drawn smooth into a separate mask and then
 * thresholded. Alignment, face and grid pictures are painted straight onto a 20×20 RGB32 canvas.
 */
#include "MainPictures.h"

#include <QFont>
#include <QPainter>
#include <QPen>
#include <QVector>

namespace {

// The 16 colours of the classic palette; the file buttons keep to them.
const QVector<QRgb>& vgaColours()
{
    // The key colour 0x808000 is itself one of these entries, so the palette conversion of the
    // file pictures keeps the transparent pixels exact.
    static const QVector<QRgb> colours = {
        0xff000000, 0xff800000, 0xff008000, 0xff808000, 0xff000080, 0xff800080,
        0xff008080, 0xffc0c0c0, 0xff808080, 0xffff0000, 0xff00ff00, 0xffffff00,
        0xff0000ff, 0xffff00ff, 0xff00ffff, 0xffffffff,
    };
    return colours;
}

const QColor transparentKey(0x80, 0x80, 0x00); // olive, never used inside a picture

QImage blankCanvas(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(transparentKey);
    return image;
}

void drawPage(QPainter& p)
{
    // Outline of a page whose top-right corner is cut from (10,1) to (13,4). The two lines drawn
    // after it close the folded corner.
    const QPolygon page({{3, 1}, {10, 1}, {13, 4}, {13, 14}, {3, 14}});
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    p.drawPolygon(page);
    p.setBrush(Qt::NoBrush);
    p.drawLine(10, 1, 10, 4);
    p.drawLine(10, 4, 13, 4);
}

QImage filePicture(ToolbarPicture which)
{
    QImage image = blankCanvas(16, 16);
    {
        QPainter p(&image);
        drawPage(p);
        // BlankPage draws only the page. PageWithLines adds four text lines, at y = 6, 8, 10 and
        // 12.
        if (which == ToolbarPicture::PageWithLines) {
            p.setPen(QColor(0x00, 0x00, 0x80));
            for (int y = 6; y <= 12; y += 2)
                p.drawLine(5, y, 11, y);
        } else if (which == ToolbarPicture::SaveToDiskette) {
            // A diskette in the lower right with an arrow coming down from the page.
            p.setPen(Qt::black);
            p.setBrush(QColor(0x00, 0x00, 0x80));
            // With a 1-pixel pen, drawRect(x, y, w, h) covers w+1 by h+1 pixels, so the diskette
            // body fills x 7..15 and y 8..15, reaching the canvas's bottom-right corner.
            p.drawRect(7, 8, 8, 7);
            p.setBrush(QColor(0xc0, 0xc0, 0xc0));
            p.drawRect(9, 8, 4, 3);
            p.setBrush(Qt::white);
            p.drawRect(9, 12, 4, 2);
            p.setPen(QColor(0xff, 0x00, 0x00));
            p.drawLine(5, 3, 5, 10);
            p.drawLine(3, 8, 5, 10);
            p.drawLine(7, 8, 5, 10);
        }
    }
    // Threshold dithering gives each pixel one palette entry without mixing neighbours, so the
    // edges stay solid.
    return image.convertToFormat(QImage::Format_Indexed8, vgaColours(), Qt::ThresholdDither);
}

QImage wordPicture(const QString& word, const QColor& colour)
{
    // Smoothed edges would blend with the transparent colour and leave a fringe, so the word
    // is drawn smooth on its own and then cut to full pixels.
    QImage mask(22, 20, QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    {
        QPainter p(&mask);
        QFont font(QStringLiteral("Liberation Sans"));
        font.setPixelSize(11);
        font.setBold(true);
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(QRect(0, 0, 22, 19), Qt::AlignCenter, word);
    }
    QImage image = blankCanvas(22, 20);
    // A mask pixel with alpha of at least 96 out of 255 (about 38% coverage) takes the full
    // colour. Any weaker pixel keeps the key colour, so no half-blended fringe appears.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(mask.pixel(x, y)) >= 96)
                image.setPixel(x, y, colour.rgb());
    return image;
}

// A dotted square with a solid bar along the edge it aligns to; none for "middle".
QImage alignPicture(ToolbarPicture which)
{
    QImage image = blankCanvas(20, 20);
    QPainter p(&image);
    // The rectangle covers 5..13 on both axes, which centres it. AlignMiddle hits the default
    // case, so the square stays there and the bar stays null, and no bar is drawn. For AlignTop
    // the square moves to rows 4..12, with the bar at y = 2.
    QRect square(5, 5, 9, 9);
    QLine bar;
    switch (which) {
    case ToolbarPicture::AlignTop:
        square.moveTop(4);
        bar = QLine(1, 2, 18, 2);
        break;
    case ToolbarPicture::AlignBottom:
        square.moveBottom(15);
        bar = QLine(1, 17, 18, 17);
        break;
    case ToolbarPicture::AlignLeft:
        square.moveLeft(4);
        bar = QLine(2, 1, 2, 18);
        break;
    case ToolbarPicture::AlignRight:
        square.moveRight(15);
        bar = QLine(17, 1, 17, 18);
        break;
    default:
        break;
    }
    p.fillRect(square, Qt::white);
    // Every second pixel is set directly. Because the side is 9 pixels (odd), left + 8 = right, so
    // both corners are dotted.
    for (int x = square.left(); x <= square.right(); x += 2) {
        image.setPixel(x, square.top(), 0xff000000);
        image.setPixel(x, square.bottom(), 0xff000000);
    }
    for (int y = square.top(); y <= square.bottom(); y += 2) {
        image.setPixel(square.left(), y, 0xff000000);
        image.setPixel(square.right(), y, 0xff000000);
    }
    if (!bar.isNull()) {
        p.setPen(QPen(QColor(0x00, 0x00, 0x80), 2));
        p.drawLine(bar);
    }
    return image;
}

QImage smilingFace()
{
    QImage image = blankCanvas(20, 20);
    QPainter p(&image);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(0xff, 0xe0, 0x20));
    p.drawEllipse(QRect(2, 2, 15, 15));
    p.setBrush(Qt::black);
    p.drawRect(7, 6, 1, 2);
    p.drawRect(11, 6, 1, 2);
    p.setBrush(Qt::NoBrush);
    // Qt angles are in sixteenths of a degree: the arc starts at 200° and spans 140° to 340°, the
    // lower curve that forms the smile.
    p.drawArc(QRect(5, 6, 9, 7), 200 * 16, 140 * 16);
    return image;
}

QImage blueGrid()
{
    QImage image = blankCanvas(20, 20);
    QPainter p(&image);
    p.fillRect(2, 2, 16, 16, Qt::black);
    p.setPen(QColor(0x00, 0x40, 0xff));
    // i takes the values 2, 7, 12 and 17, giving four lines each way. The outer lines lie on the
    // black square's edges at 2 and 17.
    for (int i = 2; i <= 17; i += 5) {
        p.drawLine(i, 2, i, 17);
        p.drawLine(2, i, 17, i);
    }
    return image;
}

} // namespace

QImage toolbarPicture(ToolbarPicture picture)
{
    switch (picture) {
    case ToolbarPicture::BlankPage:
    case ToolbarPicture::PageWithLines:
    case ToolbarPicture::SaveToDiskette:
        return filePicture(picture);
    case ToolbarPicture::Go:
        return wordPicture(QStringLiteral("GO!"), QColor(0x00, 0x80, 0x00));
    case ToolbarPicture::Add:
        return wordPicture(QStringLiteral("Add"), Qt::red);
    case ToolbarPicture::Del:
        return wordPicture(QStringLiteral("Del"), Qt::black);
    case ToolbarPicture::AlignMiddle:
    case ToolbarPicture::AlignTop:
    case ToolbarPicture::AlignBottom:
    case ToolbarPicture::AlignLeft:
    case ToolbarPicture::AlignRight:
        return alignPicture(picture);
    case ToolbarPicture::SmilingFace:
        return smilingFace();
    case ToolbarPicture::BlueGrid:
        return blueGrid();
    }
    // A value outside the enum gets a null image.
    return {};
}
