/*
 * Checks PaintBox by sending real mouse events through its window, drawing into its surface image
 * and forcing repaints. One PaintBox is made once in initTestCase inside a 200×200 window and
 * shared by every test, so drawing left by one test is still on the surface in the next; tests
 * that count repaints wait first so that earlier drawing has been shown. Each test makes its own
 * EventLog, which turns the box's signals into strings and move positions to compare with an
 * expected list.
 */
#include "PaintBox.h"

#include <QTest>
#include <stdexcept>

namespace {
// Records what the paint box reports, in order.
class EventLog : public QObject
{
public:
    // The log is the context object of every connection, so they end when it goes out of scope at
    // the end of its test and later tests never write into it.
    explicit EventLog(PaintBox* box)
    {
        connect(box, &PaintBox::mouseDown, this,
                [this](const TPointerEvent& e) { add(QStringLiteral("down"), e.button); });
        connect(box, &PaintBox::mouseUp, this,
                [this](const TPointerEvent& e) { add(QStringLiteral("up"), e.button); });
        connect(box, &PaintBox::mouseMove, this,
                [this](const TPointerEvent& e) { moves << e.position; });
        connect(box, &PaintBox::click, this, [this] { events << QStringLiteral("click"); });
        connect(box, &PaintBox::dblClick, this, [this] { events << QStringLiteral("dblClick"); });
    }
    QStringList events;
    QList<QPoint> moves;

private:
    void add(const QString& what, Qt::MouseButton button)
    {
        // Any button other than the left one is tagged, e.g. a right press is logged as
        // "down(right)".
        events << (button == Qt::LeftButton ? what : what + QStringLiteral("(right)"));
    }
};
} // namespace

class TestPaintBox : public QObject
{
    Q_OBJECT

    // The box sits at (10, 10) in its window; events go through the window, so that the
    // platform's own press, release and double-click handling applies.
    QWidget m_window;
    PaintBox* m_box = nullptr;
    // Window point (60, 60) minus the box origin (10, 10) gives (50, 50) in the box.
    const QPoint inside{60, 60};   // (50, 50) in the box
    // The box's right edge is at 10 + 100 = 110 in the window, so x 150 lies past it.
    const QPoint outside{150, 60}; // right of the box

private Q_SLOTS:
    void initTestCase()
    {
        m_window.resize(200, 200);
        m_box = new PaintBox(&m_window);
        m_box->setGeometry(10, 10, 100, 100);
        m_window.show();
        // Waiting for exposure makes sure the window has a platform handle before the tests send
        // events to windowHandle().
        QVERIFY(QTest::qWaitForWindowExposed(&m_window));
    }

    void eventOrder_data()
    {
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<QStringList>("expected");
        // The click signal is expected between the press and the release report.
        QTest::newRow("click") << QStringList{"press", "release"}
                               << QStringList{"down", "click", "up"};
        // A release off the box still reports up, but gives no click.
        QTest::newRow("release outside")
            << QStringList{"press", "releaseOutside"} << QStringList{"down", "up"};
        // Only the first press and release make a click; the second pair brings dblClick and no
        // further click.
        QTest::newRow("double click")
            << QStringList{"dclick"}
            << QStringList{"down", "click", "up", "dblClick", "down", "up"};
        QTest::newRow("right button")
            << QStringList{"rightPress", "rightRelease"} << QStringList{"down(right)", "up(right)"};
        // The right button never yields click or dblClick, only its down and up reports.
        QTest::newRow("right double click")
            << QStringList{"rightDclick"}
            << QStringList{"down(right)", "up(right)", "down(right)", "up(right)"};
    }
    void eventOrder()
    {
        QFETCH(QStringList, actions);
        QFETCH(QStringList, expected);
        // Sending to the QWindow rather than the widget lets Qt find the child at the position, as
        // a real mouse would.
        QWindow* w = m_window.windowHandle();
        EventLog log(m_box);
        for (const QString& action : actions) {
            if (action == QLatin1String("press"))
                QTest::mousePress(w, Qt::LeftButton, {}, inside);
            else if (action == QLatin1String("release"))
                QTest::mouseRelease(w, Qt::LeftButton, {}, inside);
            else if (action == QLatin1String("releaseOutside"))
                QTest::mouseRelease(w, Qt::LeftButton, {}, outside);
            else if (action == QLatin1String("dclick"))
                QTest::mouseDClick(w, Qt::LeftButton, {}, inside);
            else if (action == QLatin1String("rightPress"))
                QTest::mousePress(w, Qt::RightButton, {}, inside);
            else if (action == QLatin1String("rightRelease"))
                QTest::mouseRelease(w, Qt::RightButton, {}, inside);
            else if (action == QLatin1String("rightDclick"))
                QTest::mouseDClick(w, Qt::RightButton, {}, inside);
        }
        QCOMPARE(log.events, expected);
    }

    void pointerStaysCapturedWhileHeld()
    {
        QWindow* w = m_window.windowHandle();
        EventLog log(m_box);
        QTest::mousePress(w, Qt::LeftButton, {}, inside);
        QTest::mouseMove(w, QPoint(2, 150));
        QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(2, 150));
        // (2, 150) in the window is (2 − 10, 150 − 10) = (−8, 140) in the box, so the move is
        // still reported to the box while the button is held; value(0) gives a null point if no
        // move came, failing the check instead of crashing.
        QCOMPARE(log.moves.value(0), QPoint(-8, 140));
        QCOMPARE(log.events, (QStringList{"down", "up"}));
    }

    void copyModes()
    {
        QImage source(2, 1, QImage::Format_RGB32);
        source.setPixel(0, 0, qRgb(0x10, 0x00, 0x00));
        source.setPixel(1, 0, qRgb(0x00, 0x20, 0x00));
        // With the surface at (01, 02, 03), SrcPaint must give 0x10 over 0x01 = 0x11 and 0x20 over
        // 0x02 = 0x22, leaving the other channels as they were.
        m_box->surface().fill(qRgb(0x01, 0x02, 0x03));
        m_box->setCopyMode(CopyMode::SrcPaint);
        m_box->copyRect(QRect(0, 0, 2, 1), source, source.rect());
        QCOMPARE(m_box->surface().pixel(0, 0), qRgb(0x11, 0x02, 0x03));
        QCOMPARE(m_box->surface().pixel(1, 0), qRgb(0x01, 0x22, 0x03));
        // A source rectangle that reaches past the image copies black there.
        m_box->setCopyMode(CopyMode::SrcCopy);
        // The source rectangle is 3 wide on a 2-wide image, so column 2 of row 1 has no source
        // pixel.
        m_box->copyRect(QRect(0, 1, 3, 1), source, QRect(0, 0, 3, 1));
        QCOMPARE(m_box->surface().pixel(0, 1), qRgb(0x10, 0x00, 0x00));
        QCOMPARE(m_box->surface().pixel(2, 1), qRgb(0, 0, 0));
    }

    void frameRectLiesInside()
    {
        m_box->surface().fill(Qt::white);
        // A 3×3 frame at (2, 2) covers pixels 2 to 4, so (2, 2) and (4, 4) are edge, (3, 3) is its
        // untouched middle and (5, 5) lies outside.
        m_box->frameRect(QRect(2, 2, 3, 3), Qt::red);
        const QImage& s = m_box->surface();
        QCOMPARE(s.pixel(2, 2), QColor(Qt::red).rgb());
        QCOMPARE(s.pixel(4, 4), QColor(Qt::red).rgb());
        QCOMPARE(s.pixel(3, 3), QColor(Qt::white).rgb());
        QCOMPARE(s.pixel(5, 5), QColor(Qt::white).rgb());
    }

    void repaintAsksOwnerOnceAndShowsProgramDrawing()
    {
        QTest::qWait(50); // let earlier drawing be shown
        int paints = 0;
        // The tile's pixels don't matter; only whether copying it asks for another repaint.
        const QImage tile(4, 4, QImage::Format_RGB32);
        auto c = connect(m_box, &PaintBox::paint, this, [&] {
            ++paints;
            m_box->copyRect(QRect(0, 0, 4, 4), tile, tile.rect());
        });
        m_box->update(); // as the platform does when the box is uncovered
        QTest::qWait(100);
        // One update must give exactly one paint signal, even though the handler itself draws into
        // the box.
        QCOMPARE(paints, 1);
        // Drawing by the program outside a repaint is shown without asking the owner.
        m_box->copyRect(QRect(8, 8, 4, 4), tile, tile.rect());
        QTest::qWait(50);
        QCOMPARE(paints, 1);
        disconnect(c);
    }

    void failedRepaintLeavesNoRepaintStateBehind()
    {
        QTest::qWait(50);
        // The handler fails as an owner's drawing code might, and the exception must leave the box
        // unharmed.
        auto c = connect(m_box, &PaintBox::paint, this,
                         [] { throw std::runtime_error("Cannot open file a.bmp"); });
        QPaintEvent partial(QRect(8, 8, 40, 20));
        // sendEvent delivers synchronously, so the exception reaches the test instead of the event
        // loop.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, QCoreApplication::sendEvent(m_box, &partial));
        disconnect(c);
        // The clip of the partial repaint, (8, 8, 40, 20), must not outlive the failed repaint.
        QCOMPARE(m_box->clipRect(), m_box->rect());
        // Drawing by the program is shown again, without asking the owner to redraw.
        int paints = 0;
        c = connect(m_box, &PaintBox::paint, this, [&] { ++paints; });
        m_box->frameRect(QRect(0, 0, 4, 4), Qt::red);
        QTest::qWait(50);
        QCOMPARE(paints, 0);
        disconnect(c);
    }

    void surfaceFollowsSize()
    {
        m_box->resize(120, 30);
        QCOMPARE(m_box->surface().size(), QSize(120, 30));
        // The surface is rebuilt at the new size in the same pixel format the copy and frame tests
        // rely on.
        QCOMPARE(m_box->surface().format(), QImage::Format_RGB32);
    }
};

// Widgets need a QApplication, hence QTEST_MAIN rather than the guiless variant.
QTEST_MAIN(TestPaintBox)
#include "tst_paintbox.moc"
