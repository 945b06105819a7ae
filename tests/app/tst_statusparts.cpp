/*
 * Tests the right part of the main window's status bar. The unsaved mark follows the level's and
 * the catalogue's modified state through undo, redo and save. The saved-name label shows for
 * TStatusParts::SavedNameTime and then hides. The zoom button shows the percentage, whether it
 * comes from the stored INI or from Ctrl+= and Ctrl+-, and a click resets it. The session folder
 * is entered once, and init and cleanup open and close the example level around each test, so
 * every test starts unmodified at 100 % zoom.
 */
#include "Application.h"
#include "Edit.h"
#include "Main.h"
#include "MainWindowDriver.h"
#include "PaintBox.h"
#include "SpeedButton.h"
#include "SpinEdit.h"
#include "StatusParts.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace MainWindowDriver;

// The status bar's right part in the main window: the unsaved mark, the zoom, the saved name.
class TestStatusParts : public QObject
{
    Q_OBJECT

    ExampleSession m_session;

    static TStatusParts& parts() { return MainForm->statusParts(); }
    static QString mark() { return parts().unsavedMark()->text(); }
    static QString markTip() { return parts().unsavedMark()->toolTip(); }

    // Tile 2 from the palette, painted with the brush at cell (1, 1).
    static void paintACell()
    {
        // Palette slots are 48 pixels wide: x = 2 * 48 + 10 = 106 lies 10 pixels into the third
        // slot, tile 2.
        click(MainForm->ItemBox, QPoint(2 * 48 + 10, 10));
        key(Qt::Key_B);
        // With 16-pixel cells, (24, 24) is 8 pixels into cell (1, 1); the check below confirms the
        // paint landed there.
        click(MainForm->PaintBox, QPoint(24, 24));
        QCOMPARE(MainForm->level().Cell(1, 1), 2);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_session.enterFolder()); }
    void cleanupTestCase() { m_session.leaveFolder(); }
    void init() { QVERIFY(m_session.open()); }
    void cleanup() { m_session.close(); }

    void markFollowsTheLevelsSavedState()
    {
        QVERIFY(parts().unsavedMark()->isVisible());
        QVERIFY(mark().isEmpty());
        QVERIFY(markTip().isEmpty());
        paintACell();
        QVERIFY(!mark().isEmpty());
        QCOMPARE(markTip(), QStringLiteral("Level unsaved"));
        // Undo returns to the opened state, so the level counts as saved again and the mark
        // clears.
        key(Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(mark().isEmpty());
        key(Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(markTip(), QStringLiteral("Level unsaved"));

        save();
        QVERIFY(mark().isEmpty());
        QVERIFY(markTip().isEmpty());
        QVERIFY(parts().savedName()->isVisible());
        QCOMPARE(parts().savedName()->text(), QStringLiteral("Saved level.lev"));

        // Away from the saved state and back again.
        key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(markTip(), QStringLiteral("Level unsaved"));
        key(Qt::Key_Y, Qt::ControlModifier);
        QVERIFY(mark().isEmpty());
    }

    void catalogueChangeSetsTheMark()
    {
        // Add/Edit Object: a new description, "Door" of type 5.
        auto* dialogShown = new QTimer(this);
        // Ctrl+A opens the dialog modally and key() waits for it to close, so this 10 ms timer
        // polls until the dialog is active, fills in the name and type, and presses OK.
        connect(dialogShown, &QTimer::timeout, this, [dialogShown] {
            if (QApplication::activeModalWidget() != EditObjectForm)
                return;
            // Stopped and deleted on its first match, so the form is filled and OK pressed only
            // once.
            dialogShown->deleteLater();
            dialogShown->stop();
            EditObjectForm->nameEdit->setEditText(QStringLiteral("Door"));
            EditObjectForm->typeEdit->setValue(5);
            QTest::mouseClick(EditObjectForm->okButton, Qt::LeftButton);
        });
        dialogShown->start(10);
        key(Qt::Key_A, Qt::ControlModifier);
        // The offscreen platform gives the activation back from a closed dialog only when told.
        QApplication::setActiveWindow(MainForm);
        QVERIFY(MainForm->catalogue().Modified());
        QVERIFY(!mark().isEmpty());
        QCOMPARE(markTip(), QStringLiteral("Catalogue unsaved"));
        paintACell();
        // With both unsaved, the tooltip lists both reasons on separate lines, level first.
        QCOMPARE(markTip(), QStringLiteral("Level unsaved\nCatalogue unsaved"));

        // Save writes both, and names both.
        save();
        QVERIFY(mark().isEmpty());
        QCOMPARE(parts().savedName()->text(), QStringLiteral("Saved level.lev, objects.lbj"));
        QVERIFY(bytesOf(QStringLiteral("objects.lbj")).contains("Door"));
    }

    void savedNameShowsForAFewSeconds()
    {
        QVERIFY(!parts().savedName()->isVisible());
        m_session.dialogs->chooseFile(QStringLiteral("other.lev"));
        MainForm->FileSaveAs->trigger();
        QVERIFY(QFile::exists(QStringLiteral("other.lev")));
        QCOMPARE(parts().savedName()->text(), QStringLiteral("Saved other.lev"));
        // Waiting one second less than SavedNameTime, the label must still show; the retry then
        // allows up to three more seconds for it to hide.
        QTest::qWait(TStatusParts::SavedNameTime - 1000);
        QVERIFY(parts().savedName()->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!parts().savedName()->isVisible(), 3000);
        // The simple text keeps its behaviour beside the part.
        move(MainForm->showGridButton, QPoint(5, 5));
        QTRY_COMPARE(MainForm->StatusBar->currentMessage(), QStringLiteral("Show Grid"));
    }

    // The zoom the window was last closed at shows from the start.
    void zoomPartShowsTheStoredZoom()
    {
        m_session.close();
        QFile ini(m_session.folder.filePath(QStringLiteral("test.INI")));
        // Written while the session is closed, so the next open reads Zoom=1/4, which is
        // TZoom::fromExponent(-2), 2^-2 = 25 %.
        QVERIFY(ini.open(QIODevice::WriteOnly) && ini.write("[Form]\nZoom=1/4\n") > 0);
        ini.close();
        QVERIFY(m_session.open());
        QCOMPARE(MainForm->editor().state().Zoom, TZoom::fromExponent(-2));
        QCOMPARE(parts().zoomButton()->text(), QStringLiteral("25 %"));
        QVERIFY(ini.remove());
    }

    void zoomPartShowsThePercentageAndResets_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("times");
        QTest::addColumn<QString>("shown");
        // Each Ctrl+= doubles and each Ctrl+- halves from 100 %: one in gives 200, two give 400,
        // two out give 25; six out give 6.25 = 100 / 2^4, so zooming out stops after four
        // halvings.
        QTest::newRow("in") << int(Qt::Key_Equal) << 1 << "200 %";
        QTest::newRow("in twice") << int(Qt::Key_Equal) << 2 << "400 %";
        QTest::newRow("out twice") << int(Qt::Key_Minus) << 2 << "25 %";
        QTest::newRow("out to the end") << int(Qt::Key_Minus) << 6 << "6.25 %";
    }
    void zoomPartShowsThePercentageAndResets()
    {
        QFETCH(int, key);
        QFETCH(int, times);
        QToolButton* zoom = parts().zoomButton();
        QCOMPARE(zoom->text(), QStringLiteral("100 %"));
        for (int i = 0; i < times; ++i)
            MainWindowDriver::key(key, Qt::ControlModifier);
        QFETCH(QString, shown);
        QTRY_COMPARE(zoom->text(), shown);
        // The part lies in the bar's right end.
        const QRect bar = MainForm->StatusBar->rect();
        // The button's right edge must fall within the bar's last 60 pixels.
        QVERIFY(zoom->geometry().right() > bar.width() - 60);
        QVERIFY(bar.contains(zoom->geometry()));

        // A click on the part resets to the default TZoom, shown as 100 %.
        click(zoom, zoom->rect().center());
        QTRY_COMPARE(zoom->text(), QStringLiteral("100 %"));
        QCOMPARE(MainForm->editor().state().Zoom, TZoom());
    }
};

int main(int argc, char* argv[])
{
    Application app(argc, argv);
    app.setTitle(QStringLiteral("Ordelin"));
    TestStatusParts test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_statusparts.moc"
