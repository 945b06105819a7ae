/*
 * Builds the About dialog as a fixed 360 x 216 black window whose children sit at absolute pixel
 * positions: a sunken frame, a skull picture painted in code, coloured text labels and an OK
 * button that accepts the dialog. Captions are set through setCaption under this file's Context,
 * and changeEvent calls retranslateForm when the language changes so that they are set anew.
 * skullPicture paints the picture at the screen's device pixel ratio.
 */
#include "AboutForm.h"

#include "FormFont.h"
#include "Messages.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyle>
#include <algorithm>

TAbout* About = nullptr;

namespace {

// The translation context that every caption of this dialog is set under.
constexpr char Context[] = "TAbout";

// Makes one coloured caption label; adjustSize comes last, so the label's size fits its text in
// the pixel size just set.
QLabel* makeLabel(QWidget* parent, const char* name, QPoint at, const char* text,
                  const QColor& colour, int pixelSize)
{
    auto* label = new QLabel(parent);
    setCaption(label, Context, text);
    label->setObjectName(QString::fromLatin1(name));
    QFont font = formFont();
    font.setPixelSize(pixelSize);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    label->move(at);
    label->adjustSize();
    return label;
}

} // namespace

TAbout::TAbout(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("About"));
    setCaption(this, Context, QT_TR_NOOP("About Ordelin"));
    setFont(formFont());
    setFixedSize(360, 216);
    // Without this the black Window colour set below would not be painted behind the children.
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::black);
    setPalette(palette);

    bevelFrame = new QFrame(this);
    bevelFrame->setObjectName(QStringLiteral("Bevel1"));
    bevelFrame->setFrameStyle(QFrame::Box | QFrame::Sunken);
    bevelFrame->setGeometry(21, 16, 332, 193);

    pictureLabel = new QLabel(this);
    pictureLabel->setObjectName(QStringLiteral("Image1"));
    pictureLabel->setGeometry(32, 24, 68, 66);
    pictureLabel->setAlignment(Qt::AlignCenter);
    // Drawn at the screen's scale, so that a scaled screen shows it sharp.
    pictureLabel->setPixmap(QPixmap::fromImage(skullPicture(std::max(1.0, devicePixelRatioF()))));

    titleLabel = makeLabel(this, "Label1", {104, 40}, QT_TR_NOOP("Ordelin v1.0"), Qt::green, 35);
    taglineLabel =
        makeLabel(this, "Label2", {144, 88}, QT_TR_NOOP("Tile level editor"), Qt::white, 16);
    creditLabels[0] = makeLabel(this, "Label3", {32, 136},
                                QT_TR_NOOP("Paint tiles, place objects,"), Qt::yellow, 16);
    creditLabels[1] =
        makeLabel(this, "Label4", {32, 160}, QT_TR_NOOP("keep the catalogue and"), Qt::yellow, 16);
    creditLabels[2] = makeLabel(this, "Label5", {32, 184}, QT_TR_NOOP("try the level in the game."),
                                Qt::yellow, 16);

    okButton = captioned(
        new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QString(), this), Context,
        QT_TR_NOOP("OK"));
    okButton->setObjectName(QStringLiteral("BitBtn1"));
    okButton->setGeometry(264, 168, 75, 25);
    okButton->setDefault(true);
    // OK only accepts: the dialog holds no state to return.
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
}

QImage TAbout::skullPicture(qreal ratio)
{
    // The pixel size scales with the ratio, so a ratio of 2 gives 136 x 132 pixels; the device
    // pixel ratio set next keeps the painter's coordinates in the 68 x 66 units used below.
    QImage image((QSizeF(68, 66) * ratio).toSize(), QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    // Format_RGB32 has no alpha, and the fill gives every pixel outside the drawing a known black.
    image.fill(Qt::black);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor bone(0xe8, 0xe4, 0xd8);
    const QColor shade(0xa8, 0xa4, 0x98);

    // Cranium and jaw as one outline.
    QPainterPath head;
    head.addEllipse(QRectF(10, 4, 48, 42));
    QPainterPath jaw;
    jaw.addRoundedRect(QRectF(20, 36, 28, 22), 6, 6);
    p.setPen(QPen(shade, 1.5));
    p.setBrush(bone);
    // Drawing the union strokes one outline around head and jaw, with no line where the jaw
    // overlaps the cranium.
    p.drawPath(head.united(jaw));

    // Eye sockets and nose.
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawEllipse(QRectF(18, 20, 13, 12));
    p.drawEllipse(QRectF(37, 20, 13, 12));
    p.drawPolygon(QPolygonF({{34, 34}, {30, 42}, {38, 42}}));

    // Teeth.
    p.setPen(QPen(Qt::black, 1.2));
    p.drawLine(QPointF(22, 48), QPointF(46, 48));
    // x takes 25, 29, 33, 37 and 41, so five tooth gaps cross the line at y 48.
    for (int x = 25; x <= 43; x += 4)
        p.drawLine(QPointF(x, 45), QPointF(x, 56));
    return image;
}

void TAbout::changeEvent(QEvent* event)
{
    // The captions are set again before the base class handles the event.
    if (event->type() == QEvent::LanguageChange)
        retranslateForm(this);
    QDialog::changeEvent(event);
}
