// File > Compare With, the Changes panel and the marks over the view, driven through the window.
#include "Application.h"
#include "ChangesPanel.h"
#include "LevelView.h"
#include "MainWindowDriver.h"
#include "PaintBox.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QListWidget>
#include <QMenu>
#include <QScrollBar>
#include <QTest>

using namespace MainWindowDriver;

// Each test opens the example level after removing test.INI, then writes other.lev as the level to
// compare against; cleanup closes the session only while a main window still exists.
class TestChangesPanel : public QObject
{
    Q_OBJECT

    ExampleSession m_session;

    // The example level as it was before: cell (5,5) held 7, crate 2 stood at 320,100, a third
    // crate stood at 0,0, and cell (900,800) held 9.
    static void writeOther()
    {
        // Setting cell (900,800) is what makes the expected header width and height 901 and 801
        // against the example's 6. Of the three type-4 objects, the first matches the example, the
        // second stands where the example's second has moved from, and the third has no
        // counterpart, so it shows as removed.
        TLevelDocument other;
        other.Reset(16, 16, 4);
        other.SetCell(5, 5, 7);
        other.SetCell(900, 800, 9);
        other.AppendObject({4, 1, 200, 100});
        other.AppendObject({4, 2, 320, 100});
        other.AppendObject({4, 3, 0, 0});
        other.setTileBitmapFileName(QStringLiteral("tiles.bmp"));
        other.setObjectFileName(QStringLiteral("objects.lbj"));
        other.setLevelFileName(QStringLiteral("other.lev"));
        WriteLevel(other, {16, 16, 4});
    }
    // Opens the File menu with Alt+F, presses the item's accelerator, waits for the menu to close,
    // then processes events so the action's dialogs and panel updates have run before the caller
    // checks them.
    static void fileItem(int key)
    {
        // The offscreen platform gives the activation back from a closed menu only when told.
        if (QApplication::activeWindow() != MainForm)
            QApplication::setActiveWindow(MainForm);
        QTest::keyClick(MainForm, Qt::Key_F, Qt::AltModifier);
        QTRY_VERIFY(MainForm->File->isVisible());
        QTest::keyClick(MainForm->File, Qt::Key(key));
        QTRY_VERIFY(!MainForm->File->isVisible());
        QCoreApplication::processEvents();
    }
    static QListWidget* list()
    {
        return MainForm->findChild<QListWidget*>(QStringLiteral("ChangesList"));
    }
    static QStringList shownLines()
    {
        QStringList lines;
        for (int i = 0; i < list()->count(); ++i)
            lines.append(list()->item(i)->text());
        return lines;
    }
    // Paints the view first, so the surface reflects the latest level, overlay and scroll position
    // before the pixel is read.
    static QRgb viewPixel(QPoint levelPixel)
    {
        TMainForm& form = *MainForm;
        form.editor().view().paint();
        return form.PaintBox->surface().pixel(levelPixel);
    }
    static QAction* item(const char* name)
    {
        return MainForm->findChild<QAction*>(QString::fromLatin1(name));
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_session.enterFolder()); }
    void cleanupTestCase() { m_session.leaveFolder(); }
    void init()
    {
        QFile::remove(m_session.folder.filePath(QStringLiteral("test.INI")));
        QVERIFY(m_session.open());
        writeOther();
    }
    void cleanup()
    {
        if (MainForm)
            m_session.close();
    }

    void comparesUntilClosed()
    {
        TMainForm& form = *MainForm;
        // The two items stand after Export Level As; Close Comparison waits for a comparison.
        const QList<QAction*> items = form.File->actions();
        QCOMPARE(items.indexOf(item("FileCompareWith")), items.indexOf(form.FileExportLevel) + 1);
        QCOMPARE(items.indexOf(item("FileCloseComparison")),
                 items.indexOf(form.FileExportLevel) + 2);
        QVERIFY(!item("FileCloseComparison")->isEnabled());
        // Cell centres at 16 pixels per cell: cell (5,5) is at 88,88 and its neighbour is at
        // 104,88, both taken before any comparison tints them.
        const QRgb plainCell = viewPixel({5 * 16 + 8, 5 * 16 + 8});
        const QRgb plainBeside = viewPixel({6 * 16 + 8, 5 * 16 + 8});

        // The scripted dialog answers the next file dialog with other.lev; W is Compare With's
        // accelerator in the File menu.
        m_session.dialogs->chooseFile(QStringLiteral("other.lev"));
        fileItem(Qt::Key_W);
        QVERIFY(m_session.dialogs->scriptDone());
        QVERIFY(m_session.dialogs->messages.isEmpty());
        const FileDialogRequest& asked = m_session.dialogs->fileDialogs.last();
        QCOMPARE(asked.kind, FileDialogKind::Open);
        QCOMPARE(asked.title, QStringLiteral("Compare With"));
        QCOMPARE(asked.filter, QStringLiteral("Ordelin Level Files(*.lev)|*.lev"));

        auto* dock = MainForm->findChild<QDockWidget*>(QStringLiteral("ChangesPanel"));
        QVERIFY(dock && dock->isVisible());
        QVERIFY(item("FileCloseComparison")->isEnabled());
        // The 3 in the cell line is the example level's value at (5,5).
        const QStringList expected = {"header width: 901 -> 6",
                                      "header height: 801 -> 6",
                                      "header objectCount: 3 -> 2",
                                      "cells 5,5 1x1: 7 -> 3",
                                      "cells 900,800 1x1: 9 -> 0",
                                      "moved object 1 -> 1: type 4 param 2 at 320,100 -> 300,100",
                                      "removed object 2: type 4 param 3 at 0,0"};
        QCOMPARE(shownLines(), expected);
        // The changed cell is tinted, the one beside it is not; the moved crate and the removed
        // one are framed.
        QVERIFY(viewPixel({5 * 16 + 8, 5 * 16 + 8}) != plainCell);
        QCOMPARE(viewPixel({6 * 16 + 8, 5 * 16 + 8}), plainBeside);
        const TOverlay& overlay = form.editor().view().overlay();
        QCOMPARE(overlay.fills.size(), std::size_t(1));
        // One fill spans from cell (5,5) to cell (900,800): left 80 plus width 896*16 = 14336 ends
        // at 14416, which is 901*16, the right edge of cell 900.
        QCOMPARE(overlay.fills[0].area.boundingRect(),
                 QRect(5 * 16, 5 * 16, 900 * 16 - 4 * 16, 800 * 16 - 4 * 16));
        QCOMPARE(overlay.frames.size(), std::size_t(2));
        // Frames are 24 by 24: one at the moved crate's new place, 300,100, and one at the removed
        // crate's old place, 0,0.
        QCOMPARE(overlay.frames[0].rect, QRect(300, 100, 24, 24));
        QCOMPARE(overlay.frames[1].rect, QRect(0, 0, 24, 24));

        // An edit follows: cell (5,5) painted with tile 2 through the window.
        click(form.ItemBox, QPoint(2 * 48 + 10, 10)); // tile 2
        click(form.PaintBox, QPoint(5 * 16 + 8, 5 * 16 + 8));
        QCOMPARE(form.level().Cell(5, 5), 2);
        // Polled, since the list may only be rebuilt after the event loop runs following the edit.
        QTRY_VERIFY(shownLines().contains("cells 5,5 1x1: 7 -> 2"));
        QVERIFY(!shownLines().contains("cells 5,5 1x1: 7 -> 3"));
        // Tinted: tile 2 alone is all (2, 40, 90).
        QVERIFY(viewPixel({5 * 16 + 8, 5 * 16 + 8}) != qRgb(2, 40, 90));

        // A double click centres the view on a line's place.
        const int row = int(shownLines().indexOf("cells 900,800 1x1: 9 -> 0"));
        QVERIFY(row >= 0);
        // The row is scrolled into view, and the test waits until its centre also lies inside the
        // main window, so the double click lands on the item.
        list()->scrollToItem(list()->item(row));
        const QRect place = list()->visualItemRect(list()->item(row));
        QVERIFY(list()->viewport()->rect().contains(place.center()));
        QTRY_VERIFY(MainForm->rect().contains(list()->viewport()->mapTo(MainForm, place.center())));
        // The far cell must be off screen beforehand, or the centring check below would prove
        // nothing.
        QVERIFY(!form.editor().view().shownCells().contains(QPointF(900.5, 800.5)));
        QTest::mouseDClick(window(), Qt::LeftButton, {}, at(list()->viewport(), place.center()));
        const QRectF shown = form.editor().view().shownCells();
        QVERIFY2(shown.contains(QPointF(900.5, 800.5)), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                       .arg(shown.x())
                                                                       .arg(shown.y())
                                                                       .arg(shown.width())
                                                                       .arg(shown.height())));
        // The centre must be within 2 cells of the target in each direction.
        QVERIFY(qAbs(shown.center().x() - 900.5) < 2 && qAbs(shown.center().y() - 800.5) < 2);

        // M is Close Comparison, which clears the list and both overlay lists and disables the
        // item again.
        fileItem(Qt::Key_M);
        QCOMPARE(list()->count(), 0);
        QVERIFY(form.editor().view().overlay().fills.empty());
        QVERIFY(form.editor().view().overlay().frames.empty());
        QVERIFY(!item("FileCloseComparison")->isEnabled());
        // The view shows the level alone again.
        form.BottomScrollBar->setValue(0);
        form.RightScrollBar->setValue(0);
        QCOMPARE(viewPixel({6 * 16 + 8, 5 * 16 + 8}), plainBeside);
        QCOMPARE(viewPixel({5 * 16 + 8, 5 * 16 + 8}), qRgb(2, 40, 90));
    }

    void unreadableFileIsRefused()
    {
        // Cut to 100 bytes, the level cannot be read, so the comparison must be refused with a
        // message naming the file and must leave no comparison open.
        QVERIFY(QFile::resize(QStringLiteral("other.lev"), 100));
        m_session.dialogs->chooseFile(QStringLiteral("other.lev"));
        fileItem(Qt::Key_W);
        QCOMPARE(m_session.dialogs->messages.size(), 1);
        QVERIFY2(m_session.dialogs->messages.first().text.contains("other.lev"),
                 qPrintable(m_session.dialogs->messages.first().text));
        QCOMPARE(list()->count(), 0);
        QVERIFY(!item("FileCloseComparison")->isEnabled());
        QVERIFY(MainForm->editor().view().overlay().fills.empty());
    }
};

int main(int argc, char* argv[])
{
    // The window's error box, as the program shows it, for a file that cannot be compared.
    Application app(argc, argv);
    // The title is set as the program sets it, so the error box is titled as it is in the program.
    app.setTitle(QStringLiteral("Ordelin"));
    TestChangesPanel test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_changespanel.moc"
