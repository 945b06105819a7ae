/*
 * Checks SpeedButton's grouping, click signal and glyph drawing. Buttons sharing a group index
 * under one parent act together: with allowAllUp a down button can be clicked up, without it one
 * of them stays down, and a button under another parent is not affected. QSignalSpy counts clicked
 * signals per button. The glyph tests check that the glyph's bottom-left colour becomes
 * transparent and that the picture is recoloured to suit the palette's button colour.
 */
#include "SpeedButton.h"

#include <QSignalSpy>
#include <QTest>

class TestSpeedButton : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Three buttons of one group, the first down; the table clicks them in turn and gives
    // which buttons are down afterwards.
    void groups_data()
    {
        QTest::addColumn<bool>("allowAllUp");
        QTest::addColumn<QList<int>>("clicks");
        QTest::addColumn<QList<bool>>("down");
        // Clicking an up button puts it down and the previously down one up.
        QTest::newRow("another goes down")
            << true << QList<int>{1} << QList<bool>{false, true, false};
        // With allowAllUp, clicking the down button puts it up, leaving none down.
        QTest::newRow("all up: down one goes up")
            << true << QList<int>{0} << QList<bool>{false, false, false};
        QTest::newRow("all up: and down again")
            << true << QList<int>{0, 0} << QList<bool>{true, false, false};
        // Without allowAllUp, clicking the only down button leaves it down.
        QTest::newRow("one down: stays down")
            << false << QList<int>{0} << QList<bool>{true, false, false};
        // Button 2 goes down on the first click and stays down on the second.
        QTest::newRow("one down: moves")
            << false << QList<int>{2, 2} << QList<bool>{false, false, true};
    }
    void groups()
    {
        QFETCH(bool, allowAllUp);
        QFETCH(QList<int>, clicks);
        QFETCH(QList<bool>, down);
        QWidget bar;
        QList<SpeedButton*> buttons;
        for (int i = 0; i < 3; ++i) {
            // The bar owns the buttons and deletes them when it goes out of scope.
            auto* button = new SpeedButton(&bar);
            button->setGeometry(i * 30, 0, 25, 25);
            button->setGroupIndex(5);
            button->setAllowAllUp(allowAllUp);
            buttons << button;
        }
        // Same group index under another parent: a group of its own.
        QWidget otherBar;
        auto* stranger = new SpeedButton(&otherBar);
        stranger->setGroupIndex(5);
        // If groups spanned parents, putting button 0 down next would put this stranger up.
        stranger->setDown(true);
        buttons.at(0)->setDown(true);

        QList<QSignalSpy*> spies;
        for (SpeedButton* b : buttons)
            spies << new QSignalSpy(b, &SpeedButton::clicked);
        for (int index : clicks)
            QTest::mouseClick(buttons.at(index), Qt::LeftButton);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(buttons.at(i)->isDown(), down.at(i));
            // clicked is emitted for every click a button receives, even one that leaves its down
            // state unchanged.
            QCOMPARE(spies.at(i)->size(), int(clicks.count(i)));
        }
        QVERIFY(stranger->isDown());
        qDeleteAll(spies);
    }

    void clickRules_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("clicks");
        QTest::newRow("click") << "click" << 1;
        QTest::newRow("double click is two clicks") << "double" << 2;
        QTest::newRow("released outside") << "outside" << 0;
        QTest::newRow("right button") << "right" << 0;
    }
    void clickRules()
    {
        QFETCH(QString, how);
        QFETCH(int, clicks);
        QWidget bar;
        auto* button = new SpeedButton(&bar);
        button->setGeometry(0, 0, 25, 25);
        QSignalSpy clicked(button, &SpeedButton::clicked);
        if (how == QLatin1String("click")) {
            QTest::mouseClick(button, Qt::LeftButton);
        } else if (how == QLatin1String("double")) {
            // The plain click counts once, and the double click with its closing release counts
            // once more, two in all.
            QTest::mouseClick(button, Qt::LeftButton);
            QTest::mouseDClick(button, Qt::LeftButton);
            QTest::mouseRelease(button, Qt::LeftButton);
        } else if (how == QLatin1String("outside")) {
            QTest::mousePress(button, Qt::LeftButton);
            // (40, 40) lies outside the 25×25 button, so the release gives no click.
            QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(40, 40));
        } else {
            QTest::mouseClick(button, Qt::RightButton);
        }
        QCOMPARE(clicked.size(), clicks);
        // Without a group index a button never stays down.
        QVERIFY(!button->isDown()); // no group: never down
    }

    void glyphBottomLeftColourIsTransparent()
    {
        QImage glyph(4, 4, QImage::Format_RGB32);
        // The whole glyph is magenta apart from one black pixel, so the bottom-left pixel (0, 3)
        // is magenta.
        glyph.fill(qRgb(255, 0, 255));
        glyph.setPixel(1, 1, qRgb(0, 0, 0));
        SpeedButton button;
        button.setGlyph(glyph);
        const QImage shown = button.icon().pixmap(QSize(4, 4)).toImage();
        // The icon size is taken from the glyph's size.
        QCOMPARE(button.iconSize(), QSize(4, 4));
        // Every pixel of the bottom-left colour becomes transparent, not only the bottom-left one.
        QCOMPARE(qAlpha(shown.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(shown.pixel(1, 1)), 255);
    }

    // On a dark face black lines turn white and dark colours light in their hue; bright colours
    // and the transparent pixels stay; a light face again shows the picture as drawn.
    void glyphFollowsTheFace()
    {
        QImage glyph(4, 1, QImage::Format_RGB32);
        // In a one-row glyph the bottom-left pixel is (0, 0).
        glyph.setPixel(0, 0, qRgb(255, 0, 255)); // bottom left: the transparent colour
        glyph.setPixel(1, 0, qRgb(0, 0, 0));
        glyph.setPixel(2, 0, qRgb(0, 0, 128));
        glyph.setPixel(3, 0, qRgb(255, 0, 0));
        SpeedButton button;
        button.setGlyph(glyph);
        const auto shown = [&button](int x) {
            return button.icon().pixmap(QSize(4, 1)).toImage().pixel(x, 0);
        };
        QPalette dark = button.palette();
        // A button colour of 53 grey counts as a dark face.
        dark.setColor(QPalette::Button, QColor(53, 53, 53));
        button.setPalette(dark);
        QCOMPARE(qAlpha(shown(0)), 0);
        QCOMPARE(QColor(shown(1)), QColor(255, 255, 255));
        // Navy keeps its hue but comes out with a lightness above 128.
        QCOMPARE(QColor(shown(2)).hslHue(), QColor(0, 0, 128).hslHue());
        QVERIFY(QColor(shown(2)).lightness() > 128);
        // Pure red is bright enough to stay as drawn.
        QCOMPARE(QColor(shown(3)), QColor(255, 0, 0));
        QPalette light = button.palette();
        light.setColor(QPalette::Button, QColor(240, 240, 240));
        button.setPalette(light);
        // On a light face black and navy show unchanged.
        QCOMPARE(QColor(shown(1)), QColor(0, 0, 0));
        QCOMPARE(QColor(shown(2)), QColor(0, 0, 128));
    }
};

QTEST_MAIN(TestSpeedButton)
#include "tst_speedbutton.moc"
