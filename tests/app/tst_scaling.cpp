#include "AboutForm.h"
#include "Application.h"
#include "Main.h"
#include "OptionsForm.h"
#include "SpeedButton.h"
#include "Startup.h"

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

constexpr int Scale = 2;

// Whether the picture's opaque pixels appear unchanged somewhere in the image: a picture
// that was smoothed on its way to the screen leaves blended pixels at its edges.
bool showsWhole(const QImage& image, const QImage& picture)
{
    const QImage screen = image.convertToFormat(QImage::Format_RGB32);
    const QImage wanted = picture.convertToFormat(QImage::Format_ARGB32);
    for (int top = 0; top + wanted.height() <= screen.height(); ++top) {
        for (int left = 0; left + wanted.width() <= screen.width(); ++left) {
            bool same = true;
            for (int y = 0; same && y < wanted.height(); ++y) {
                for (int x = 0; same && x < wanted.width(); ++x) {
                    const QRgb pixel = wanted.pixel(x, y);
                    same = qAlpha(pixel) < 255 || screen.pixel(left + x, top + y) == pixel;
                }
            }
            if (same)
                return true;
        }
    }
    return false;
}

} // namespace

// The windows on a screen scaled by 2: the pictures stay sharp.
class TestScaling : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        createForms(m_dir.filePath(QStringLiteral("ordelin.INI")));
        MainForm->show();
        QVERIFY(QTest::qWaitForWindowExposed(MainForm));
        QCOMPARE(MainForm->devicePixelRatioF(), qreal(Scale));
    }

    void cleanupTestCase() { destroyForms(); }

    // The tool bar's pixel art is enlarged by whole pixels.
    void toolbarPictures()
    {
        const QList<SpeedButton*> buttons = MainForm->findChildren<SpeedButton*>();
        QCOMPARE(buttons.size(), 14);
        for (SpeedButton* button : buttons) {
            const QImage picture = button->icon().pixmap(button->iconSize(), 1.0).toImage();
            QCOMPARE(picture.size(), button->iconSize());
            const QImage doubled = picture.scaled(picture.size() * Scale, Qt::IgnoreAspectRatio,
                                                  Qt::FastTransformation);
            QVERIFY2(showsWhole(button->grab().toImage(), doubled),
                     qPrintable(button->objectName()));
        }
    }

    // Pictures drawn in code are drawn for the screen's pixels.
    void drawnPictures()
    {
        const QImage skull = About->pictureLabel->grab().toImage();
        QCOMPARE(skull.size(), QSize(68, 66) * Scale);
        QCOMPARE(skull.convertToFormat(QImage::Format_RGB32),
                 TAbout::skullPicture(Scale).convertToFormat(QImage::Format_RGB32));

        QPushButton* ok = Options->okButton;
        const QImage mark = ok->icon().pixmap(ok->iconSize(), qreal(Scale)).toImage();
        QCOMPARE(mark.size(), ok->iconSize() * Scale);
        Options->show();
        QVERIFY(QTest::qWaitForWindowExposed(Options));
        QVERIFY(showsWhole(ok->grab().toImage(), mark));
        Options->hide();
    }
};

int main(int argc, char* argv[])
{
    qputenv("QT_SCALE_FACTOR", QByteArray::number(Scale));
    Application app(argc, argv);
    TestScaling test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_scaling.moc"
